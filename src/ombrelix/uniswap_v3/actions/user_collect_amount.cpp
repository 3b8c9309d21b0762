/*
 * Resolves a user-level collect request into the exact amounts the pool's collect asks for. Normal
 * gives both amounts in token units, each converted with its own token's decimals. Ratio gives
 * shares of what the position is owed, applied to the owed0 and owed1 the caller supplies. Both
 * paths fill an AmountRequested. A failure in the token0 half returns before token1 is looked at.
 */
#include "ombrelix/uniswap_v3/actions/user_collect_amount.hpp"

#include "ombrelix/base/overloaded.hpp"
#include "ombrelix/uniswap_v3/actions/debug_fields.hpp"
#include "ombrelix/uniswap_v3/actions/token_amounts.hpp"

namespace ombrelix::uniswap_v3 {
namespace {

// NaN is refused here because apply_ratio requires a non-NaN ratio. Other ratios are clamped to
// [0, 1], so 1.5 collects everything owed and -0.2 collects nothing.
Result<SimUint128Config, ActionError> share_of(const U128& owed, const AmountRatioConfig& ratio) {
    if (ratio.value.is_nan()) return err(ActionError(ActionError::InvalidCollectRatio{}));
    return SimUint128Config{apply_ratio(owed, ratio.value)};
}

// Uses the U128 conversion, whose results are always below 2^96 and so fit the 128-bit request.
Result<SimUint128Config, ActionError> units_of(const num::AmountConfig& amount, std::uint8_t decimals) {
    return SimUint128Config{OMBRELIX_TRY(parse_token_amount(amount.value, decimals))};
}

}  // namespace

std::string PyUniswapV3CollectAmount::debug_text() const {
    using detail::debug_two_fields;
    // Overloaded supplies one lambda per alternative. std::visit does not compile unless every
    // alternative of the variant is handled.
    return std::visit(Overloaded{
                          [](const collect_amount::Normal& a) {
                              return debug_two_fields("Normal", "amount0", a.amount0, "amount1", a.amount1);
                          },
                          [](const collect_amount::Ratio& a) {
                              return debug_two_fields("Ratio", "amount_ratio_0", a.amount_ratio_0, "amount_ratio_1",
                                                      a.amount_ratio_1);
                          },
                      },
                      *this);
}

Result<AmountRequested, ActionError> resolve_collect_amounts(const PyUniswapV3CollectAmount& amount,
                                                             std::uint8_t decimals0, std::uint8_t decimals1,
                                                             const U128& owed0, const U128& owed1) {
    if (const auto* fixed = std::get_if<collect_amount::Normal>(&amount)) {
        const SimUint128Config amount0 = OMBRELIX_TRY(units_of(fixed->amount0, decimals0));
        const SimUint128Config amount1 = OMBRELIX_TRY(units_of(fixed->amount1, decimals1));
        return AmountRequested{amount0, amount1};
    }
    // Normal returned above, so only Ratio remains and std::get cannot throw.
    const auto& shares = std::get<collect_amount::Ratio>(amount);
    const SimUint128Config amount0 = OMBRELIX_TRY(share_of(owed0, shares.amount_ratio_0));
    const SimUint128Config amount1 = OMBRELIX_TRY(share_of(owed1, shares.amount_ratio_1));
    return AmountRequested{amount0, amount1};
}

namespace collect_amount {
const record::RecordDesc& describe(record::Tag<Normal>) {
    using N = collect_amount::Normal;
    static const auto desc =
        record::RecordBuilder<N>("Normal").field("amount0", &N::amount0).field("amount1", &N::amount1).build();
    return desc;
}

const record::RecordDesc& describe(record::Tag<Ratio>) {
    using R = collect_amount::Ratio;
    static const auto desc = record::RecordBuilder<R>("Ratio")
                                 .field("amount_ratio_0", &R::amount_ratio_0)
                                 .field("amount_ratio_1", &R::amount_ratio_1)
                                 .build();
    return desc;
}
}  // namespace collect_amount

const record::EnumDesc& describe(record::Tag<PyUniswapV3CollectAmount>) {
    // Untagged: Normal is tried before Ratio, and each is recognised by its own two keys.
    static const auto desc = record::EnumBuilder<PyUniswapV3CollectAmount>("PyUniswapV3CollectAmount")
                                 .untagged()
                                 .struct_variant<collect_amount::Normal>("Normal")
                                 .struct_variant<collect_amount::Ratio>("Ratio")
                                 .build();
    return desc;
}

}  // namespace ombrelix::uniswap_v3
