/*
 * Sums, tick interval by tick interval, the token0 and token1 amounts that the running liquidity
 * would hold at the pool's scaled square-root price. It uses the Uniswap v3 range formulas and
 * returns the totals in whole tokens.
 */
#include "ombrelix/uniswap_v3/metrics/pool_token_holdings.hpp"

#include <algorithm>
#include <cmath>

#include "ombrelix/base/internal_fault.hpp"
#include "ombrelix/uniswap_v3/metrics/metrics_numbers.hpp"

namespace ombrelix::uniswap_v3 {
core::Pair<double> pool_token_holdings(const U160& sqrt_price_x96,
                                       const std::map<std::int32_t, I128>& ticks_liquidity_net,
                                       const core::Pair<std::uint8_t>& decimals) {
    const double x = scaled_sqrt_price(sqrt_price_x96, decimals);
    const double scale = liquidity_scale(decimals);
    core::Pair<double> amounts{0.0, 0.0};
    I128 liquidity;
    // With fewer than two ticks there is no interval to sum over, so both amounts stay zero.
    if (ticks_liquidity_net.size() < 2) return amounts;
    for (auto it = ticks_liquidity_net.begin(); std::next(it) != ticks_liquidity_net.end(); ++it) {
        // Adding each tick's net liquidity, from the lowest tick up, gives the liquidity active
        // between this tick and the next one.
        liquidity = liquidity + it->second;
        const double a = std::sqrt(tick_price(it->first, decimals));
        const double b = std::sqrt(tick_price(std::next(it)->first, decimals));
        OMBRELIX_CHECK(b >= a, "tick prices must rise with the ticks");
        // Clamping X into [a, b] chooses the case. Below the interval y = a, so the whole amount
        // is token0. Above it y = b, so the whole amount is token1.
        const double y = std::min(std::max(x, a), b);
        const double g = int_to_f64(liquidity) * scale;
        amounts.second += (y - a) * g;
        amounts.first += g / y - g / b;
    }
    return amounts;
}

}  // namespace ombrelix::uniswap_v3
