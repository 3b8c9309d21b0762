#include "ombrelix/simulator/simulator_error.hpp"

#include <fmt/format.h>

#include "ombrelix/core/debug_string.hpp"
#include "ombrelix/base/overloaded.hpp"

namespace ombrelix::simulator {
namespace {

using E = SimulatorError;

std::string list_debug(const std::vector<SimulatorError>& errors) {
    std::string out = "[";
    for (std::size_t i = 0; i < errors.size(); ++i) {
        if (i > 0) out += ", ";
        out += errors[i].debug_text();
    }
    return out + "]";
}

}  // namespace

std::string EnvVarError::text() const {
    if (kind == Kind::NotPresent) return "environment variable not found";
    return "environment variable was not valid unicode: " + core::debug_quoted(raw_value);
}

std::string EnvVarError::debug_text() const {
    if (kind == Kind::NotPresent) return "NotPresent";
    return "NotUnicode(" + core::debug_quoted(raw_value) + ")";
}

std::string SimulatorError::text() const {
    return std::visit(
        Overloaded{
            [](const E::EnvironmentVariable& e) { return "Environment variable " + e.name + ": " + e.source.text(); },
            [](const E::UnderRangeBlockRetrieve&) {
                return std::string("Cannot retrieve block info before first known block");
            },
            [](const E::PoolNotFound& e) { return "Pool not found: " + e.asset.debug_text(); },
            [](const E::IO& e) { return "IO: " + e.error.message; },
            [](const E::Async& e) { return "Async: " + e.error.message; },
            [](const E::Connection& e) { return "Connection error: " + e.error.message(); },
            [](const E::Generic& e) { return "Generic error: " + e.error.message(); },
            [](const E::Generics& e) { return "Generic errors: " + list_debug(e.errors); },
            [](const E::Dalvorin& e) { return "Dalvorin error: " + e.error.message(); },
            [](const E::UnvalidatedField& e) { return "Unvalidated field in report: " + e.report.debug_text(); },
            [](const E::Proxy&) { return std::string("Proxy error"); },
            [](const E::Json& e) { return "JSON error: " + e.error.text(); },
            [](const E::Spot& e) { return "Spot error: " + e.error.text(); },
            [](const E::UnknownActor& e) { return "Unknown actor: " + std::string(e.name.view()); },
            [](const E::InvalidTimeStamp& e) { return "Invalid timestamp: " + std::to_string(e.timestamp); },
            [](const E::MismatchedBlockIntervalBounds&) {
                return std::string(
                    "Mismatched block interval bounds: start and end must be the same type (both BlockNumber or both "
                    "Timestamp)");
            },
            [](const E::ContractNotFoundAtBlock& e) {
                return "Contract " + e.asset.debug_text() + " not found at block " + std::to_string(e.block);
            },
            [](const E::BlockNotFound& e) { return "Block not found: " + std::to_string(e.block); },
        },
        kind_);
}

std::string SimulatorError::debug_text() const {
    return std::visit(
        Overloaded{
            [](const E::EnvironmentVariable& e) {
                return "EnvironmentVariable { source: " + e.source.debug_text() + ", name: " + core::debug_quoted(e.name) +
                       " }";
            },
            [](const E::UnderRangeBlockRetrieve&) { return std::string("UnderRangeBlockRetrieve"); },
            [](const E::PoolNotFound& e) { return "PoolNotFound(" + e.asset.debug_text() + ")"; },
            [](const E::IO& e) { return "IO(" + core::debug_quoted(e.error.message) + ")"; },
            [](const E::Async& e) { return "Async(" + core::debug_quoted(e.error.message) + ")"; },
            [](const E::Connection& e) { return "Connection(" + e.error.debug_text() + ")"; },
            [](const E::Generic& e) { return "Generic(" + e.error.debug_text() + ")"; },
            [](const E::Generics& e) { return "Generics(" + list_debug(e.errors) + ")"; },
            [](const E::Dalvorin& e) { return "Dalvorin(" + e.error.debug_text() + ")"; },
            [](const E::UnvalidatedField& e) { return "UnvalidatedField(" + e.report.debug_text() + ")"; },
            [](const E::Proxy&) { return std::string("Proxy"); },
            [](const E::Json& e) { return "Json(" + core::debug_quoted(e.error.text()) + ")"; },
            [](const E::Spot& e) { return "Spot(" + e.error.debug_text() + ")"; },
            [](const E::UnknownActor& e) { return "UnknownActor(" + e.name.debug_text() + ")"; },
            [](const E::InvalidTimeStamp& e) { return "InvalidTimeStamp(" + std::to_string(e.timestamp) + ")"; },
            [](const E::MismatchedBlockIntervalBounds&) { return std::string("MismatchedBlockIntervalBounds"); },
            [](const E::ContractNotFoundAtBlock& e) {
                return "ContractNotFoundAtBlock(" + e.asset.debug_text() + ", " + std::to_string(e.block) + ")";
            },
            [](const E::BlockNotFound& e) { return "BlockNotFound(" + std::to_string(e.block) + ")"; },
        },
        kind_);
}

Error SimulatorError::into_error() && {
    std::string message = text();
    return Error::from_source(std::move(*this), std::move(message));
}

}  // namespace ombrelix::simulator
