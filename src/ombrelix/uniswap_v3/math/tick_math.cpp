#include "ombrelix/uniswap_v3/math/tick_math.hpp"

#include <array>
#include <bit>
#include <cmath>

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
    U128::from_literal("0x2216e584f5fa1ea926041bedfe98"),     U128::from_literal("0x48a170391f7dc42444e8fa2"),
};

// (a * b) >> 128: the product of two Q128.128 values below one.
constexpr U128 multiply_q128(const U128& a, const U128& b) { return (num::widening_mul(a, b) >> 128).truncate<128>(); }

// The product over the set bits of the low ten bits of |tick|, for every value of them: entry b is what
// multiplying the factors of b's bits, lowest first, leaves (entry 0, the product of no factor, is unused).
constexpr unsigned kTableBits = 10;
constexpr auto kLowBitProducts = [] {
    std::array<U128, 1u << kTableBits> table{};
    for (std::uint32_t b = 1; b < table.size(); ++b) {
        const auto top = unsigned(std::bit_width(b) - 1);
        const std::uint32_t lower = b & ~(1u << top);
        table[b] = lower == 0 ? kTickFactors[top] : multiply_q128(table[lower], kTickFactors[top]);
    }
    return table;
}();

// Ticks per unit of base-2 logarithm of a square-root price: 2 / log2(1.0001).
constexpr double kTicksPerLog2 = 13863.636746827591;

// How close to a whole tick an estimate must come for the price of that tick to be checked: a hundred
// times the error of the prices and the estimate together.
constexpr double kNearWholeTick = 1e-3;

// log2(x) for x > 0, from its top 64 bits (the rest is below the double's precision anyway).
double log2_of(const U160& x) {
    const unsigned width = x.bit_width();
    const unsigned dropped = width > 64 ? width - 64 : 0;
    return std::log2(double((x >> dropped).low_u64())) + double(dropped);
}

}  // namespace

Result<U160, PoolError> get_sqrt_ratio_at_tick(std::int32_t tick) {
    const std::uint32_t abs_tick = tick < 0 ? std::uint32_t(-std::int64_t(tick)) : std::uint32_t(tick);
    if (abs_tick > std::uint32_t(MAX_TICK)) return err(PoolError::code("T"));

    // ratio = product over the set bits k of abs_tick, lowest first, of factor k, each product shifted right
    // by 128 (Q128.128); the low bits' part comes from the table. The product starts at one (2^128), and one
    // times a factor shifted back is that factor: the first factor is taken as it is.
    U256 wide = Q128;
    if (abs_tick != 0) {
        const std::uint32_t low_bits = abs_tick & ((1u << kTableBits) - 1);
        bool is_one = low_bits == 0;
        U128 ratio = kLowBitProducts[low_bits];
        for (std::uint32_t bits = abs_tick >> kTableBits << kTableBits; bits != 0; bits &= bits - 1) {
            const U128& factor = kTickFactors[std::countr_zero(bits)];
            ratio = is_one ? factor : multiply_q128(ratio, factor);
            is_one = false;
        }
        wide = U256(ratio);
    }
    if (tick > 0) wide = U256::max() / wide;

    // Q128.128 to Q64.96, rounding up.
    const bool inexact = (wide.low_u64() & 0xffffffffu) != 0;
    const U256 result = (wide >> 32) + U256(inexact ? 1u : 0u);
    OMBRELIX_CHECK(result.bit_width() <= 160, "Uint conversion error: Value is too large for Uint<160>");
    return result.truncate<160>();
}

Result<std::int32_t, PoolError> get_tick_at_sqrt_ratio(const U160& sqrt_price_x96) {
    if (sqrt_price_x96 < MIN_SQRT_RATIO || sqrt_price_x96 >= MAX_SQRT_RATIO) return err(PoolError::code("R"));

    // The tick as a real number is log base sqrt(1.0001) of sqrt_price_x96 / 2^96. Its floating-point estimate
    // is within 1e-9 of it, and the price of a tick rounded to an integer moves it by less than 1e-5. Away
    // from a whole number, the greatest tick whose price does not exceed sqrt_price_x96 is the estimate's
    // floor. Near one, it is the estimate's nearest integer or the one below, and the price at the nearest
    // integer tells which.
    const double estimate = (log2_of(sqrt_price_x96) - 96.0) * kTicksPerLog2;
    auto below = static_cast<std::int32_t>(estimate);  // toward zero
    if (estimate < below) --below;
    const double fraction = estimate - below;
    if (fraction > kNearWholeTick && fraction < 1.0 - kNearWholeTick) return below;
    const auto nearest = static_cast<std::int32_t>(estimate < 0 ? estimate - 0.5 : estimate + 0.5);
    const U160 nearest_price = OMBRELIX_TRY(get_sqrt_ratio_at_tick(nearest));
    return nearest_price <= sqrt_price_x96 ? nearest : nearest - 1;
}

bool tick_fits_price(std::int32_t tick, std::int32_t price_tick, const U160& sqrt_price_x96) {
    if (tick == price_tick) return true;
    return tick == price_tick - 1 && price_tick > MIN_TICK &&
           get_sqrt_ratio_at_tick(price_tick).value() == sqrt_price_x96;
}

}  // namespace ombrelix::uniswap_v3
