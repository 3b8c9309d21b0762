#include "ombrelix/uniswap_v3/metrics/metrics_numbers.hpp"

#include <cmath>

namespace ombrelix::uniswap_v3 {
namespace {

int decimals_gap(const core::Pair<std::uint8_t>& d) { return int(d.first) - int(d.second); }

}  // namespace

double scaled_sqrt_price(const num::Uint<160>& sqrt_price_x96, const core::Pair<std::uint8_t>& decimals) {
    const double unscaled = static_cast<double>(sqrt_price_x96.limb(2)) * 4294967296.0 +
                            static_cast<double>(sqrt_price_x96.limb(1)) * std::ldexp(1.0, -32) +
                            static_cast<double>(sqrt_price_x96.limb(0)) * std::ldexp(1.0, -96);
    return std::pow(10.0, decimals_gap(decimals) * 0.5) * unscaled;
}

double price_of(const num::Uint<160>& sqrt_price_x96, const core::Pair<std::uint8_t>& decimals) {
    const double x = scaled_sqrt_price(sqrt_price_x96, decimals);
    return x * x;
}

double tick_price(std::int32_t tick, const core::Pair<std::uint8_t>& decimals) {
    return std::pow(1.0001, tick) * std::pow(10.0, decimals_gap(decimals));
}

double liquidity_scale(const core::Pair<std::uint8_t>& decimals) {
    return std::pow(10.0, (int(decimals.first) + int(decimals.second)) * -0.5);
}

}  // namespace ombrelix::uniswap_v3
