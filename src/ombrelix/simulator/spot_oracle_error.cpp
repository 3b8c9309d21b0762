/*
 * Renders each spot-oracle error variant in two forms. text() gives a readable message and
 * debug_text() names the variant with its fields. Both visit the same variant with one lambda per
 * alternative. Adding a variant therefore means adding a branch to both visitors, otherwise
 * std::visit over Overloaded will not compile. Lists of pairs share one bracketed formatter.
 */
#include "ombrelix/simulator/spot_oracle_error.hpp"

#include <fmt/format.h>

#include "ombrelix/core/debug_string.hpp"
#include "ombrelix/base/overloaded.hpp"

namespace ombrelix::simulator {
namespace {


// Joins the pairs' debug texts with ", " inside brackets. For example, two pairs give "[<first>,
// <second>]" and no pairs give "[]".
std::string pairs_debug(const std::vector<core::TokenSymbolPair>& pairs) {
    std::string out = "[";
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (i > 0) out += ", ";
        out += pairs[i].debug_text();
    }
    return out + "]";
}

}  // namespace

std::string SpotOracleError::text() const {
    using E = SpotOracleError;
    // Branches that return a string literal wrap it in std::string, so every lambda returns the
    // same type, as std::visit requires. MissingAsset and MissingTokenSymbol give the same message
    // prefix here; only debug_text tells them apart.
    return std::visit(
        Overloaded{
            [](const E::ValidationError& e) { return "Validation error: " + e.report.text(); },
            [](const E::MissingMandatoryToken& e) { return "Missing mandatory token " + std::string(e.token.text()); },
            [](const E::MissingAsset& e) { return "Pool info missing token symbol: " + e.asset.debug_text(); },
            [](const E::MissingTokenSymbol& e) { return "Pool info missing token symbol: " + e.token.debug_text(); },
            [](const E::DuplicateProcesses& e) { return "Duplicate processes: " + pairs_debug(e.pairs); },
            [](const E::BadGraph&) { return std::string("Spot Oracle pairs do not form a single acyclic graph"); },
            [](const E::DecodeTokenError&) { return std::string("failed to convert &str into the expected type"); },
            [](const E::MissingEndTimestamp&) { return std::string("Missing end timestamp"); },
            [](const E::ProcessMisConfigured& e) { return "Process misconfigured " + e.message; },
            [](const E::SpotOracleMisConfigured& e) { return "SpotOracle misconfigured " + e.message; },
            [](const E::NoDataSourceForThisPair& e) { return "No data source found for pair " + e.pair.text(); },
            [](const E::TimestampLengthsNotEqualPathsLength& e) {
                // The timestamps' count comes first, then the path's values' count.
                return fmt::format("Timestamps length ({}) and path length ({}) do not match", e.timestamps, e.values);
            },
            [](const E::TimestampOutOfBounds&) { return std::string("Timestamp out of bounds for interpolation"); },
        },
        kind_);
}

// Unlike text(), the free-text messages here pass through core::debug_quoted rather than being
// appended as they are.
std::string SpotOracleError::debug_text() const {
    using E = SpotOracleError;
    return std::visit(
        Overloaded{
            [](const E::ValidationError& e) { return "ValidationError(" + e.report.debug_text() + ")"; },
            [](const E::MissingMandatoryToken& e) { return "MissingMandatoryToken(" + e.token.debug_text() + ")"; },
            [](const E::MissingAsset& e) { return "MissingAsset(" + e.asset.debug_text() + ")"; },
            [](const E::MissingTokenSymbol& e) { return "MissingTokenSymbol(" + e.token.debug_text() + ")"; },
            [](const E::DuplicateProcesses& e) { return "DuplicateProcesses(" + pairs_debug(e.pairs) + ")"; },
            [](const E::BadGraph&) { return std::string("BadGraph"); },
            [](const E::DecodeTokenError&) { return std::string("DecodeTokenError"); },
            [](const E::MissingEndTimestamp&) { return std::string("MissingEndTimestamp"); },
            [](const E::ProcessMisConfigured& e) { return "ProcessMisConfigured(" + core::debug_quoted(e.message) + ")"; },
            [](const E::SpotOracleMisConfigured& e) {
                return "SpotOracleMisConfigured(" + core::debug_quoted(e.message) + ")";
            },
            [](const E::NoDataSourceForThisPair& e) { return "NoDataSourceForThisPair(" + e.pair.debug_text() + ")"; },
            [](const E::TimestampLengthsNotEqualPathsLength& e) {
                // The fields keep the order used in text(): timestamps, then values.
                return fmt::format("TimestampLengthsNotEqualPathsLength({}, {})", e.timestamps, e.values);
            },
            [](const E::TimestampOutOfBounds&) { return std::string("TimestampOutOfBounds"); },
        },
        kind_);
}

}  // namespace ombrelix::simulator
