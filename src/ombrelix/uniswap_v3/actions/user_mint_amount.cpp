/*
 * Turns a user-level mint amount into the liquidity to mint. resolve_mint_liquidity dispatches on
 * the variant. A plain liquidity amount is parsed directly. The other variants have their token
 * amounts parsed into base units and the tick range converted into square-root ratios, and
 * mint_liquidity then chooses its formula by where the current price lies against that range.
 * Amount0 and Amount1 fill the unnamed token with unlimited_amount and restrict funding, so a
 * range the named token cannot fund fails instead of being filled from the unnamed side. The
 * describe functions build each record description once, on first call.
 */
#include "ombrelix/uniswap_v3/actions/user_mint_amount.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "ombrelix/uniswap_v3/actions/liquidity_amounts.hpp"
#include "ombrelix/uniswap_v3/actions/token_amounts.hpp"

namespace ombrelix::uniswap_v3 {
namespace {

// Which tokens may fund the position.
enum class Funding { Both, Token0Only, Token1Only };

// Token amounts in base units. Amount0 and Amount1 pass zero minimums ({}), which skips the
// minimum check in mint_liquidity.
struct Desired {
    U256 amount0;
    U256 amount1;
    U256 amount0_min;
    U256 amount1_min;
};

// The other token's amount of Amount0 / Amount1: the largest decimal with that token's decimals, in base
// units (2^96 - 1). Beyond 28 decimals the largest decimal is held at scale 28, which cannot be brought to
// that many fraction digits.
Result<U256, ActionError> unlimited_amount(std::uint8_t decimals) {
    if (const auto largest = num::Decimal::max_with_scale(decimals)) return parse_token_amount_u256(*largest, decimals);
    return err(ActionError(ActionError::DecimalOverflow{}));
}

// `range` is the pair of square-root ratios at the lower and upper tick, and `price` is the
// current square-root price in the same scale. Below the range only token0 is used, above it only
// token1, and inside it both, each over its side of the price. The funding restriction is checked
// only in the two outer cases.
Result<U128, ActionError> mint_liquidity(std::pair<U256, U256> range, const U256& price, const Desired& desired,
                                         Funding funding) {
    const auto& [a, b] = range;
    // Equal ratios return 0 before any funding check, so even an Amount1 mint against a range it
    // could not fund succeeds here with zero liquidity.
    if (a == b) return U128();
    U256 liquidity;
    if (price <= a) {
        if (funding == Funding::Token1Only) return err(ActionError(ActionError::OneTokenCannotFund{1}));
        liquidity = OMBRELIX_TRY(liquidity_for_amount0(a, b, desired.amount0));
    } else if (price < b) {
        const U256 from0 = OMBRELIX_TRY(liquidity_for_amount0(price, b, desired.amount0));
        const U256 from1 = OMBRELIX_TRY(liquidity_for_amount1(a, price, desired.amount1));
        // Taking the smaller liquidity keeps both desired amounts within bounds. Example: from0 =
        // 500 and from1 = 300 give 300, leaving part of the token0 amount unused.
        liquidity = std::min(from0, from1);
    } else {
        if (funding == Funding::Token0Only) return err(ActionError(ActionError::OneTokenCannotFund{0}));
        liquidity = OMBRELIX_TRY(liquidity_for_amount1(a, b, desired.amount1));
    }
    // Zero liquidity returns before the 128-bit conversion and the minimum check.
    if (liquidity == U256()) return U128();
    const U128 result = OMBRELIX_TRY(liquidity_u128(liquidity));
    // With no minimums the held amounts are never computed.
    if (desired.amount0_min == U256() && desired.amount1_min == U256()) return result;
    // The amounts this liquidity holds at the current price must reach the minimums; falling short mints
    // nothing (it is no error).
    U256 held0;
    U256 held1;
    // The same three cases as above, now from liquidity back to amounts. The unused side stays 0
    // and passes only a zero minimum. Example: price below the range with amount1_min = 1 gives
    // held1 = 0, which is below 1, so nothing is minted.
    if (price <= a) {
        held0 = OMBRELIX_TRY(amount0_for_liquidity(a, b, liquidity));
    } else if (price < b) {
        held0 = OMBRELIX_TRY(amount0_for_liquidity(price, b, liquidity));
        held1 = OMBRELIX_TRY(amount1_for_liquidity(a, price, liquidity));
    } else {
        held1 = OMBRELIX_TRY(amount1_for_liquidity(a, b, liquidity));
    }
    return held0 >= desired.amount0_min && held1 >= desired.amount1_min ? result : U128();
}

}  // namespace

namespace mint_amount {
std::string AmountDesired::debug_text() const {
    return fmt::format("AmountDesired {{ amount0_desired: {}, amount1_desired: {}, amount0_min: {}, amount1_min: {} }}",
                       amount0_desired.debug_string(), amount1_desired.debug_string(), amount0_min.debug_string(),
                       amount1_min.debug_string());
}
}  // namespace mint_amount

std::string PyUniswapV3MintAmount::debug_text() const {
    // The generic lambda calls the held alternative's own debug_text, so each of the four
    // alternatives must provide one.
    return std::visit([](const auto& amount) { return amount.debug_text(); }, *this);
}

Result<U128, ActionError> resolve_mint_liquidity(const PyUniswapV3MintAmount& amount, std::uint8_t decimals0,
                                                 std::uint8_t decimals1, std::pair<std::int32_t, std::int32_t> ticks,
                                                 const U160& sqrt_price_x96) {
    // This path returns before sqrt_ratios_for_ticks runs, so neither the ticks nor the price
    // affect it and that conversion's errors cannot occur here.
    if (const auto* liquidity = std::get_if<mint_amount::Amount>(&amount))
        return parse_liquidity_amount(liquidity->amount.value, decimals0, decimals1);
    const auto range = OMBRELIX_TRY(sqrt_ratios_for_ticks(ticks.first, ticks.second));
    // Widened to 256 bits so it compares directly with the ratios.
    const U256 price(sqrt_price_x96);
    if (const auto* a = std::get_if<mint_amount::Amount0>(&amount)) {
        const U256 amount0 = OMBRELIX_TRY(parse_token_amount_u256(a->amount0.value, decimals0));
        const U256 amount1 = OMBRELIX_TRY(unlimited_amount(decimals1));
        return mint_liquidity(range, price, {amount0, amount1, {}, {}}, Funding::Token0Only);
    }
    if (const auto* a = std::get_if<mint_amount::Amount1>(&amount)) {
        const U256 amount0 = OMBRELIX_TRY(unlimited_amount(decimals0));
        const U256 amount1 = OMBRELIX_TRY(parse_token_amount_u256(a->amount1.value, decimals1));
        return mint_liquidity(range, price, {amount0, amount1, {}, {}}, Funding::Token1Only);
    }
    // Only AmountDesired is left after the three checks above, so std::get cannot fail.
    const auto& d = std::get<mint_amount::AmountDesired>(amount);
    // The four parses run left to right and the first failure returns, so an amount0_desired error
    // is reported ahead of the others.
    const Desired desired{
        OMBRELIX_TRY(parse_token_amount_u256(d.amount0_desired.value, decimals0)),
        OMBRELIX_TRY(parse_token_amount_u256(d.amount1_desired.value, decimals1)),
        OMBRELIX_TRY(parse_token_amount_u256(d.amount0_min.value, decimals0)),
        OMBRELIX_TRY(parse_token_amount_u256(d.amount1_min.value, decimals1)),
    };
    return mint_liquidity(range, price, desired, Funding::Both);
}

namespace mint_amount {
const record::RecordDesc& describe(record::Tag<AmountDesired>) {
    using D = mint_amount::AmountDesired;
    // The field names are the keys matched among the action's arguments.
    static const auto desc = record::RecordBuilder<D>("AmountDesired")
                                 .field("amount0_desired", &D::amount0_desired)
                                 .field("amount1_desired", &D::amount1_desired)
                                 .field("amount0_min", &D::amount0_min)
                                 .field("amount1_min", &D::amount1_min)
                                 .build();
    return desc;
}
}  // namespace mint_amount

const record::EnumDesc& describe(record::Tag<PyUniswapV3MintAmount>) {
    // The variants are tried in the listed order. Reordering them changes which reading wins when
    // keys of two variants are present.
    static const auto desc = record::EnumBuilder<PyUniswapV3MintAmount>("PyUniswapV3MintAmount")
                                 .untagged()
                                 .struct_variant<mint_amount::Amount>("Amount")
                                 .struct_variant<mint_amount::Amount0>("Amount0")
                                 .struct_variant<mint_amount::Amount1>("Amount1")
                                 .struct_variant<mint_amount::AmountDesired>("AmountDesired")
                                 .build();
    return desc;
}

}  // namespace ombrelix::uniswap_v3
