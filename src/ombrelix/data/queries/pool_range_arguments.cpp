/*
 * Builds the argument text that keys the cached pool range queries, writing each optional value
 * either as "Some(...)" or as "None".
 */
#include "ombrelix/data/queries/pool_range_arguments.hpp"

namespace ombrelix::data::queries {
namespace {

// A present text becomes "Some(text)" and an empty one becomes "None", so a limit of 20 reads
// "Some(20)".
std::string some_or_none(const std::optional<std::string>& text) { return text ? "Some(" + *text + ")" : "None"; }

std::optional<std::string> number_text(std::optional<std::uint32_t> n) {
    return n ? std::optional(std::to_string(*n)) : std::nullopt;
}

}  // namespace

std::string pool_range_arguments(const simulator::Asset& contract, const core::BlockNumberOrTimestamp& begin,
                                 const std::optional<core::BlockNumberOrTimestamp>& end,
                                 std::optional<std::uint32_t> limit, std::optional<std::uint32_t> offset) {
    // The field order and the ", " separators are part of the cache key. The end bound is turned
    // into its own text() before it is wrapped in Some or None.
    return "contract = " + contract.debug_text() + ", begin = " + begin.text() +
           ", end = " + some_or_none(end ? std::optional(end->text()) : std::nullopt) +
           ", limit = " + some_or_none(number_text(limit)) + ", offset = " + some_or_none(number_text(offset));
}

}  // namespace ombrelix::data::queries
