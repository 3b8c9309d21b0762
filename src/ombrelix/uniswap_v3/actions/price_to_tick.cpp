#include "ombrelix/uniswap_v3/actions/price_to_tick.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ombrelix/base/internal_fault.hpp"
#include "ombrelix/uniswap_v3/math/constants.hpp"

namespace ombrelix::uniswap_v3 {
namespace {

// A double as a 32-bit integer the saturating way: NaN is 0, values beyond the range its nearest end.
std::int32_t saturate_i32(double v) {
    if (std::isnan(v)) return 0;
    if (v <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    if (v >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(v);
}

}  // namespace

std::int32_t price_to_tick(double price, std::uint8_t decimals0, std::uint8_t decimals1, std::int32_t tick_spacing) {
    OMBRELIX_CHECK(tick_spacing >= 1 && tick_spacing <= (1 << 23) - 1, "tick spacing outside 1 to 2^23 - 1");
    const double exponent = static_cast<double>(static_cast<int>(decimals0) - static_cast<int>(decimals1));
    const double raw = std::floor(std::log(price / std::pow(10.0, exponent)) / kLnTickBase);
    const std::int32_t tick = std::clamp(saturate_i32(raw), MIN_TICK, MAX_TICK);
    // Toward zero: negative ticks round up, positive ones down, so the result stays within the range.
    return tick / tick_spacing * tick_spacing;
}

Result<std::int32_t, ActionError> tick_of_decimal_price(const num::Decimal& price, std::uint8_t decimals0,
                                                        std::uint8_t decimals1, std::int32_t tick_spacing) {
    if (price.is_nan() || price.signum() < 0) return err(ActionError(ActionError::InvalidPrice{}));
    return price_to_tick(price.to_f64(), decimals0, decimals1, tick_spacing);
}

}  // namespace ombrelix::uniswap_v3
