#include "ombrelix/fields/uniswap_v3_field.hpp"

#include <array>

#include "ombrelix/fields/actor_uniswap_v3_field.hpp"
#include "ombrelix/fields/token_and_text_form.hpp"
#include "ombrelix/fields/uniswap_v3_parser.hpp"

namespace ombrelix::fields {
namespace {

constexpr auto A = ParameterUse::Absent;
constexpr auto R = ParameterUse::Required;
constexpr auto O = ParameterUse::Optional;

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

constexpr TokenAndTextMetrics kPoolMetrics(kPoolVariants, "tick");
constexpr TokenAndTextMetrics kActorMetrics(kActorVariants, "position");

}  // namespace

namespace forms {
namespace {

struct PoolNames {
    static constexpr std::string_view kText = "tick";
};
struct ActorNames {
    static constexpr std::string_view kText = "position";
};

using P = PoolNames;
struct PoolForm : std::variant<Unit, Unit, Unit, TokenRequired<P>, TokenRequired<P>, TokenOptional<P>, Unit, Unit,
                               TextRequired<P>> {
    using variant::variant;
};

using A = ActorNames;
struct ActorForm : std::variant<TextOptional<A>, TextRequired<A>, TokenRequiredTextOptional<A>, TextOptional<A>,
                                TextOptional<A>, TokenOptionalTextOptional<A>, TokenOptionalTextOptional<A>,
                                TextOptional<A>, TextOptional<A>, TextOptional<A>, TextOptional<A>, TextOptional<A>,
                                TextOptional<A>, TextOptional<A>, TextOptional<A>> {
    using variant::variant;
};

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

const TokenAndTextMetrics& FieldUniswapV3::metrics() noexcept { return kPoolMetrics; }
const TokenAndTextMetrics& FieldActorUniswapV3::metrics() noexcept { return kActorMetrics; }

std::string UniswapV3Parser::debug_text() const {
    return "UniswapV3Parser { whitelist: " + whitelist_.debug_text() + " }";
}

Result<DynField, Error> UniswapV3Parser::parse(std::string_view metric, const core::ComposedIdentifier& name) const {
    const auto index = OMBRELIX_TRY(kPoolMetrics.find(metric));
    auto params = OMBRELIX_TRY(kPoolMetrics.bind(index, name, whitelist_));
    return DynField::make(FieldUniswapV3{static_cast<FieldUniswapV3::Kind>(index), std::move(params)});
}

Result<void, Error> UniswapV3Parser::write_metric_text(const Field& field, std::string& out) const {
    const auto* pool = field.as<FieldUniswapV3>();
    if (pool == nullptr) return err(parser_switched());
    return kPoolMetrics.write(pool->index(), pool->params, whitelist_, out);
}

std::string ActorUniswapV3Parser::debug_text() const {
    return "ActorUniswapV3Parser { whitelist: " + whitelist_.debug_text() + " }";
}

Result<DynField, Error> ActorUniswapV3Parser::parse(std::string_view metric,
                                                    const core::ComposedIdentifier& name) const {
    const auto index = OMBRELIX_TRY(kActorMetrics.find(metric));
    auto params = OMBRELIX_TRY(kActorMetrics.bind(index, name, whitelist_));
    return DynField::make(FieldActorUniswapV3{static_cast<FieldActorUniswapV3::Kind>(index), std::move(params)});
}

Result<void, Error> ActorUniswapV3Parser::write_metric_text(const Field& field, std::string& out) const {
    const auto* actor = field.as<FieldActorUniswapV3>();
    if (actor == nullptr) return err(parser_switched());
    return kActorMetrics.write(actor->index(), actor->params, whitelist_, out);
}

}  // namespace ombrelix::fields
