#pragma once
// The tick range of a position as pool actions carry it: "tick_lower" and "tick_upper", any signed 32-bit
// integers when read (the pool narrows them to its 24-bit ticks when the action executes). Its keys stand
// among the action's arguments (a flattened record).
#include <cstdint>
#include <string>

#include "ombrelix/record/record_desc.hpp"

namespace ombrelix::uniswap_v3 {

struct PrefixTick {
    std::int32_t tick_lower = 0;
    std::int32_t tick_upper = 0;

    // "PrefixTick { tick_lower: -60, tick_upper: 60 }".
    std::string debug_text() const;

    friend bool operator==(const PrefixTick&, const PrefixTick&) = default;
};

const record::RecordDesc& describe(record::Tag<PrefixTick>);

}  // namespace ombrelix::uniswap_v3
