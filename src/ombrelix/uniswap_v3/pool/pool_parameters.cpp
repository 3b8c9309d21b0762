/*
 * Refuses fees and tick spacings outside the allowed limits and builds the pool's parameters, with
 * the liquidity cap per tick derived from the spacing. make runs check first, so make never
 * returns parameters outside those limits.
 */
#include "ombrelix/uniswap_v3/pool/pool_parameters.hpp"

#include <string>

#include "ombrelix/uniswap_v3/pool/ticks_map.hpp"

namespace ombrelix::uniswap_v3 {

Result<void, PoolError> PoolParameters::check(std::uint32_t fee, std::int32_t tick_spacing) {
    // Builds the refusal text from its parts, e.g. "Invalid pool: tick_spacing 0 < 1".
    const auto invalid = [](const char* what, auto value, const char* relation, auto limit) {
        return err(PoolError::message("Invalid pool: " + std::string(what) + " " + std::to_string(value) + " " +
                                      relation + " " + std::to_string(limit)));
    };
    if (fee >= kFeeLimit) return invalid("fee", fee, ">=", kFeeLimit);
    if (tick_spacing < kMinTickSpacing) return invalid("tick_spacing", tick_spacing, "<", kMinTickSpacing);
    if (tick_spacing > kMaxTickSpacing) return invalid("tick_spacing", tick_spacing, ">", kMaxTickSpacing);
    return {};
}

Result<PoolParameters, PoolError> PoolParameters::make(std::uint32_t fee, std::int32_t tick_spacing) {
    OMBRELIX_TRY(check(fee, tick_spacing));
    return PoolParameters{fee, tick_spacing, uniswap_v3::max_liquidity_per_tick(tick_spacing)};
}

}  // namespace ombrelix::uniswap_v3
