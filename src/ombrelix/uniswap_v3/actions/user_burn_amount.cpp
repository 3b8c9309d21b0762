/*
 * Resolves a user-level burn amount into the liquidity the pool burns. The plain amount converts
 * token units to liquidity directly. The ratio scales the liquidity of the owner's position found
 * in the state. The single-token forms turn the ticks into square-root prices and find how much
 * liquidity holds that token at the pool's current price. The describe functions register the
 * ratio alternative and the untagged enum that tries all four in order.
 */
#include "ombrelix/uniswap_v3/actions/user_burn_amount.hpp"

#include "ombrelix/uniswap_v3/actions/debug_fields.hpp"
#include "ombrelix/uniswap_v3/actions/liquidity_amounts.hpp"
#include "ombrelix/uniswap_v3/actions/token_amounts.hpp"

namespace ombrelix::uniswap_v3 {
namespace {

// The liquidity over [A, B] that holds `amount0` of token0 at the current price P.
Result<U256, ActionError> liquidity_of_token0(std::pair<U256, U256> range, const U256& price, const U256& amount0) {
    const auto& [a, b] = range;
    // At or below the lower bound the whole range is token0, so its full width counts. Inside the
    // range only the part from the current price up to B does.
    if (price <= a) return liquidity_for_amount0(a, b, amount0);
    if (price < b) return liquidity_for_amount0(price, b, amount0);
    return U256();  // above the range the position holds no token0
}

Result<U256, ActionError> liquidity_of_token1(std::pair<U256, U256> range, const U256& price, const U256& amount1) {
    const auto& [a, b] = range;
    // This mirrors the token0 case. Inside the range only the part from A up to the current price
    // holds token1, and at or above B the full width does.
    if (price <= a) return U256();  // below the range the position holds no token1
    if (price < b) return liquidity_for_amount1(a, price, amount1);
    return liquidity_for_amount1(a, b, amount1);
}

}  // namespace

std::string burn_amount::AmountRatio::debug_text() const {
    return detail::debug_one_field("AmountRatio", "amount_ratio", amount_ratio);
}

std::string PyUniswapV3BurnAmount::debug_text() const {
    return std::visit([](const auto& amount) { return amount.debug_text(); }, *this);
}

Result<U128, ActionError> resolve_burn_amount(const PyUniswapV3BurnAmount& amount, std::uint8_t decimals0,
                                              std::uint8_t decimals1, const UniswapV3State& state,
                                              const core::EthAddr& owner, std::pair<std::int32_t, std::int32_t> ticks) {
    // This form needs neither the state nor the ticks.
    if (const auto* liquidity = std::get_if<burn_amount::Amount>(&amount))
        return parse_liquidity_amount(liquidity->amount.value, decimals0, decimals1);
    if (const auto* share = std::get_if<burn_amount::AmountRatio>(&amount)) {
        // A missing position scales 0, so the result is 0 for any valid ratio.
        const Position* position = state.positions.find_position(owner, TickRange{ticks.first, ticks.second});
        if (share->amount_ratio.value.is_nan()) return err(ActionError(ActionError::InvalidBurnRatio{}));
        return apply_ratio(position ? position->liquidity : U128(), share->amount_ratio.value);
    }
    // A failed tick conversion returns before either token amount is parsed.
    const auto range = OMBRELIX_TRY(sqrt_ratios_for_ticks(ticks.first, ticks.second));
    // The current square-root price is widened to U256 to compare it with the range bounds.
    const U256 price(state.slot0.sqrt_price_x96);
    U256 liquidity;
    if (const auto* a = std::get_if<burn_amount::Amount0>(&amount)) {
        const U256 amount0 = OMBRELIX_TRY(parse_token_amount_u256(a->amount0.value, decimals0));
        liquidity = OMBRELIX_TRY(liquidity_of_token0(range, price, amount0));
    } else {
        // The other three alternatives have returned or matched above, so only Amount1 remains and
        // std::get cannot throw.
        const auto& a1 = std::get<burn_amount::Amount1>(amount);
        const U256 amount1 = OMBRELIX_TRY(parse_token_amount_u256(a1.amount1.value, decimals1));
        liquidity = OMBRELIX_TRY(liquidity_of_token1(range, price, amount1));
    }
    // liquidity_u128 narrows the 256-bit result and fails when it is 2^128 or more.
    return liquidity_u128(liquidity);
}

namespace burn_amount {
const record::RecordDesc& describe(record::Tag<AmountRatio>) {
    static const auto desc = record::RecordBuilder<burn_amount::AmountRatio>("AmountRatio")
                                 .field("amount_ratio", &burn_amount::AmountRatio::amount_ratio)
                                 .build();
    return desc;
}
}  // namespace burn_amount

// Untagged, so the alternatives are tried in the listed order, which is the try order the header
// documents.
const record::EnumDesc& describe(record::Tag<PyUniswapV3BurnAmount>) {
    static const auto desc = record::EnumBuilder<PyUniswapV3BurnAmount>("PyUniswapV3BurnAmount")
                                 .untagged()
                                 .struct_variant<burn_amount::Amount>("Amount")
                                 .struct_variant<burn_amount::Amount0>("Amount0")
                                 .struct_variant<burn_amount::Amount1>("Amount1")
                                 .struct_variant<burn_amount::AmountRatio>("AmountRatio")
                                 .build();
    return desc;
}

}  // namespace ombrelix::uniswap_v3
