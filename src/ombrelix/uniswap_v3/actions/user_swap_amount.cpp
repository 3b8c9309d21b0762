/*
 * Resolves a user-level swap amount into the signed amount_specified of a raw swap, and into its
 * direction. Each alternative names one token and marks the amount as exact input or exact output.
 * resolve_swap_amount parses that amount with the token's own decimals, and signed_units negates
 * it for outputs. zero_for_one reads the direction from the same alternative, debug_text prints
 * it, and the describe functions build the cached descriptions that read each alternative from its
 * single key.
 */
#include "ombrelix/uniswap_v3/actions/user_swap_amount.hpp"

#include "ombrelix/base/overloaded.hpp"
#include "ombrelix/uniswap_v3/actions/debug_fields.hpp"
#include "ombrelix/uniswap_v3/actions/token_amounts.hpp"

namespace ombrelix::uniswap_v3 {
namespace {

// from_bits reinterprets the unsigned bits. While the units stay below 2^96 the top bit is clear,
// so the value is positive and its negation fits. Example: 2.5 of a token with 6 decimals gives
// 2500000 units, or -2500000 as an output.
Result<I256, ActionError> signed_units(const num::AmountConfig& amount, std::uint8_t decimals, bool output) {
    const U256 units = OMBRELIX_TRY(parse_token_amount_u256(amount.value, decimals));  // below 2^96
    const I256 value = I256::from_bits(units);
    return output ? -value : value;
}

}  // namespace

bool PyUniswapV3SwapAmount::zero_for_one() const {
    // Token0 enters the pool when it is paid in (Amount0In) or when token1 is taken out
    // (Amount1Out). Amount1In and Amount0Out give false.
    return std::holds_alternative<swap_amount::Amount0In>(*this) ||
           std::holds_alternative<swap_amount::Amount1Out>(*this);
}

std::string PyUniswapV3SwapAmount::debug_text() const {
    using detail::debug_one_field;
    // Each case passes the variant's name and its single key to debug_one_field. Overloaded needs
    // a case for all four alternatives.
    return std::visit(
        Overloaded{
            [](const swap_amount::Amount0In& a) { return debug_one_field("Amount0In", "amount0_in", a.amount0_in); },
            [](const swap_amount::Amount1In& a) { return debug_one_field("Amount1In", "amount1_in", a.amount1_in); },
            [](const swap_amount::Amount0Out& a) {
                return debug_one_field("Amount0Out", "amount0_out", a.amount0_out);
            },
            [](const swap_amount::Amount1Out& a) {
                return debug_one_field("Amount1Out", "amount1_out", a.amount1_out);
            },
        },
        *this);
}

Result<I256, ActionError> resolve_swap_amount(const PyUniswapV3SwapAmount& amount, std::uint8_t decimals0,
                                              std::uint8_t decimals1) {
    // Each amount is paired with its own token's decimals. Using the other token's decimals would
    // scale the units wrongly whenever the two differ.
    return std::visit(
        Overloaded{
            [&](const swap_amount::Amount0In& a) { return signed_units(a.amount0_in, decimals0, false); },
            [&](const swap_amount::Amount1In& a) { return signed_units(a.amount1_in, decimals1, false); },
            [&](const swap_amount::Amount0Out& a) { return signed_units(a.amount0_out, decimals0, true); },
            [&](const swap_amount::Amount1Out& a) { return signed_units(a.amount1_out, decimals1, true); },
        },
        amount);
}

namespace swap_amount {
const record::RecordDesc& describe(record::Tag<Amount0In>) {
    using A = swap_amount::Amount0In;
    // The field key is the argument key the untagged enum matches on for this variant.
    static const auto desc = record::RecordBuilder<A>("Amount0In").field("amount0_in", &A::amount0_in).build();
    return desc;
}

const record::RecordDesc& describe(record::Tag<Amount1In>) {
    using A = swap_amount::Amount1In;
    static const auto desc = record::RecordBuilder<A>("Amount1In").field("amount1_in", &A::amount1_in).build();
    return desc;
}

const record::RecordDesc& describe(record::Tag<Amount0Out>) {
    using A = swap_amount::Amount0Out;
    static const auto desc = record::RecordBuilder<A>("Amount0Out").field("amount0_out", &A::amount0_out).build();
    return desc;
}

const record::RecordDesc& describe(record::Tag<Amount1Out>) {
    using A = swap_amount::Amount1Out;
    static const auto desc = record::RecordBuilder<A>("Amount1Out").field("amount1_out", &A::amount1_out).build();
    return desc;
}
}  // namespace swap_amount

const record::EnumDesc& describe(record::Tag<PyUniswapV3SwapAmount>) {
    // The listed order is the order in which the untagged reading tries the alternatives.
    static const auto desc = record::EnumBuilder<PyUniswapV3SwapAmount>("PyUniswapV3SwapAmount")
                                 .untagged()
                                 .struct_variant<swap_amount::Amount0In>("Amount0In")
                                 .struct_variant<swap_amount::Amount1In>("Amount1In")
                                 .struct_variant<swap_amount::Amount0Out>("Amount0Out")
                                 .struct_variant<swap_amount::Amount1Out>("Amount1Out")
                                 .build();
    return desc;
}

}  // namespace ombrelix::uniswap_v3
