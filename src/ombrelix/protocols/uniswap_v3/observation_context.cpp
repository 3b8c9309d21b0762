/*
 * Serves token prices for one observation and values a pair of token amounts from them. The spot
 * oracle is asked at most once per token while one of the two price slots is still free.
 */
#include "ombrelix/protocols/uniswap_v3/observation_context.hpp"

namespace ombrelix::protocols {

Result<double, Error> ObservationContext::spot_price(const core::TokenSymbol& token) const {
    for (const auto& known : prices_) {
        if (known && known->first == token) return known->second;
    }
    auto price = shared.spot_oracle.get_spot_price(token, clock, block);
    if (!price) return err(std::move(price).error().into_error());
    // A failed lookup has already returned above, so only successful prices are kept. A third
    // distinct token finds no empty slot and is asked of the oracle again each time.
    for (auto& known : prices_) {
        if (!known) {
            known.emplace(token, *price);
            break;
        }
    }
    return *price;
}

Result<double, Error> ObservationContext::value_in_numeraire(double amount0, double amount1,
                                                             const core::TokenSymbol& token0,
                                                             const core::TokenSymbol& token1) const {
    const double price0 = OMBRELIX_TRY(spot_price(token0));
    const double price1 = OMBRELIX_TRY(spot_price(token1));
    return amount0 * price0 + amount1 * price1;
}

}  // namespace ombrelix::protocols
