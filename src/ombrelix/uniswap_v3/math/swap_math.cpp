#include "ombrelix/uniswap_v3/math/swap_math.hpp"

#include "ombrelix/uniswap_v3/math/full_math.hpp"
#include "ombrelix/uniswap_v3/math/sqrt_price_math.hpp"

namespace ombrelix::uniswap_v3 {

Result<SwapStep, PoolError> compute_swap_step(const U160& current, const U160& target, const U128& liquidity,
                                              const I256& amount_remaining, std::uint32_t fee_pips) {
    const bool zero_for_one = current >= target;
    const bool exact_in = !amount_remaining.is_negative();
    const U256 fee = U256(fee_pips);
    const U256 fee_complement = U256(FEE_DENOMINATOR) - fee;  // wraps for a fee above 100%
    const U256 remaining = amount_remaining.bits_unsigned();  // exact input: the amount itself
    const U256 remaining_magnitude = amount_remaining.unsigned_abs();

    SwapStep step;
    // Amount needed to reach the target: input rounded up, output rounded down.
    if (exact_in) {
        const U256 remaining_less_fee = OMBRELIX_TRY(mul_div(remaining, fee_complement, U256(FEE_DENOMINATOR)));
        if (!remaining.is_zero() &&
            !(remaining_less_fee < remaining || (fee.is_zero() && remaining_less_fee == remaining))) {
            panic(
                "assertion failed: amount_remaining_less_fee < amount_remaining ||\n"
                "    (fee_pips == Uint::ZERO && amount_remaining_less_fee == amount_remaining)");
        }
        step.amount_in = OMBRELIX_TRY(zero_for_one ? get_amount0_delta(target, current, liquidity, true)
                                                   : get_amount1_delta(current, target, liquidity, true));
        step.sqrt_ratio_next_x96 =
            remaining_less_fee >= step.amount_in
                ? target
                : OMBRELIX_TRY(get_next_sqrt_price_from_input(current, liquidity, remaining_less_fee, zero_for_one));
    } else {
        step.amount_out = OMBRELIX_TRY(zero_for_one ? get_amount1_delta(target, current, liquidity, false)
                                                    : get_amount0_delta(current, target, liquidity, false));
        step.sqrt_ratio_next_x96 =
            remaining_magnitude >= step.amount_out
                ? target
                : OMBRELIX_TRY(get_next_sqrt_price_from_output(current, liquidity, remaining_magnitude, zero_for_one));
    }

    // Amounts at the price actually reached; the ones computed for the target stand when it was reached.
    const U160& next = step.sqrt_ratio_next_x96;
    const bool max = next == target;
    if (!(max && exact_in)) {
        step.amount_in = OMBRELIX_TRY(zero_for_one ? get_amount0_delta(next, current, liquidity, true)
                                                   : get_amount1_delta(current, next, liquidity, true));
    }
    if (!(max && !exact_in)) {
        step.amount_out = OMBRELIX_TRY(zero_for_one ? get_amount1_delta(next, current, liquidity, false)
                                                    : get_amount0_delta(current, next, liquidity, false));
    }
    // Rounding must never pay out more than was asked for.
    if (!exact_in && step.amount_out > remaining_magnitude) step.amount_out = remaining_magnitude;

    if (exact_in && next != target) {
        // The price stopped short of the target: whatever input is left over is the fee.
        step.fee_amount = remaining - step.amount_in;
    } else {
        step.fee_amount = OMBRELIX_TRY(mul_div_rounding_up(step.amount_in, fee, fee_complement));
    }
    return step;
}

}  // namespace ombrelix::uniswap_v3
