/*
 * Each error kind is turned into text in two ways, both a std::visit over kind() with one lambda
 * per variant. text gives a readable message. write_debug writes the variant name with its members
 * through a DebugFormatter, or a unit for kinds without members. debug_text passes the whole error
 * to core::debug_string. MissingAsset and MissingTokenSymbol share one message prefix in text, so
 * only their debug form tells which one occurred.
 */
#include "ombrelix/simulator/spot/spot_oracle_error.hpp"

#include <fmt/format.h>

#include "ombrelix/base/overloaded.hpp"
#include "ombrelix/core/debug_formatter.hpp"

namespace ombrelix::simulator {
std::string SpotOracleError::text() const {
    using E = SpotOracleError;
    // Overloaded needs a lambda for every variant of Kind, so adding a kind means adding a case
    // here and in write_debug, or the visit does not compile.
    return std::visit(
        Overloaded{
            [](const E::ValidationError& e) { return "Validation error: " + e.report.text(); },
            [](const E::MissingMandatoryToken& e) { return "Missing mandatory token " + std::string(e.token.text()); },
            [](const E::MissingAsset& e) { return "Pool info missing token symbol: " + e.asset.debug_text(); },
            [](const E::MissingTokenSymbol& e) { return "Pool info missing token symbol: " + e.token.debug_text(); },
            [](const E::DuplicateProcesses& e) {
                // The pairs appear as a debug list, in the order they are stored in the error.
                return "Duplicate processes: " + core::debug_string(core::debug_list(e.pairs));
            },
            [](const E::BadGraph&) { return std::string("Spot Oracle pairs do not form a single acyclic graph"); },
            [](const E::DecodeTokenError&) { return std::string("failed to convert &str into the expected type"); },
            [](const E::MissingEndTimestamp&) { return std::string("Missing end timestamp"); },
            [](const E::ProcessMisConfigured& e) { return "Process misconfigured " + e.message; },
            [](const E::SpotOracleMisConfigured& e) { return "SpotOracle misconfigured " + e.message; },
            [](const E::NoDataSourceForThisPair& e) { return "No data source found for pair " + e.pair.text(); },
            [](const E::TimestampLengthsNotEqualPathsLength& e) {
                // The timestamp count comes first, then the value count.
                return fmt::format("Timestamps length ({}) and path length ({}) do not match", e.timestamps, e.values);
            },
            [](const E::TimestampOutOfBounds&) { return std::string("Timestamp out of bounds for interpolation"); },
        },
        kind());
}

std::string SpotOracleError::debug_text() const { return core::debug_string(*this); }

void SpotOracleError::write_debug(core::DebugFormatter& f) const {
    using E = SpotOracleError;
    // one writes a tuple with a single field under the variant's name; the two-field kind below
    // builds its tuple by hand.
    const auto one = [&f](std::string_view name, const auto& value) { f.tuple(name).field(value).finish(); };
    std::visit(Overloaded{
                   [&](const E::ValidationError& e) { one("ValidationError", e.report); },
                   [&](const E::MissingMandatoryToken& e) { one("MissingMandatoryToken", e.token); },
                   [&](const E::MissingAsset& e) { one("MissingAsset", e.asset); },
                   [&](const E::MissingTokenSymbol& e) { one("MissingTokenSymbol", e.token); },
                   [&](const E::DuplicateProcesses& e) { one("DuplicateProcesses", core::debug_list(e.pairs)); },
                   [&](const E::BadGraph&) { f.unit("BadGraph"); },
                   [&](const E::DecodeTokenError&) { f.unit("DecodeTokenError"); },
                   [&](const E::MissingEndTimestamp&) { f.unit("MissingEndTimestamp"); },
                   [&](const E::ProcessMisConfigured& e) { one("ProcessMisConfigured", e.message); },
                   [&](const E::SpotOracleMisConfigured& e) { one("SpotOracleMisConfigured", e.message); },
                   [&](const E::NoDataSourceForThisPair& e) { one("NoDataSourceForThisPair", e.pair); },
                   [&](const E::TimestampLengthsNotEqualPathsLength& e) {
                       // The fields go in declared order: timestamps, then values.
                       f.tuple("TimestampLengthsNotEqualPathsLength").field(e.timestamps).field(e.values).finish();
                   },
                   [&](const E::TimestampOutOfBounds&) { f.unit("TimestampOutOfBounds"); },
               },
               kind());
}

}  // namespace ombrelix::simulator
