#include "ombrelix/protocols/uniswap_v3/pool_observables.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "ombrelix/base/overloaded.hpp"
#include "ombrelix/fields/whitelist_field_parser.hpp"
#include "ombrelix/protocols/uniswap_v3/observation_context.hpp"
#include "ombrelix/protocols/uniswap_v3/pool_observation.hpp"
#include "ombrelix/simulator/simulation_clock.hpp"
#include "ombrelix/uniswap_v3/metrics/unknown_position.hpp"
#include "ombrelix/uniswap_v3/pool/pool_state.hpp"

namespace ombrelix::protocols {
namespace {

// The metric as one of the pool's own, or none.
std::optional<PoolMetric> pool_metric(const fields::SimulationField& metric) {
    switch (metric.index()) {
        case 1:
            if (const auto* field = metric.field().as<fields::FieldUniswapV3>()) return PoolMetric{&metric, field};
            return std::nullopt;
        case 2:
            if (const auto* field = metric.field().as<fields::FieldActorUniswapV3>()) return PoolMetric{&metric, field};
            return std::nullopt;
        default: return std::nullopt;  // the pool has no global field
    }
}

ObservableKey key_of(const PoolMetric& metric) {
    return std::visit(Overloaded{[](const fields::FieldUniswapV3* field) { return ObservableKey{*field}; },
                                 [&](const fields::FieldActorUniswapV3* field) {
                                     return ObservableKey{ActorObservable{*field, *metric.metric->actor()}};
                                 }},
                      metric.field);
}

fields::SimulationField simulation_field(const UniswapV3& pool, const ObservableKey& key) {
    return std::visit(Overloaded{[&](const fields::FieldUniswapV3& field) -> fields::SimulationField {
                                     return fields::ProtocolField{fields::DynField::make(field), pool.id};
                                 },
                                 [&](const ActorObservable& a) -> fields::SimulationField {
                                     return fields::ActorProtocolField{fields::DynField::make(a.field), pool.id,
                                                                       a.actor};
                                 }},
                      key.field);
}

// Whether `field` is the pool's field of `key` (what simulation_field makes of it).
bool is_field_of(const fields::SimulationField& field, const UniswapV3& pool, const ObservableKey& key) {
    const auto* protocol = field.protocol();
    if (protocol == nullptr || !(*protocol == pool.id)) return false;
    return std::visit(Overloaded{[&](const fields::FieldUniswapV3& own) {
                                     const auto* held = field.field().as<fields::FieldUniswapV3>();
                                     return field.index() == 1 && held != nullptr && *held == own;
                                 },
                                 [&](const ActorObservable& a) {
                                     const auto* held = field.field().as<fields::FieldActorUniswapV3>();
                                     return field.index() == 2 && held != nullptr && *held == a.field &&
                                            *field.actor() == a.actor;
                                 }},
                      key.field);
}

// The answer's field for `key`: the next requested metric when it names that key (the consumer's own field
// object, which the consumer's later lookups then match at once), else the pool's field. Metrics come in the
// order asked, each after what it was computed from, so following them needs no search.
fields::SimulationField answer_field(const UniswapV3& pool, const ObservableKey& key,
                                     std::optional<std::span<const PoolMetric>> metrics, std::size_t& next) {
    if (metrics && next < metrics->size() && is_field_of(*(*metrics)[next].metric, pool, key)) {
        return *(*metrics)[next++].metric;
    }
    return simulation_field(pool, key);
}

// At most this many metrics are computed one by one, outside the observation's cache (observe_direct).
constexpr std::size_t kDirectMetrics = 8;

// A pool field whose value comes from the pool's state alone, computing no other value on the way.
bool is_direct(const PoolMetric& metric) {
    const auto* const* field = std::get_if<const fields::FieldUniswapV3*>(&metric.field);
    if (field == nullptr) return false;
    using Kind = fields::FieldUniswapV3::Kind;
    switch ((*field)->kind) {
        case Kind::DexSpot:
        case Kind::Liquidity:
        case Kind::TotalVolume:
        case Kind::TotalHoldings:
        case Kind::CurrentTick:
        case Kind::TickLiquidityNet: return true;
        case Kind::TotalFees: return (*field)->token().has_value();
        default: return false;
    }
}

bool all_direct(std::span<const PoolMetric> metrics) {
    return metrics.size() <= kDirectMetrics && std::all_of(metrics.begin(), metrics.end(), is_direct);
}

// Absent where the double has no decimal: NaN, the infinities, magnitudes beyond 2^96 - 1.
std::optional<num::Decimal> decimal_of(double value) {
    const num::Decimal d = num::Decimal::from_f64(value);
    if (d.is_nan()) return std::nullopt;
    return d;
}

// Direct metrics (all_direct) into `answer`, as the cache would give them: each its own only value, in the
// order asked. An answer that holds the same fields keeps them; nothing changes when a value fails.
Result<void, Error> observe_direct(PoolObservation& observation, std::span<const PoolMetric> metrics,
                                   simulator::ObservedValues& answer) {
    std::array<double, kDirectMetrics> values{};
    for (std::size_t i = 0; i < metrics.size(); ++i) {
        values[i] = OMBRELIX_TRY(observation.pool_value(*std::get<const fields::FieldUniswapV3*>(metrics[i].field)));
    }
    bool same = answer.size() == metrics.size();
    for (std::size_t i = 0; same && i < metrics.size(); ++i) same = answer.entry(i).first == *metrics[i].metric;
    if (!same) answer.clear();
    for (std::size_t i = 0; i < metrics.size(); ++i) {
        if (same) {
            answer.value_at(i) = decimal_of(values[i]);
        } else {
            answer.try_emplace(*metrics[i].metric, decimal_of(values[i]));  // a metric asked twice comes once
        }
    }
    return {};
}

}  // namespace

fields::ObservableRegistration pool_registration(const UniswapV3& pool) {
    fields::ObservableRegistration registration;
    registration.common_tokens = {std::string(pool.token.first.text()), std::string(pool.token.second.text())};
    registration.protocol_entries.emplace_back(std::string(pool.id.text()),
                                               std::make_unique<fields::UniswapV3Parser>(pool.token_whitelist()),
                                               std::make_unique<fields::ActorUniswapV3Parser>(pool.token_whitelist()));
    return registration;
}

Result<void, Error> observe_uniswap_v3(const UniswapV3& pool, const uniswap_v3::UniswapV3State& state,
                                       std::optional<std::span<const PoolMetric>> metrics,
                                       const simulator::SimulationTime& time, std::uint64_t block,
                                       const simulator::SharedStateRef& shared, simulator::ObservedValues& answer) {
    const simulator::SimulationClock clock(time, block);
    const bool direct = metrics && all_direct(*metrics);
    // The last answer's size: what an observation of the same request computes again.
    ObservationContext context(clock, block, shared, direct ? 0 : answer.size());
    PoolObservation observation(pool, state.metrics_collector, context);
    if (direct) return observe_direct(observation, *metrics, answer);
    if (metrics) {
        for (const PoolMetric& metric : *metrics) {
            auto value = observation.evaluate(key_of(metric));
            // A label that names none of the actor's positions only drops that field.
            if (!value && !value.error().source<uniswap_v3::UnknownPosition>()) return err(std::move(value).error());
        }
    } else {
        OMBRELIX_TRY(observation.evaluate_all());
    }
    std::size_t position = 0;
    std::size_t next_metric = 0;
    for (const auto& [key, value] : context.cache()) {
        if (position < answer.size() && is_field_of(answer.entry(position).first, pool, key)) {
            answer.value_at(position) = decimal_of(value);
        } else {
            answer.truncate(position);
            answer.try_emplace(answer_field(pool, key, metrics, next_metric), decimal_of(value));
        }
        ++position;
    }
    answer.truncate(position);
    return {};
}

Result<void, Error> observe_pool_into(const UniswapV3& pool,
                                      std::optional<std::span<const fields::SimulationField>> requested,
                                      const simulator::SimulationTime& time, std::uint64_t block,
                                      const simulator::SharedStateRef& shared, simulator::ObservedValues& answer) {
    if (!requested) {
        const auto& state = shared.get_protocol<uniswap_v3::UniswapV3State>(pool.id);
        return observe_uniswap_v3(pool, state, std::nullopt, time, block, shared, answer);
    }
    // A few metrics (a consumer's inputs at every block) sit on the stack.
    std::array<PoolMetric, kDirectMetrics> few;
    std::vector<PoolMetric> many(requested->size() > few.size() ? requested->size() : 0);
    const std::span<PoolMetric> metrics =
        many.empty() ? std::span<PoolMetric>(few).first(requested->size()) : std::span<PoolMetric>(many);
    for (std::size_t i = 0; i < requested->size(); ++i) {
        const fields::SimulationField& metric = (*requested)[i];
        auto own = pool_metric(metric);
        if (!own) return err(Error("Metric " + metric.debug_text() + " is not supported by observer"));
        metrics[i] = *own;
    }
    const auto& state = shared.get_protocol<uniswap_v3::UniswapV3State>(pool.id);
    return observe_uniswap_v3(pool, state, std::span<const PoolMetric>(metrics), time, block, shared, answer);
}

Result<simulator::ObservedValues, Error> observe_pool(const UniswapV3& pool,
                                                      std::optional<std::span<const fields::SimulationField>> requested,
                                                      const simulator::SimulationTime& time, std::uint64_t block,
                                                      const simulator::SharedStateRef& shared) {
    simulator::ObservedValues answer;
    OMBRELIX_TRY(observe_pool_into(pool, requested, time, block, shared, answer));
    return answer;
}

}  // namespace ombrelix::protocols
