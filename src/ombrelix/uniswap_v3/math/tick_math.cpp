#include "ombrelix/uniswap_v3/math/tick_math.hpp"

#include <array>

namespace ombrelix::uniswap_v3 {
namespace {

// Factor k is 2^128 / sqrt(1.0001)^(2^k) in Q128.128, rounded to the nearest integer.
constexpr std::array<U128, 20> kTickFactors = {
    U128::from_literal("0xfffcb933bd6fad37aa2d162d1a594001"), U128::from_literal("0xfff97272373d413259a46990580e213a"),
    U128::from_literal("0xfff2e50f5f656932ef12357cf3c7fdcc"), U128::from_literal("0xffe5caca7e10e4e61c3624eaa0941cd0"),
    U128::from_literal("0xffcb9843d60f6159c9db58835c926644"), U128::from_literal("0xff973b41fa98c081472e6896dfb254c0"),
    U128::from_literal("0xff2ea16466c96a3843ec78b326b52861"), U128::from_literal("0xfe5dee046a99a2a811c461f1969c3053"),
    U128::from_literal("0xfcbe86c7900a88aedcffc83b479aa3a4"), U128::from_literal("0xf987a7253ac413176f2b074cf7815e54"),
    U128::from_literal("0xf3392b0822b70005940c7a398e4b70f3"), U128::from_literal("0xe7159475a2c29b7443b29c7fa6e889d9"),
    U128::from_literal("0xd097f3bdfd2022b8845ad8f792aa5825"), U128::from_literal("0xa9f746462d870fdf8a65dc1f90e061e5"),
    U128::from_literal("0x70d869a156d2a1b890bb3df62baf32f7"), U128::from_literal("0x31be135f97d08fd981231505542fcfa6"),
    U128::from_literal("0x9aa508b5b7a84e1c677de54f3e99bc9"),  U128::from_literal("0x5d6af8dedb81196699c329225ee604"),
    U128::from_literal("0x2216e584f5fa1ea926041bedfe98"),    U128::from_literal("0x48a170391f7dc42444e8fa2"),
};

// Turns a Q64.64 base-2 logarithm into a Q128.128 logarithm to base sqrt(1.0001).
constexpr I256 kLogMultiplier = I256::from_bits(U256::from_literal("255738958999603826347141"));
// The error bounds of that logarithm, one below and one above the true tick.
constexpr I256 kLowTickCorrection = I256::from_bits(U256::from_literal("3402992956809132418596140100660247210"));
constexpr I256 kHighTickCorrection =
    I256::from_bits(U256::from_literal("291339464771989622907027621153398088495"));

std::int32_t to_tick(const I256& value) {
    // The logarithm's bounds keep both candidates within 24 bits.
    auto narrowed = value.to_i64();
    OMBRELIX_CHECK(narrowed && *narrowed >= -(1 << 23) && *narrowed < (1 << 23),
                   "Uint conversion error: Value is too large for Int<24>");
    return static_cast<std::int32_t>(*narrowed);
}

}  // namespace

Result<U160, PoolError> get_sqrt_ratio_at_tick(std::int32_t tick) {
    const std::uint32_t abs_tick = tick < 0 ? std::uint32_t(-std::int64_t(tick)) : std::uint32_t(tick);
    if (abs_tick > std::uint32_t(MAX_TICK)) return err(PoolError::code("T"));

    // ratio = prod over set bits k of factor k, each product shifted right by 128 (Q128.128). A ratio of
    // exactly one (no bit set yet) is kept apart: multiplying by one and shifting is the identity.
    bool ratio_is_one = true;
    U128 ratio;
    for (unsigned k = 0; k < 20; ++k) {
        if ((abs_tick & (1u << k)) == 0) continue;
        if (ratio_is_one) {
            ratio = kTickFactors[k];
            ratio_is_one = false;
        } else {
            ratio = (num::widening_mul(ratio, kTickFactors[k]) >> 128).truncate<128>();
        }
    }
    U256 wide = ratio_is_one ? Q128 : U256(ratio);
    if (tick > 0) wide = U256::max() / wide;

    // Q128.128 to Q64.96, rounding up.
    const bool inexact = (wide.low_u64() & 0xffffffffu) != 0;
    const U256 result = (wide >> 32) + U256(inexact ? 1u : 0u);
    OMBRELIX_CHECK(result.bit_width() <= 160, "Uint conversion error: Value is too large for Uint<160>");
    return result.truncate<160>();
}

Result<std::int32_t, PoolError> get_tick_at_sqrt_ratio(const U160& sqrt_price_x96) {
    if (sqrt_price_x96 < MIN_SQRT_RATIO || sqrt_price_x96 >= MAX_SQRT_RATIO) return err(PoolError::code("R"));

    const U256 ratio = U256(sqrt_price_x96) << 32;  // Q128.128
    const unsigned msb = ratio.bit_width() - 1;
    // r in [2^127, 2^128): the mantissa of the ratio.
    U128 r = (msb >= 128 ? ratio >> (msb - 127) : ratio << (127 - msb)).truncate<128>();

    I256 log_2 = I256(std::int64_t(msb) - 128) << 64;  // Q64.64
    for (unsigned bit = 63; bit >= 50; --bit) {
        const U256 square = num::widening_mul(r, r) >> 127;
        const unsigned f = square.bit(128) ? 1 : 0;
        log_2 |= I256(std::int64_t(f)) << bit;
        r = (square >> f).truncate<128>();
    }

    const I256 log_sqrt10001 = log_2 * kLogMultiplier;  // Q128.128
    const std::int32_t tick_low = to_tick((log_sqrt10001 - kLowTickCorrection) >> 128);
    const std::int32_t tick_high = to_tick((log_sqrt10001 + kHighTickCorrection) >> 128);
    if (tick_low == tick_high) return tick_low;
    const U160 high_price = OMBRELIX_TRY(get_sqrt_ratio_at_tick(tick_high));
    return high_price <= sqrt_price_x96 ? tick_high : tick_low;
}

}  // namespace ombrelix::uniswap_v3
