#pragma once
// The amount of a user-level swap, which also names its direction: exact input of token0 ("amount0_in") or
// token1 ("amount1_in"), exact output of token0 ("amount0_out") or token1 ("amount1_out"), tried in this
// order. Its key stands among the action's arguments; none matching fails with "data did not match any
// variant of untagged enum PyUniswapV3SwapAmount".
#include <cstdint>
#include <string>
#include <variant>

#include "ombrelix/num/amount_config.hpp"
#include "ombrelix/record/enum_desc.hpp"
#include "ombrelix/uniswap_v3/actions/action_error.hpp"
#include "ombrelix/uniswap_v3/math/constants.hpp"

namespace ombrelix::uniswap_v3 {

namespace swap_amount {
struct Amount0In {
    num::AmountConfig amount0_in;
    friend bool operator==(const Amount0In&, const Amount0In&) = default;
};
struct Amount1In {
    num::AmountConfig amount1_in;
    friend bool operator==(const Amount1In&, const Amount1In&) = default;
};
struct Amount0Out {
    num::AmountConfig amount0_out;
    friend bool operator==(const Amount0Out&, const Amount0Out&) = default;
};
struct Amount1Out {
    num::AmountConfig amount1_out;
    friend bool operator==(const Amount1Out&, const Amount1Out&) = default;
};

const record::RecordDesc& describe(record::Tag<Amount0In>);
const record::RecordDesc& describe(record::Tag<Amount1In>);
const record::RecordDesc& describe(record::Tag<Amount0Out>);
const record::RecordDesc& describe(record::Tag<Amount1Out>);
}  // namespace swap_amount

struct PyUniswapV3SwapAmount
    : std::variant<swap_amount::Amount0In, swap_amount::Amount1In, swap_amount::Amount0Out, swap_amount::Amount1Out> {
    using variant::variant;

    // True when token0 goes into the pool: Amount0In and Amount1Out.
    bool zero_for_one() const;
    // "Amount1Out { amount1_out: AmountConfig(Normal(2.5)) }".
    std::string debug_text() const;

    friend bool operator==(const PyUniswapV3SwapAmount& a, const PyUniswapV3SwapAmount& b) {
        return static_cast<const variant&>(a) == static_cast<const variant&>(b);
    }
};

// The raw swap's amount_specified: the amount in the named token's smallest units, positive for an input,
// negative for an output; the errors of parse_token_amount.
Result<I256, ActionError> resolve_swap_amount(const PyUniswapV3SwapAmount& amount, std::uint8_t decimals0,
                                              std::uint8_t decimals1);

const record::EnumDesc& describe(record::Tag<PyUniswapV3SwapAmount>);

}  // namespace ombrelix::uniswap_v3
