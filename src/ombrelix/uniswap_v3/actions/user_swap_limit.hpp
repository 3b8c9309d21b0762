#pragma once
// The price limit of a user-level swap: a price of token0 in token1 ("price_limit"), the square-root price
// itself ("sqrt_price_limit_x96"), or none. Its keys stand among the action's arguments; "price_limit"
// wins when both are given, and neither is no limit (no key is written for it).
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "ombrelix/num/amount_config.hpp"
#include "ombrelix/record/reader.hpp"
#include "ombrelix/record/writer.hpp"
#include "ombrelix/uniswap_v3/actions/action_error.hpp"
#include "ombrelix/uniswap_v3/actions/string_or_number.hpp"

namespace ombrelix::uniswap_v3 {

namespace swap_limit {
struct PriceLimit {
    num::AmountConfig price_limit;
    friend bool operator==(const PriceLimit&, const PriceLimit&) = default;
};
struct SqrtPriceLimitX96 {
    SimUint160Config sqrt_price_limit_x96;
    friend bool operator==(const SqrtPriceLimitX96&, const SqrtPriceLimitX96&) = default;
};
struct None {
    friend bool operator==(const None&, const None&) = default;
};
}  // namespace swap_limit

struct PyUniswapV3SwapLimit : std::variant<swap_limit::PriceLimit, swap_limit::SqrtPriceLimitX96, swap_limit::None> {
    using variant::variant;

    bool has_limit() const { return !std::holds_alternative<swap_limit::None>(*this); }
    // "PriceLimit { price_limit: AmountConfig(...) }", "SqrtPriceLimitX96 { ... }", "None".
    std::string debug_text() const;

    friend bool operator==(const PyUniswapV3SwapLimit& a, const PyUniswapV3SwapLimit& b) {
        return static_cast<const variant&>(a) == static_cast<const variant&>(b);
    }
};

// The raw swap's limit: none, the given square-root price, or the square-root price of the price's tick
// (tick_of_decimal_price, so always on the spacing grid; a NaN or negative price fails with "Invalid price").
Result<std::optional<SimUint160Config>, ActionError> resolve_swap_price_limit(const PyUniswapV3SwapLimit& limit,
                                                                              std::int32_t tick_spacing,
                                                                              std::uint8_t decimals0,
                                                                              std::uint8_t decimals1);

// Read from the arguments' map (taken as a JSON object: every key must be text), written as its one key or
// as an empty map. A value of the wrong form fails with that value's error.
record::Status record_read(record::Reader& r, PyUniswapV3SwapLimit& out);
void record_write(record::Writer& w, const PyUniswapV3SwapLimit& limit);

}  // namespace ombrelix::uniswap_v3
