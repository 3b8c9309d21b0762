/*
 * Converts the pool's fixed-point integers into doubles scaled by the two tokens' decimals, for
 * the metrics.
 */
#include "ombrelix/uniswap_v3/metrics/metrics_numbers.hpp"

#include <array>
#include <cmath>
#include <cstddef>

namespace ombrelix::uniswap_v3 {
namespace {

// The result is d0 - d1, between -255 and 255.
int decimals_gap(const core::Pair<std::uint8_t>& d) { return int(d.first) - int(d.second); }

// 10^(k / 2) for k from -510 to 510, the powers that token decimals ask for, each the value of
// std::pow(10.0, k * 0.5): read at every pool action, computed once.
double power_of_ten_halves(int k) {
    // The table is built on the first call. Callers pass either a decimals gap or minus the
    // decimals sum, both within -510 to 510.
    static const std::array<double, 1021> table = [] {
        std::array<double, 1021> t{};
        for (int i = 0; i < 1021; ++i) t[std::size_t(i)] = std::pow(10.0, (i - 510) * 0.5);
        return t;
    }();
    return table[std::size_t(k + 510)];
}

}  // namespace

double scaled_sqrt_price(const num::Uint<160>& sqrt_price_x96, const core::Pair<std::uint8_t>& decimals) {
    // Each 64-bit limb is weighted by its place divided by 2^96: limb 2 by 2^128 / 2^96 = 2^32,
    // limb 1 by 2^-32 and limb 0 by 2^-96.
    const double unscaled = static_cast<double>(sqrt_price_x96.limb(2)) * 4294967296.0 +
                            static_cast<double>(sqrt_price_x96.limb(1)) * std::ldexp(1.0, -32) +
                            static_cast<double>(sqrt_price_x96.limb(0)) * std::ldexp(1.0, -96);
    // For example, decimals (6, 18) give a gap of -12 and a factor of 10^-6.
    return power_of_ten_halves(decimals_gap(decimals)) * unscaled;
}

double price_of(const num::Uint<160>& sqrt_price_x96, const core::Pair<std::uint8_t>& decimals) {
    const double x = scaled_sqrt_price(sqrt_price_x96, decimals);
    return x * x;
}

double tick_price(std::int32_t tick, const core::Pair<std::uint8_t>& decimals) {
    return std::pow(1.0001, tick) * std::pow(10.0, decimals_gap(decimals));
}

double liquidity_scale(const core::Pair<std::uint8_t>& decimals) {
    // For example, decimals 18 and 6 give 10^-12.
    return power_of_ten_halves(-(int(decimals.first) + int(decimals.second)));
}

}  // namespace ombrelix::uniswap_v3
