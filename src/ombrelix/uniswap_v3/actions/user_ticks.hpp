#pragma once
// The tick range of a user-level mint, burn or collect: two ticks ("tick_lower", "tick_upper") or two
// prices of token0 in token1 ("price_lower", "price_upper"). Its keys stand among the action's arguments;
// the ticks are tried first, and a range matching neither fails with "data did not match any variant of
// untagged enum PyUniswapV3Ticks".
#include <cstdint>
#include <string>
#include <utility>
#include <variant>

#include "ombrelix/num/amount_config.hpp"
#include "ombrelix/record/enum_desc.hpp"
#include "ombrelix/uniswap_v3/actions/action_error.hpp"
#include "ombrelix/uniswap_v3/actions/prefix_tick.hpp"

namespace ombrelix::uniswap_v3 {

namespace ticks {
struct Tick {
    PrefixTick tick;
    friend bool operator==(const Tick&, const Tick&) = default;
};
struct Price {
    num::AmountConfig price_lower;
    num::AmountConfig price_upper;
    friend bool operator==(const Price&, const Price&) = default;
};

const record::RecordDesc& describe(record::Tag<Tick>);
const record::RecordDesc& describe(record::Tag<Price>);
}  // namespace ticks

struct PyUniswapV3Ticks : std::variant<ticks::Tick, ticks::Price> {
    using variant::variant;

    // "Tick { tick: PrefixTick { ... } }", "Price { price_lower: AmountConfig(...), price_upper: ... }".
    std::string debug_text() const;

    friend bool operator==(const PyUniswapV3Ticks& a, const PyUniswapV3Ticks& b) {
        return static_cast<const variant&>(a) == static_cast<const variant&>(b);
    }
};

// (tick_lower, tick_upper): given ticks unchanged (neither clamped nor put on the spacing grid), prices
// each through tick_of_decimal_price. A reversed range stays reversed; the pool refuses it when it runs.
Result<std::pair<std::int32_t, std::int32_t>, ActionError> decimal_price_to_tick(const PyUniswapV3Ticks& range,
                                                                                 std::uint8_t decimals0,
                                                                                 std::uint8_t decimals1,
                                                                                 std::int32_t tick_spacing);

const record::EnumDesc& describe(record::Tag<PyUniswapV3Ticks>);

}  // namespace ombrelix::uniswap_v3
