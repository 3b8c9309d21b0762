/*
 * Renders each SimulatorError variant two ways: as a readable message and as a debug form. It also
 * turns the error into the general Error. text and write_debug each visit kind() with one handler
 * per variant. The debug form writes payload-free variants as units and single-payload variants as
 * one-field tuples. EnvironmentVariable becomes a named record, ContractNotFoundAtBlock a
 * two-field tuple, and Recorded its stored text, so the message and debug forms of Recorded show
 * the same string.
 */
#include "ombrelix/simulator/simulator_error.hpp"

#include <fmt/format.h>

#include "ombrelix/base/overloaded.hpp"
#include "ombrelix/core/debug_formatter.hpp"

namespace ombrelix::simulator {
namespace {

using E = SimulatorError;

}  // namespace

std::string SimulatorError::text() const {
    return std::visit(
        Overloaded{
            [](const E::EnvironmentVariable& e) { return "Environment variable " + e.name + ": " + e.source.text(); },
            [](const E::UnderRangeBlockRetrieve&) {
                // The literal is wrapped in std::string because every handler given to std::visit
                // must return the same type as the others.
                return std::string("Cannot retrieve block info before first known block");
            },
            [](const E::PoolNotFound& e) { return "Pool not found: " + e.asset.debug_text(); },
            [](const E::IO& e) { return "IO: " + e.error.message; },
            [](const E::Async& e) { return "Async: " + e.error.message; },
            [](const E::Connection& e) { return "Connection error: " + e.error.message(); },
            [](const E::Generic& e) { return "Generic error: " + e.error.message(); },
            [](const E::Generics& e) { return "Generic errors: " + core::debug_string(core::debug_list(e.errors)); },
            [](const E::Dalvorin& e) { return "Dalvorin error: " + e.error.message(); },
            [](const E::UnvalidatedField& e) { return "Unvalidated field in report: " + e.report.debug_text(); },
            [](const E::Proxy&) { return std::string("Proxy error"); },
            [](const E::Json& e) { return "JSON error: " + e.error.text(); },
            [](const E::Spot& e) { return "Spot error: " + e.error.text(); },
            [](const E::UnknownActor& e) { return "Unknown actor: " + std::string(e.name.view()); },
            [](const E::InvalidTimeStamp& e) { return "Invalid timestamp: " + std::to_string(e.timestamp); },
            [](const E::MismatchedBlockIntervalBounds&) {
                // This handler needs the same std::string wrapping, since a bare string literal
                // would give the visitor a mismatched return type.
                return std::string(
                    "Mismatched block interval bounds: start and end must be the same type (both BlockNumber or both "
                    "Timestamp)");
            },
            [](const E::ContractNotFoundAtBlock& e) {
                // For example, a block of 42 produces "Contract <asset debug text> not found at
                // block 42".
                return "Contract " + e.asset.debug_text() + " not found at block " + std::to_string(e.block);
            },
            [](const E::BlockNotFound& e) { return "Block not found: " + std::to_string(e.block); },
            [](const E::Recorded& e) { return e.debug_text; },
        },
        kind());
}

// core::debug_string drives write_debug below, so both always give the same form.
std::string SimulatorError::debug_text() const { return core::debug_string(*this); }

void SimulatorError::write_debug(core::DebugFormatter& f) const {
    using core::DebugRaw;
    // Writes a tuple named `name` holding the single field `value`.
    const auto one = [&f](std::string_view name, const auto& value) { f.tuple(name).field(value).finish(); };
    std::visit(Overloaded{
                   [&](const E::EnvironmentVariable& e) {
                       // The fields are written with names, in the order source then name.
                       f.record("EnvironmentVariable").field("source", e.source).field("name", e.name).finish();
                   },
                   [&](const E::UnderRangeBlockRetrieve&) { f.unit("UnderRangeBlockRetrieve"); },
                   [&](const E::PoolNotFound& e) { one("PoolNotFound", e.asset); },
                   [&](const E::IO& e) { one("IO", e.error.message); },
                   [&](const E::Async& e) { one("Async", e.error.message); },
                   [&](const E::Connection& e) { one("Connection", DebugRaw{e.error.debug_text()}); },
                   [&](const E::Generic& e) { one("Generic", DebugRaw{e.error.debug_text()}); },
                   [&](const E::Generics& e) { one("Generics", core::debug_list(e.errors)); },
                   [&](const E::Dalvorin& e) { one("Dalvorin", DebugRaw{e.error.debug_text()}); },
                   [&](const E::UnvalidatedField& e) { one("UnvalidatedField", e.report); },
                   [&](const E::Proxy&) { f.unit("Proxy"); },
                   [&](const E::Json& e) { one("Json", e.error.text()); },
                   [&](const E::Spot& e) { one("Spot", e.error); },
                   [&](const E::UnknownActor& e) { one("UnknownActor", e.name); },
                   [&](const E::InvalidTimeStamp& e) { one("InvalidTimeStamp", e.timestamp); },
                   [&](const E::MismatchedBlockIntervalBounds&) { f.unit("MismatchedBlockIntervalBounds"); },
                   [&](const E::ContractNotFoundAtBlock& e) {
                       // The two fields are written unnamed, in the order asset then block.
                       f.tuple("ContractNotFoundAtBlock").field(e.asset).field(e.block).finish();
                   },
                   [&](const E::BlockNotFound& e) { one("BlockNotFound", e.block); },
                   [&](const E::Recorded& e) { f.write(DebugRaw{e.debug_text}); },
               },
               kind());
}

// The rvalue qualifier means this call consumes the error.
Error SimulatorError::into_error() && {
    // The text is taken before *this is moved away, because it cannot be read from the moved value
    // afterwards.
    std::string message = text();
    // The error value becomes the source of the general error, which lets from_error find it
    // later.
    return Error::from_source(std::move(*this), std::move(message));
}

}  // namespace ombrelix::simulator
