#pragma once
// The values of a pool's fields and of its actors' fields at one observation, read from the pool's metrics
// collector, each computed once through the observation's cache.
#include <optional>
#include <utility>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/core/eth_addr.hpp"
#include "ombrelix/core/identifier.hpp"
#include "ombrelix/protocols/uniswap_v3/observation_context.hpp"
#include "ombrelix/protocols/uniswap_v3/uniswap_v3.hpp"
#include "ombrelix/uniswap_v3/metrics/position_valuation.hpp"
#include "ombrelix/uniswap_v3/metrics/uniswap_v3_metrics_collector.hpp"

namespace ombrelix::protocols {

class PoolObservation {
public:
    PoolObservation(const UniswapV3& pool, const uniswap_v3::UniswapV3MetricsCollector& collector,
                    ObservationContext& context);

    // The key's value, from the cache or computed (and then cached).
    Result<double, Error> evaluate(ObservableKey key);
    // Every field the pool publishes: each actor's (in the registry's order), then the pool's, then the net
    // liquidity of every tick. The first error ends it.
    Result<void, Error> evaluate_all();

    using Field = fields::FieldUniswapV3;
    // The pool field's value computed now, outside the cache (the values it is computed from go through it).
    Result<double, Error> pool_value(const Field& field);

private:
    using ActorField = fields::FieldActorUniswapV3;

    Result<double, Error> actor_value(const ActorField& field, const core::Identifier& actor);
    Result<double, Error> evaluate_pool(Field::Kind kind, std::optional<fields::WhitelistIndex> token = std::nullopt);
    Result<double, Error> evaluate_actor(ActorField field, const core::Identifier& actor);

    // 0 for token0, 1 for token1, else "Token must be one of (token0,token1)".
    Result<int, Error> token_index(const std::optional<fields::WhitelistIndex>& token) const;
    Result<core::EthAddr, Error> address_of(const core::Identifier& actor) const;
    Result<double, Error> numeraire();
    // The labelled position of the owner, or UnknownPosition.
    Result<std::pair<uniswap_v3::TickRange, const uniswap_v3::PositionMetrics*>, Error> labelled(
        const core::EthAddr& owner, const core::SharedStr& label) const;
    Result<double, Error> position_value(uniswap_v3::PositionValue value, const uniswap_v3::TickRange& range,
                                         const uniswap_v3::PositionMetrics& m);

    Result<double, Error> position_sum(const ActorField& field, const core::Identifier& actor,
                                       const core::EthAddr& owner, uniswap_v3::PositionValue value);
    Result<double, Error> fees(const ActorField& field, const core::Identifier& actor, const core::EthAddr& owner);
    Result<double, Error> fees_of_token(const ActorField& field, const core::Identifier& actor,
                                        const core::EthAddr& owner, int token);
    Result<double, Error> bound(const ActorField& field, const core::EthAddr& owner, bool lower) const;

    const UniswapV3& pool_;
    const uniswap_v3::UniswapV3MetricsCollector& collector_;
    ObservationContext& context_;
    double price_;
    double sqrt_price_;
    double liquidity_scale_;
    std::optional<double> numeraire_;
    // The last actor whose address was looked up, and that address: an actor's fields come one after another.
    mutable std::optional<std::pair<core::Identifier, core::EthAddr>> last_address_;
};

}  // namespace ombrelix::protocols
