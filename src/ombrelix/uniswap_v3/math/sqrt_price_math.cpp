/*
 * Computes token amounts between two X96 square-root prices and the price reached after an amount
 * enters or leaves the pool. The delta functions sort their two prices and divide through
 * full_math's mul_div helpers, which round up or down as asked; the signed forms pick the rounding
 * from the sign of the liquidity. The input and output entry points reject a zero price or
 * liquidity, then send the amount to the token0 or token1 formula by direction. Every next-price
 * result is narrowed to 160 bits through to_price.
 */
#include "ombrelix/uniswap_v3/math/sqrt_price_math.hpp"

#include <utility>

#include "ombrelix/uniswap_v3/math/full_math.hpp"

namespace ombrelix::uniswap_v3 {
namespace {

// Any bit above 160 fails with the narrowing error, carried as a PoolError.
Result<U160, PoolError> to_price(const U256& value) {
    auto narrowed = value.narrow<160>();
    if (!narrowed) return err(narrowed.error());
    return *narrowed;
}

}  // namespace

Result<U256, MathError> get_amount0_delta(U160 sqrt_ratio_a, U160 sqrt_ratio_b, const U128& liquidity, bool round_up) {
    // With b >= a, the subtraction b - a cannot wrap.
    if (sqrt_ratio_a > sqrt_ratio_b) std::swap(sqrt_ratio_a, sqrt_ratio_b);
    if (sqrt_ratio_a.is_zero()) return err(MathError::failed("sqrt_ratio_ax96 > U160::ZERO"));
    // L < 2^128, so L << 96 stays below 2^224 and fits.
    const U256 numerator1 = U256(liquidity) << 96;
    const U256 numerator2 = U256(sqrt_ratio_b - sqrt_ratio_a);
    if (round_up) {
        // Dividing by b and then by a avoids forming b * a, which can need 320 bits; ceil(ceil(x /
        // b) / a) equals ceil(x / (a * b)).
        const U256 scaled = OMBRELIX_TRY(mul_div_rounding_up(numerator1, numerator2, U256(sqrt_ratio_b)));
        return div_rounding_up(scaled, U256(sqrt_ratio_a));
    }
    const U256 scaled = OMBRELIX_TRY(mul_div(numerator1, numerator2, U256(sqrt_ratio_b)));
    // floor(floor(x / b) / a) equals floor(x / (a * b)).
    return scaled / U256(sqrt_ratio_a);
}

Result<U256, MathError> get_amount1_delta(U160 sqrt_ratio_a, U160 sqrt_ratio_b, const U128& liquidity, bool round_up) {
    if (sqrt_ratio_a > sqrt_ratio_b) std::swap(sqrt_ratio_a, sqrt_ratio_b);
    const U256 difference = U256(sqrt_ratio_b - sqrt_ratio_a);
    // Example: liquidity 1000 across a difference of exactly 2^96 gives 1000.
    return round_up ? mul_div_rounding_up(U256(liquidity), difference, Q96) : mul_div(U256(liquidity), difference, Q96);
}

// The unsigned deltas stay below 2^224, so the signed results never overflow.
Result<I256, MathError> get_amount0_delta_signed(const U160& sqrt_ratio_a, const U160& sqrt_ratio_b,
                                                 const I128& liquidity) {
    // Negative liquidity rounds the magnitude down before negating; non-negative liquidity rounds
    // up.
    if (liquidity.is_negative()) {
        const U256 amount =
            OMBRELIX_TRY(get_amount0_delta(sqrt_ratio_a, sqrt_ratio_b, liquidity.unsigned_abs(), false));
        return -I256::from_bits(amount);
    }
    const U256 amount = OMBRELIX_TRY(get_amount0_delta(sqrt_ratio_a, sqrt_ratio_b, liquidity.bits_unsigned(), true));
    return I256::from_bits(amount);
}

Result<I256, MathError> get_amount1_delta_signed(const U160& sqrt_ratio_a, const U160& sqrt_ratio_b,
                                                 const I128& liquidity) {
    if (liquidity.is_negative()) {
        const U256 amount =
            OMBRELIX_TRY(get_amount1_delta(sqrt_ratio_a, sqrt_ratio_b, liquidity.unsigned_abs(), false));
        return -I256::from_bits(amount);
    }
    const U256 amount = OMBRELIX_TRY(get_amount1_delta(sqrt_ratio_a, sqrt_ratio_b, liquidity.bits_unsigned(), true));
    return I256::from_bits(amount);
}

Result<U160, PoolError> get_next_sqrt_price_from_amount0_rounding_up(const U160& sqrt_px96, const U128& liquidity,
                                                                     const U256& amount, bool add) {
    // A zero amount leaves the price unchanged and skips every division.
    if (amount.is_zero()) return sqrt_px96;
    const U256 numerator1 = U256(liquidity) << 96;
    const U256 price = U256(sqrt_px96);
    // amount * price modulo 2^256, and whether that product wrapped.
    const num::U512 wide_product = num::widening_mul(amount, price);
    const U256 product = wide_product.truncate<256>();
    // The product wrapped when its full value needs more than 256 bits.
    const bool product_wrapped = wide_product.bit_width() > 256;

    if (add) {
        if (!product_wrapped) {
            const U256 denominator = numerator1 + product;
            // A sum below numerator1 means the 256-bit addition wrapped, so the alternative
            // formula is used.
            if (denominator >= numerator1) {
                // L * P / (L + amount * P): at most P, so it fits in 160 bits.
                return to_price(OMBRELIX_TRY(mul_div_rounding_up(numerator1, price, denominator)));
            }
        }
        // L / (L / P + amount), the same value when amount * P does not fit.
        auto denominator = checked_add(numerator1 / price, amount);
        // Fails when L / P + amount exceeds 256 bits.
        if (!denominator) return err(MathError::overflow());
        // Flooring numerator1 / price lowers the denominator, so the quotient errs upward, in the
        // rounding-up direction.
        return to_price(OMBRELIX_TRY(div_rounding_up(numerator1, *denominator)));
    }
    // A product that does not fit, or is at least numerator1, would give a zero or negative
    // denominator.
    if (product_wrapped || numerator1 <= product) {
        return err(MathError::failed("product / amount == sqrt_px96 && numerator1 > product"));
    }
    // L * P / (L - amount * P): may leave 160 bits for extreme arguments, which is refused.
    return to_price(OMBRELIX_TRY(mul_div_rounding_up(numerator1, price, numerator1 - product)));
}

Result<U160, PoolError> get_next_sqrt_price_from_amount1_rounding_down(const U160& sqrt_px96, const U128& liquidity,
                                                                       const U256& amount, bool add) {
    if (add) {
        // Flooring amount * 2^96 / L keeps the raised price at or below the exact value.
        const U256 quotient = OMBRELIX_TRY(mul_div(amount, Q96, U256(liquidity)));
        auto sum = checked_add(U256(sqrt_px96), quotient);
        // Fails when the sum needs more than 256 bits or more than 160.
        if (!sum || sum->bit_width() > 160) return err(MathError::overflow());
        return sum->truncate<160>();
    }
    // Rounding the quotient up keeps the lowered price at or below the exact value.
    const U256 quotient = OMBRELIX_TRY(mul_div_rounding_up(amount, Q96, U256(liquidity)));
    if (U256(sqrt_px96) <= quotient) return err(MathError::failed("sqrt_px96 > quotient"));
    // The quotient is below sqrt_px96 < 2^160, so truncating it loses nothing.
    return sqrt_px96 - quotient.truncate<160>();
}

Result<U160, PoolError> get_next_sqrt_price_from_input(const U160& sqrt_px96, const U128& liquidity,
                                                       const U256& amount_in, bool zero_for_one) {
    if (sqrt_px96.is_zero()) return err(MathError::failed("sqrt_px96 > Uint::ZERO"));
    if (liquidity.is_zero()) return err(MathError::failed("liquidity > Uint::ZERO"));
    // Zero for one puts token0 in, which lowers the price; otherwise token1 goes in and raises it.
    return zero_for_one ? get_next_sqrt_price_from_amount0_rounding_up(sqrt_px96, liquidity, amount_in, true)
                        : get_next_sqrt_price_from_amount1_rounding_down(sqrt_px96, liquidity, amount_in, true);
}

Result<U160, PoolError> get_next_sqrt_price_from_output(const U160& sqrt_px96, const U128& liquidity,
                                                        const U256& amount_out, bool zero_for_one) {
    if (sqrt_px96.is_zero()) return err(MathError::failed("sqrt_px96 > Uint::ZERO"));
    if (liquidity.is_zero()) return err(MathError::failed("liquidity > Uint::ZERO"));
    // Zero for one takes token1 out; otherwise token0 comes out.
    return zero_for_one ? get_next_sqrt_price_from_amount1_rounding_down(sqrt_px96, liquidity, amount_out, false)
                        : get_next_sqrt_price_from_amount0_rounding_up(sqrt_px96, liquidity, amount_out, false);
}

}  // namespace ombrelix::uniswap_v3
