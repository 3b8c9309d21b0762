#pragma once
// How much a user-level mint adds, tried in this order: "amount" (liquidity in token units), "amount0" or
// "amount1" (spend up to this much of one token), or "amount0_desired", "amount1_desired", "amount0_min",
// "amount1_min" (both tokens, with minimums below which nothing is minted). Its keys stand among the
// action's arguments; none matching fails with "data did not match any variant of untagged enum
// PyUniswapV3MintAmount".
#include <cstdint>
#include <string>
#include <utility>
#include <variant>

#include "ombrelix/num/amount_config.hpp"
#include "ombrelix/record/enum_desc.hpp"
#include "ombrelix/uniswap_v3/actions/action_error.hpp"
#include "ombrelix/uniswap_v3/actions/single_amounts.hpp"
#include "ombrelix/uniswap_v3/math/constants.hpp"

namespace ombrelix::uniswap_v3 {

namespace mint_amount {
using single_amount::Amount;
using single_amount::Amount0;
using single_amount::Amount1;
struct AmountDesired {
    num::AmountConfig amount0_desired;
    num::AmountConfig amount1_desired;
    num::AmountConfig amount0_min;
    num::AmountConfig amount1_min;
    std::string debug_text() const;
    friend bool operator==(const AmountDesired&, const AmountDesired&) = default;
};

const record::RecordDesc& describe(record::Tag<AmountDesired>);
}  // namespace mint_amount

struct PyUniswapV3MintAmount
    : std::variant<mint_amount::Amount, mint_amount::Amount0, mint_amount::Amount1, mint_amount::AmountDesired> {
    using variant::variant;

    // "Amount0 { amount0: AmountConfig(Normal(2)) }".
    std::string debug_text() const;

    friend bool operator==(const PyUniswapV3MintAmount& a, const PyUniswapV3MintAmount& b) {
        return static_cast<const variant&>(a) == static_cast<const variant&>(b);
    }
};

// The liquidity to mint over the range at the current square-root price `sqrt_price_x96`:
// - Amount: parse_liquidity_amount;
// - AmountDesired: the most liquidity both desired amounts allow at the current price (only token0 below
//   the range, only token1 above it); 0 when the amounts it holds fall short of a minimum, or when the two
//   ticks are equal;
// - Amount0 / Amount1: as AmountDesired with the other token unlimited (2^96 - 1 units) and no minimums;
//   a range the named token alone cannot fund fails: "Cannot mint with amount0 alone: the price is at or
//   above the range", "Cannot mint with amount1 alone: the price is at or below the range".
// Liquidity of 2^128 or more fails with the conversion error.
Result<U128, ActionError> resolve_mint_liquidity(const PyUniswapV3MintAmount& amount, std::uint8_t decimals0,
                                                 std::uint8_t decimals1, std::pair<std::int32_t, std::int32_t> ticks,
                                                 const U160& sqrt_price_x96);

const record::EnumDesc& describe(record::Tag<PyUniswapV3MintAmount>);

}  // namespace ombrelix::uniswap_v3
