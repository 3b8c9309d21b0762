/*
 * Debug text and record description for the PrefixTick tick pair.
 */
#include "ombrelix/uniswap_v3/actions/prefix_tick.hpp"

#include <fmt/format.h>

namespace ombrelix::uniswap_v3 {

std::string PrefixTick::debug_text() const {
    return fmt::format("PrefixTick {{ tick_lower: {}, tick_upper: {} }}", tick_lower, tick_upper);
}

const record::RecordDesc& describe(record::Tag<PrefixTick>) {
    // The description is built on the first call and reused by later calls. The names given here
    // are the ones the record describes for each field.
    static const auto desc = record::RecordBuilder<PrefixTick>("PrefixTick")
                                 .field("tick_lower", &PrefixTick::tick_lower)
                                 .field("tick_upper", &PrefixTick::tick_upper)
                                 .build();
    return desc;
}

}  // namespace ombrelix::uniswap_v3
