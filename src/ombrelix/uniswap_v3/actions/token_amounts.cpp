/*
 * Turns decimal token amounts into the pool's unsigned integers by rescaling to the token's
 * fraction digits and taking the mantissa. It also scales integer amounts by a decimal ratio using
 * exact 256-bit arithmetic. The U128 and liquidity conversions both go through
 * parse_token_amount_u256, so they share its checks and their order.
 */
#include "ombrelix/uniswap_v3/actions/token_amounts.hpp"

#include "ombrelix/base/internal_fault.hpp"

namespace ombrelix::uniswap_v3 {

Result<U256, ActionError> parse_token_amount_u256(const num::Decimal& amount, std::uint8_t decimals) {
    if (amount.is_nan()) return err(ActionError(ActionError::InvalidAmount{}));
    // 2.5 at 18 decimals becomes mantissa 2500000000000000000 at scale 18. A scale other than
    // decimals after rescaling marks overflow.
    const num::Decimal scaled = amount.rescaled(decimals);
    if (scaled.scale() != decimals) return err(ActionError(ActionError::DecimalOverflow{}));
    if (scaled.is_sign_negative()) return err(ActionError(ActionError::NegativeAmount{}));
    return U256::from_u128(scaled.mantissa());
}

Result<U128, ActionError> parse_token_amount(const num::Decimal& amount, std::uint8_t decimals) {
    const U256 units = OMBRELIX_TRY(parse_token_amount_u256(amount, decimals));
    return units.truncate<128>();  // below 2^96
}

Result<U128, ActionError> parse_liquidity_amount(const num::Decimal& amount, std::uint8_t decimals0,
                                                 std::uint8_t decimals1) {
    // The sum wraps in 8 bits: 200 + 100 gives 44, which is even and yields scale 22.
    const auto sum = static_cast<std::uint8_t>(decimals0 + decimals1);
    if (sum % 2 != 0) return err(ActionError(ActionError::OddDecimals{}));
    return parse_token_amount(amount, static_cast<std::uint8_t>(sum / 2));
}

U128 apply_ratio(const U128& amount, const num::Decimal& ratio) {
    OMBRELIX_CHECK(!ratio.is_nan(), "a NaN ratio reached apply_ratio");
    // A zero or negative ratio gives 0, and a ratio of 1 or more returns the amount unchanged,
    // which is how the ratio is clamped.
    if (ratio.signum() <= 0) return U128();
    if (ratio >= num::Decimal::from_u64(1)) return amount;
    // For amount 1000 and ratio 0.25 (mantissa 25, scale 2), the result is 1000 * 25 / 100 = 250.
    const U256 m = U256::from_u128(ratio.mantissa());
    // amount < 2^128 and m < 2^96: the product is exact in 256 bits; the quotient is below amount.
    return (U256(amount) * m / U256::power_of_ten(ratio.scale())).truncate<128>();
}

}  // namespace ombrelix::uniswap_v3
