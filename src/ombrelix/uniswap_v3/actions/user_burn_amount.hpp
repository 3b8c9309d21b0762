#pragma once
// How much a user-level burn removes, tried in this order: "amount" (liquidity in token units), "amount0"
// or "amount1" (the liquidity that holds this much of one token at the current price), "amount_ratio" (a
// share of the position). Its keys stand among the action's arguments; none matching fails with "data did
// not match any variant of untagged enum PyUniswapV3BurnAmount".
#include <cstdint>
#include <string>
#include <utility>
#include <variant>

#include "ombrelix/core/eth_addr.hpp"
#include "ombrelix/num/amount_config.hpp"
#include "ombrelix/record/enum_desc.hpp"
#include "ombrelix/uniswap_v3/actions/action_error.hpp"
#include "ombrelix/uniswap_v3/actions/amount_ratio_config.hpp"
#include "ombrelix/uniswap_v3/actions/single_amounts.hpp"
#include "ombrelix/uniswap_v3/pool/pool_state.hpp"

namespace ombrelix::uniswap_v3 {

namespace burn_amount {
using single_amount::Amount;
using single_amount::Amount0;
using single_amount::Amount1;
struct AmountRatio {
    AmountRatioConfig amount_ratio;
    std::string debug_text() const;
    friend bool operator==(const AmountRatio&, const AmountRatio&) = default;
};

const record::RecordDesc& describe(record::Tag<AmountRatio>);
}  // namespace burn_amount

struct PyUniswapV3BurnAmount
    : std::variant<burn_amount::Amount, burn_amount::Amount0, burn_amount::Amount1, burn_amount::AmountRatio> {
    using variant::variant;

    // "AmountRatio { amount_ratio: AmountRatioConfig(Normal(0.5)) }".
    std::string debug_text() const;

    friend bool operator==(const PyUniswapV3BurnAmount& a, const PyUniswapV3BurnAmount& b) {
        return static_cast<const variant&>(a) == static_cast<const variant&>(b);
    }
};

// The liquidity to burn from `owner`'s position at exactly (tick_lower, tick_upper) in `state` (the pair is
// not reordered: a position is found under the order it was minted with):
// - Amount: parse_liquidity_amount;
// - Amount0 / Amount1: the liquidity over the range that holds this much of the token at the current
//   price, 0 where the range holds none of it;
// - AmountRatio: the ratio, clamped to [0, 1], of the position's liquidity (0 without a position);
//   NaN fails with "Invalid amount ratio".
// Liquidity of 2^128 or more fails with the conversion error.
Result<U128, ActionError> resolve_burn_amount(const PyUniswapV3BurnAmount& amount, std::uint8_t decimals0,
                                              std::uint8_t decimals1, const UniswapV3State& state,
                                              const core::EthAddr& owner, std::pair<std::int32_t, std::int32_t> ticks);

const record::EnumDesc& describe(record::Tag<PyUniswapV3BurnAmount>);

}  // namespace ombrelix::uniswap_v3
