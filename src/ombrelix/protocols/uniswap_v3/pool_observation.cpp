/*
 * Computes the pool's observable values from its metrics collector, one ObservableKey at a time,
 * by evaluating each key through the observation context's cache. The constructor fixes the price,
 * scaled square-root price and liquidity scale from the collector's last sqrt price. evaluate
 * dispatches pool fields to pool_value and actor fields to actor_value. Composite values, such as
 * numeraire totals, actor-wide sums and fee totals, evaluate or store their parts under their own
 * keys, so those parts are recorded too. Token1's numeraire price and the last actor's address are
 * looked up at most once and then kept for later calls.
 */
#include "ombrelix/protocols/uniswap_v3/pool_observation.hpp"

#include <cmath>
#include <string>

#include "ombrelix/base/integer_text.hpp"
#include "ombrelix/base/overloaded.hpp"
#include "ombrelix/simulator/simulator_error.hpp"
#include "ombrelix/uniswap_v3/metrics/metrics_numbers.hpp"
#include "ombrelix/uniswap_v3/metrics/pool_token_holdings.hpp"
#include "ombrelix/uniswap_v3/metrics/unknown_position.hpp"

namespace ombrelix::protocols {
namespace {

using uniswap_v3::PositionMetrics;
using uniswap_v3::PositionValue;
using uniswap_v3::TickRange;
using uniswap_v3::uint_to_f64;
using Kind = fields::FieldActorUniswapV3::Kind;

// The signed 24-bit tick range, -8388608 to 8388607.
constexpr std::int32_t kI24Min = -(1 << 23);
constexpr std::int32_t kI24Max = (1 << 23) - 1;

// The tick argument of tick_liquidity_net: a signed 32-bit decimal within the 24-bit range.
Result<std::int32_t, Error> parse_tick(std::string_view text) {
    // Text such as "12a" fails as an invalid index; "8388608" parses as an i32 but is rejected by
    // the range check below.
    auto tick = parse_integer_text<std::int32_t>(text);
    if (!tick) return err(Error("Invalid tick index: " + std::string(tick.error())));
    if (*tick < kI24Min || *tick > kI24Max) {
        return err(Error("Tick out of I24 range: output of range integer conversion attempted"));
    }
    return *tick;
}

// The actor field's value of one position, or none for the fields that are no position value.
std::optional<PositionValue> position_value_of(Kind kind, int token) {
    // Any token index other than 0 selects token1's amount; actor_value has already rejected
    // indices outside 0 and 1 for TokenAmount.
    switch (kind) {
        case Kind::ActiveLiquidity: return PositionValue::ActiveLiquidity;
        case Kind::TokenAmount: return token == 0 ? PositionValue::Token0Amount : PositionValue::Token1Amount;
        case Kind::NetPosition: return PositionValue::NetPosition;
        case Kind::AbsImpermanentLoss: return PositionValue::AbsImpermanentLoss;
        case Kind::PercImpermanentLoss: return PositionValue::PercImpermanentLoss;
        case Kind::StaticPtfValue: return PositionValue::StaticPtfValue;
        case Kind::PermanentLoss: return PositionValue::PermanentLoss;
        case Kind::LossVersusRebalancing: return PositionValue::LossVersusRebalancing;
        default: return std::nullopt;
    }
}

// Builds the actor field key that actor_value and the cache use for a kind, an optional position
// label and an optional token.
fields::FieldActorUniswapV3 actor_field(Kind kind, std::optional<core::SharedStr> position,
                                        std::optional<fields::WhitelistIndex> token = std::nullopt) {
    return {kind, {token, std::move(position)}};
}

}  // namespace

PoolObservation::PoolObservation(const UniswapV3& pool, const uniswap_v3::UniswapV3MetricsCollector& collector,
                                 ObservationContext& context)
    : pool_(pool),
      collector_(collector),
      context_(context),
      price_(uniswap_v3::price_of(collector.last_sqrt_price_x96, collector.token_decimals)),
      sqrt_price_(uniswap_v3::scaled_sqrt_price(collector.last_sqrt_price_x96, collector.token_decimals)),
      liquidity_scale_(uniswap_v3::liquidity_scale(collector.token_decimals)) {}

// The key is moved into the cache call, but the lambda reads `key.field` from the same object,
// which is still intact until the cache takes it.
Result<double, Error> PoolObservation::evaluate(ObservableKey key) {
    // The computation reads `key`, which the cache takes only after it.
    return context_.cached(std::move(key), [&]() -> Result<double, Error> {
        return std::visit(Overloaded{[&](const Field& field) { return pool_value(field); },
                                     [&](const ActorObservable& a) { return actor_value(a.field, a.actor); }},
                          key.field);
    });
}

// Evaluates every published metric in a fixed order, and that order becomes the order of the
// cached values. For each registered actor: per label its liquidity and bounds, then actor-wide
// bounds, range and liquidity, both token amounts, losses, values and fees. Then come the pool
// fields, then one TickLiquidityNet per tick in the collector's map.
Result<void, Error> PoolObservation::evaluate_all() {
    for (const core::Identifier& actor : context_.shared.registry.actors()) {
        // An actor without an address fails the whole observation.
        const core::EthAddr owner = OMBRELIX_TRY(address_of(actor));
        if (const auto labels = collector_.labeled_positions.find(owner);
            labels != collector_.labeled_positions.end()) {
            for (const auto& [label, range] : labels->second) {
                for (Kind kind : {Kind::Liquidity, Kind::LowerBoundPrice, Kind::UpperBoundPrice}) {
                    OMBRELIX_TRY(evaluate_actor(actor_field(kind, label), actor));
                }
            }
        }
        for (Kind kind : {Kind::LowerBoundPrice, Kind::UpperBoundPrice, Kind::InRange, Kind::ActiveLiquidity}) {
            OMBRELIX_TRY(evaluate_actor(actor_field(kind, std::nullopt), actor));
        }
        // An actor-wide TokenAmount must name a token, or token_index rejects it, so both indices
        // are requested here.
        for (std::uint64_t token : {0, 1}) {
            OMBRELIX_TRY(
                evaluate_actor(actor_field(Kind::TokenAmount, std::nullopt, fields::WhitelistIndex{token}), actor));
        }
        for (Kind kind : {Kind::NetPosition, Kind::AbsImpermanentLoss, Kind::PercImpermanentLoss, Kind::StaticPtfValue,
                          Kind::PermanentLoss, Kind::LossVersusRebalancing, Kind::TotalFees}) {
            OMBRELIX_TRY(evaluate_actor(actor_field(kind, std::nullopt), actor));
        }
    }
    for (Field::Kind kind : {Field::Kind::DexSpot, Field::Kind::Liquidity, Field::Kind::TotalVolumeNumeraire,
                             Field::Kind::TotalValueLocked, Field::Kind::TotalFees, Field::Kind::CurrentTick}) {
        OMBRELIX_TRY(evaluate_pool(kind));
    }
    for (const auto& [tick, net] : collector_.ticks_liquidity_net) {
        OMBRELIX_TRY(evaluate(ObservableKey{
            Field{Field::Kind::TickLiquidityNet, {std::nullopt, core::SharedStr(std::to_string(tick))}}}));
    }
    return {};
}

Result<double, Error> PoolObservation::evaluate_pool(Field::Kind kind, std::optional<fields::WhitelistIndex> token) {
    return evaluate(ObservableKey{Field{kind, {token, std::nullopt}}});
}

Result<double, Error> PoolObservation::evaluate_actor(ActorField field, const core::Identifier& actor) {
    return evaluate(ObservableKey{ActorObservable{std::move(field), actor}});
}

// Only whitelist positions 0 and 1 are valid. An absent token or any other position fails with a
// message that names both token symbols.
Result<int, Error> PoolObservation::token_index(const std::optional<fields::WhitelistIndex>& token) const {
    if (token && token->position < 2) return static_cast<int>(token->position);
    return err(Error("Token must be one of (" + std::string(collector_.tokens.first.view()) + "," +
                     std::string(collector_.tokens.second.view()) + ")"));
}

// Keeps a one-entry memo of the last actor resolved, since evaluate_all and nested actor fields
// ask for the same actor many times in a row.
Result<core::EthAddr, Error> PoolObservation::address_of(const core::Identifier& actor) const {
    if (last_address_ && last_address_->first == actor) return last_address_->second;
    if (auto address = context_.shared.address_book.address_of(actor)) {
        last_address_.emplace(actor, *address);
        return *address;
    }
    return err(
        simulator::SimulatorError(simulator::SimulatorError::UnknownActor{core::SharedStr(std::string(actor.text()))})
            .into_error());
}

// Token1's spot price in the numeraire is asked of the context on first use only, so a value that
// never needs it never queries the oracle.
Result<double, Error> PoolObservation::numeraire() {
    if (!numeraire_) numeraire_ = OMBRELIX_TRY(context_.spot_price(pool_.token.second));
    return *numeraire_;
}

Result<double, Error> PoolObservation::pool_value(const Field& field) {
    const auto& c = collector_;
    // Evaluates the token0 and token1 values under their own keys, so the component values are
    // cached and published alongside the numeraire total.
    const auto in_numeraire = [&](Field::Kind kind) -> Result<double, Error> {
        const double amount0 = OMBRELIX_TRY(evaluate_pool(kind, fields::WhitelistIndex{0}));
        const double amount1 = OMBRELIX_TRY(evaluate_pool(kind, fields::WhitelistIndex{1}));
        return context_.value_in_numeraire(amount0, amount1, pool_.token.first, pool_.token.second);
    };
    switch (field.kind) {
        case Field::Kind::DexSpot: return price_;
        case Field::Kind::Liquidity: return uint_to_f64(c.last_liquidity) * liquidity_scale_;
        case Field::Kind::TotalVolumeNumeraire: return in_numeraire(Field::Kind::TotalVolume);
        case Field::Kind::TotalVolume: {
            const int k = OMBRELIX_TRY(token_index(field.token()));
            return k == 0 ? c.total_volume.first : c.total_volume.second;
        }
        case Field::Kind::TotalHoldings: {
            const int k = OMBRELIX_TRY(token_index(field.token()));
            // Holdings are recomputed from the tick liquidity map on every call. A pool-wide
            // TotalValueLocked reaches this branch only through in_numeraire, once per token.
            const auto held =
                uniswap_v3::pool_token_holdings(c.last_sqrt_price_x96, c.ticks_liquidity_net, c.token_decimals);
            return k == 0 ? held.first : held.second;
        }
        case Field::Kind::TotalFees: {
            // With no token, the fee total is the numeraire value of both tokens' fees rather than
            // an error.
            if (!field.token()) return in_numeraire(Field::Kind::TotalFees);
            const int k = OMBRELIX_TRY(token_index(field.token()));
            return k == 0 ? c.total_fee.first : c.total_fee.second;
        }
        case Field::Kind::TotalValueLocked: return in_numeraire(Field::Kind::TotalHoldings);
        case Field::Kind::CurrentTick: return static_cast<double>(c.last_tick);
        case Field::Kind::TickLiquidityNet: {
            // An absent tick argument is parsed as empty text. A valid tick with no entry in the
            // map yields 0.0, not an error.
            const std::int32_t tick = OMBRELIX_TRY(parse_tick(field.tick() ? field.tick()->view() : ""));
            const auto entry = c.ticks_liquidity_net.find(tick);
            return entry == c.ticks_liquidity_net.end() ? 0.0 : uniswap_v3::int_to_f64(entry->second);
        }
    }
    // Reached only for a kind outside the cases listed above.
    return 0.0;
}

// Resolves owner and label to the position's range and metrics. A missing owner, label or tracked
// position fails with UnknownPosition, which observe_uniswap_v3 treats as dropping just that
// field.
Result<std::pair<TickRange, const PositionMetrics*>, Error> PoolObservation::labelled(
    const core::EthAddr& owner, const core::SharedStr& label) const {
    if (const auto labels = collector_.labeled_positions.find(owner); labels != collector_.labeled_positions.end()) {
        if (const auto range = labels->second.find(label); range != labels->second.end()) {
            if (const PositionMetrics* m = collector_.find(owner, range->second)) return std::pair(range->second, m);
        }
    }
    return err(uniswap_v3::UnknownPosition{label}.into_error());
}

Result<double, Error> PoolObservation::position_value(PositionValue value, const TickRange& range,
                                                      const PositionMetrics& m) {
    // The numeraire price is fetched only for values that need it; other values get 0.0 in its
    // place.
    const double n = uniswap_v3::needs_numeraire(value) ? OMBRELIX_TRY(numeraire()) : 0.0;
    const uniswap_v3::ValuationInputs in{
        price_,         sqrt_price_,   liquidity_scale_, n, collector_.last_tick, collector_.lvr, *collector_.lvr_run,
        context_.clock, context_.block};
    return uniswap_v3::position_value(value, range, m, in);
}

Result<double, Error> PoolObservation::actor_value(const ActorField& field, const core::Identifier& actor) {
    const core::EthAddr owner = OMBRELIX_TRY(address_of(actor));
    const auto& label = field.position();
    // TokenAmount always needs a valid token. Fee kinds check a token only when one is given,
    // since without a token they total both tokens in the numeraire.
    if (field.kind == Kind::TokenAmount || field.kind == Kind::FeesCollected || field.kind == Kind::FeesNotCollected) {
        if (field.token() || field.kind == Kind::TokenAmount) OMBRELIX_TRY(token_index(field.token()));
    }
    // An absent token defaults to index 0; this only matters for the TokenAmount mapping, which
    // has already been checked.
    const int token = field.token() ? static_cast<int>(field.token()->position) : 0;
    if (const auto value = position_value_of(field.kind, token)) {
        // Without a label, the value is the sum over all of the owner's positions.
        if (!label) return position_sum(field, actor, owner, *value);
        const auto [range, m] = OMBRELIX_TRY(labelled(owner, *label));
        return position_value(*value, range, *m);
    }
    switch (field.kind) {
        case Kind::Liquidity: {
            if (!label) return err(Error("The liquidity of a position needs its label"));
            const auto [range, m] = OMBRELIX_TRY(labelled(owner, *label));
            return uint_to_f64(m->liquidity) * liquidity_scale_;
        }
        case Kind::FeesCollected:
        case Kind::FeesNotCollected: return fees(field, actor, owner);
        case Kind::TotalFees: {
            // Both parts go through the cache under the same label and no token, so each is
            // published and the total is their numeraire sum.
            const double collected = OMBRELIX_TRY(evaluate_actor(actor_field(Kind::FeesCollected, label), actor));
            const double owed = OMBRELIX_TRY(evaluate_actor(actor_field(Kind::FeesNotCollected, label), actor));
            return collected + owed;
        }
        case Kind::LowerBoundPrice: return bound(field, owner, true);
        case Kind::UpperBoundPrice: return bound(field, owner, false);
        case Kind::InRange: {
            const double lower = OMBRELIX_TRY(bound(field, owner, true));
            const double upper = OMBRELIX_TRY(bound(field, owner, false));
            // Inclusive on both ends. If either bound is NaN (no position with liquidity), the
            // comparisons are false and the result is 0.0.
            return lower <= price_ && upper >= price_ ? 1.0 : 0.0;
        }
        default: return 0.0;
    }
}

Result<double, Error> PoolObservation::position_sum(const ActorField& field, const core::Identifier& actor,
                                                    const core::EthAddr& owner, PositionValue value) {
    // Starting from -0.0 keeps the sum exactly equal to the lone value for one position, and
    // yields -0.0 for an owner with no tracked positions.
    double sum = -0.0;
    const auto owned = collector_.positions.find(owner);
    if (owned == collector_.positions.end()) return sum;
    for (const auto& [range, m] : owned->second) {
        // Labelled positions are evaluated under their own labelled key, so each one's value is
        // cached and reused. Unlabelled positions have no key of their own and are computed
        // directly.
        if (m.label) {
            sum += OMBRELIX_TRY(
                context_.cached(ObservableKey{ActorObservable{actor_field(field.kind, m.label, field.token()), actor}},
                                [&, &range = range, &m = m] { return position_value(value, range, m); }));
        } else {
            sum += OMBRELIX_TRY(position_value(value, range, m));
        }
    }
    return sum;
}

Result<double, Error> PoolObservation::fees(const ActorField& field, const core::Identifier& actor,
                                            const core::EthAddr& owner) {
    // With a token given, the result is just that token's amount; it is not converted to the
    // numeraire.
    if (field.token()) return fees_of_token(field, actor, owner, OMBRELIX_TRY(token_index(field.token())));
    double per_token[2];
    for (int k : {0, 1}) {
        const ObservableKey key{ActorObservable{
            actor_field(field.kind, field.position(), fields::WhitelistIndex{std::uint64_t(k)}), actor}};
        // Each token's fees are cached under a token-specific key, then combined with the two
        // token symbols into a single numeraire value.
        per_token[k] = OMBRELIX_TRY(context_.cached(key, [&] { return fees_of_token(field, actor, owner, k); }));
    }
    return context_.value_in_numeraire(per_token[0], per_token[1], pool_.token.first, pool_.token.second);
}

Result<double, Error> PoolObservation::fees_of_token(const ActorField& field, const core::Identifier& actor,
                                                     const core::EthAddr& owner, int token) {
    const bool collected = field.kind == Kind::FeesCollected;
    const auto amount = [&](const PositionMetrics& m, int k) {
        const core::Pair<num::U128>& fees = collected ? m.fees_collected : m.fees_owed;
        return k == 0 ? fees.first : fees.second;
    };
    // Converts raw units to whole tokens: for example, 1500000 raw with 6 decimals gives 1.5.
    const auto whole = [&](const num::U128& raw, int k) {
        const std::uint8_t decimals = k == 0 ? collector_.token_decimals.first : collector_.token_decimals.second;
        return uint_to_f64(raw) * std::pow(10.0, -int(decimals));
    };
    if (const auto& label = field.position()) {
        const auto [range, m] = OMBRELIX_TRY(labelled(owner, *label));
        return whole(amount(*m, token), token);
    }
    // Raw amounts are summed in U128 and converted once at the end, rather than converting and
    // rounding each position's amount.
    num::U128 sum;
    if (const auto owned = collector_.positions.find(owner); owned != collector_.positions.end()) {
        for (const auto& [range, m] : owned->second) {
            sum = sum + amount(m, token);
            if (!m.label) continue;
            // Stores both tokens' amounts for each labelled position under its per-label key as a
            // side effect, so later labelled lookups find them already cached.
            for (int k : {0, 1}) {
                context_.store(ObservableKey{ActorObservable{
                                   actor_field(field.kind, m.label, fields::WhitelistIndex{std::uint64_t(k)}), actor}},
                               whole(amount(m, k), k));
            }
        }
    }
    return whole(sum, token);
}

Result<double, Error> PoolObservation::bound(const ActorField& field, const core::EthAddr& owner, bool lower) const {
    // A position with zero liquidity has no bound (NaN), so it is left out of the aggregate below.
    const auto bound_of = [&](const PositionMetrics& m) {
        if (m.liquidity.is_zero()) return std::nan("");
        return lower ? m.price_range.first : m.price_range.second;
    };
    if (const auto& label = field.position()) {
        const auto [range, m] = OMBRELIX_TRY(labelled(owner, *label));
        return bound_of(*m);
    }
    // Actor-wide bounds take the lowest lower bound or the highest upper bound among positions
    // with liquidity. For example, ranges [1, 2] and [1.5, 3] give 1 and 3; with no such positions
    // the result stays NaN.
    double running = std::nan("");
    if (const auto owned = collector_.positions.find(owner); owned != collector_.positions.end()) {
        for (const auto& [range, m] : owned->second) {
            const double v = bound_of(m);
            if (std::isnan(v)) continue;
            if (std::isnan(running) || (lower ? v < running : v > running)) running = v;
        }
    }
    return running;
}

}  // namespace ombrelix::protocols
