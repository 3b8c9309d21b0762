/*
 * Holds the pool and actor variant tables behind FieldUniswapV3 and FieldActorUniswapV3, their
 * stored forms and their metric parsing. A field's Kind is its row index in its table. Parsing
 * casts the index from find into Kind. Storage goes through a std::variant form whose alternative
 * i matches row i. Reading yields a form, and from_form recovers the index and parameters from it.
 * Writing builds the form from index() and params with to_form. Table rows, form alternatives and
 * Kind enumerators must therefore keep one order.
 */
#include "ombrelix/fields/uniswap_v3_field.hpp"

#include <array>

#include "ombrelix/fields/actor_uniswap_v3_field.hpp"
#include "ombrelix/fields/token_and_text_form.hpp"

namespace ombrelix::fields {
namespace {

// The field F whose metric text is `metric`, its options bound against `whitelist`.
template <class F>
Result<F, Error> parse_token_and_text(std::string_view metric, const core::ComposedIdentifier& name,
                                      const Whitelist& whitelist) {
    // find runs before bind, so an unknown metric fails before any option is examined.
    const auto index = OMBRELIX_TRY(F::metrics().find(metric));
    TokenAndText params = OMBRELIX_TRY(F::metrics().bind(index, name, whitelist));
    // The cast relies on the table rows following the order of F::Kind.
    return F{static_cast<typename F::Kind>(index), std::move(params)};
}

// Shorthands that keep each row on one line; in a row, the token's use comes before the text's
// use. Inside forms, A is redeclared as ActorNames in a nested namespace, which hides this one.
constexpr auto A = ParameterUse::Absent;
constexpr auto R = ParameterUse::Required;
constexpr auto O = ParameterUse::Optional;

// Rows must follow FieldUniswapV3::Kind in order. Only TotalFees has an optional token; only
// TickLiquidityNet takes the tick.
constexpr std::array<TokenAndTextVariant, FieldUniswapV3::kVariantCount> kPoolVariants{{
    {"DexSpot", "dex_spot", A, A},
    {"Liquidity", "liquidity", A, A},
    {"TotalVolumeNumeraire", "total_volume_numeraire", A, A},
    {"TotalVolume", "total_volume", R, A},
    {"TotalHoldings", "total_holdings", R, A},
    {"TotalFees", "total_fees", O, A},
    {"TotalValueLocked", "total_value_locked", A, A},
    {"CurrentTick", "current_tick", A, A},
    {"TickLiquidityNet", "tick_liquidity_net", A, R},
}};

// Rows must follow FieldActorUniswapV3's Kind. The position is Optional in every row but
// Liquidity, where it is Required. Only TokenAmount requires a token, and the two fee-collection
// rows take one optionally.
constexpr std::array<TokenAndTextVariant, FieldActorUniswapV3::kVariantCount> kActorVariants{{
    {"ActiveLiquidity", "active_liquidity", A, O},
    {"Liquidity", "liquidity", A, R},
    {"TokenAmount", "token_amount", R, O},
    {"NetPosition", "net_position", A, O},
    {"TotalFees", "total_fees", A, O},
    {"FeesNotCollected", "fees_not_collected", O, O},
    {"FeesCollected", "fees_collected", O, O},
    {"AbsImpermanentLoss", "abs_impermanent_loss", A, O},
    {"PercImpermanentLoss", "perc_impermanent_loss", A, O},
    {"StaticPtfValue", "static_ptf_value", A, O},
    {"PermanentLoss", "permanent_loss", A, O},
    {"LossVersusRebalancing", "loss_versus_rebalancing", A, O},
    {"LowerBoundPrice", "lower_bound_price", A, O},
    {"UpperBoundPrice", "upper_bound_price", A, O},
    {"InRange", "in_range", A, O},
}};

// The metrics objects hold spans into these namespace-scope constexpr arrays, which live for the
// whole program.
constexpr TokenAndTextMetrics kPoolMetrics(kPoolVariants, "tick");
constexpr TokenAndTextMetrics kActorMetrics(kActorVariants, "position");

}  // namespace

namespace forms {
namespace {

// These repeat the text names given to kPoolMetrics and kActorMetrics, for the form templates that
// take them as a parameter.
struct PoolNames {
    static constexpr std::string_view kText = "tick";
};
struct ActorNames {
    static constexpr std::string_view kText = "position";
};

using P = PoolNames;
// Alternatives follow kPoolVariants row by row: Unit for rows without parameters, TokenRequired
// for TotalVolume and TotalHoldings, TokenOptional for TotalFees, and TextRequired for
// TickLiquidityNet. Because types repeat, alternatives can be told apart only by index.
struct PoolForm : std::variant<Unit, Unit, Unit, TokenRequired<P>, TokenRequired<P>, TokenOptional<P>, Unit, Unit,
                               TextRequired<P>> {
    using variant::variant;
};

using A = ActorNames;
// Follows kActorVariants the same way: TextRequired for Liquidity, token-and-text kinds for
// TokenAmount and the two fee-collection rows, and TextOptional elsewhere.
struct ActorForm : std::variant<TextOptional<A>, TextRequired<A>, TokenRequiredTextOptional<A>, TextOptional<A>,
                                TextOptional<A>, TokenOptionalTextOptional<A>, TokenOptionalTextOptional<A>,
                                TextOptional<A>, TextOptional<A>, TextOptional<A>, TextOptional<A>, TextOptional<A>,
                                TextOptional<A>, TextOptional<A>, TextOptional<A>> {
    using variant::variant;
};

// Built once, on the first call, from the type tag and the pool table; later calls return the same
// object.
const record::EnumDesc& describe(record::Tag<PoolForm>) {
    static const auto desc = describe_form<PoolForm>("FieldUniswapV3", kPoolMetrics);
    return desc;
}
const record::EnumDesc& describe(record::Tag<ActorForm>) {
    static const auto desc = describe_form<ActorForm>("FieldActorUniswapV3", kActorMetrics);
    return desc;
}

}  // namespace
}  // namespace forms

record::Status record_read(record::Reader& r, FieldUniswapV3& out) {
    forms::PoolForm form;
    OMBRELIX_TRY(record::Codec<forms::PoolForm>::read(r, form));
    // The alternative index becomes Kind, which relies on form, table and enum sharing one order.
    auto [index, params] = forms::from_form(form);
    out = FieldUniswapV3{static_cast<FieldUniswapV3::Kind>(index), std::move(params)};
    return {};
}

void record_write(record::Writer& w, const FieldUniswapV3& value) {
    record::Codec<forms::PoolForm>::write(w, forms::to_form<forms::PoolForm>(value.index(), value.params));
}

record::Status record_read(record::Reader& r, FieldActorUniswapV3& out) {
    forms::ActorForm form;
    OMBRELIX_TRY(record::Codec<forms::ActorForm>::read(r, form));
    auto [index, params] = forms::from_form(form);
    out = FieldActorUniswapV3{static_cast<FieldActorUniswapV3::Kind>(index), std::move(params)};
    return {};
}

void record_write(record::Writer& w, const FieldActorUniswapV3& value) {
    record::Codec<forms::ActorForm>::write(w, forms::to_form<forms::ActorForm>(value.index(), value.params));
}

// Every field of a family shares the one file-local table.
const TokenAndTextMetrics& FieldUniswapV3::metrics() noexcept { return kPoolMetrics; }
const TokenAndTextMetrics& FieldActorUniswapV3::metrics() noexcept { return kActorMetrics; }

Result<FieldUniswapV3, Error> FieldUniswapV3::parse_metric(std::string_view metric,
                                                           const core::ComposedIdentifier& name,
                                                           const Whitelist& whitelist) {
    return parse_token_and_text<FieldUniswapV3>(metric, name, whitelist);
}

Result<FieldActorUniswapV3, Error> FieldActorUniswapV3::parse_metric(std::string_view metric,
                                                                     const core::ComposedIdentifier& name,
                                                                     const Whitelist& whitelist) {
    return parse_token_and_text<FieldActorUniswapV3>(metric, name, whitelist);
}

}  // namespace ombrelix::fields
