#include "ombrelix/protocols/uniswap_v3/pool_observables.hpp"

#include <memory>
#include <string>
#include <vector>

#include "ombrelix/fields/uniswap_v3_parser.hpp"
#include "ombrelix/simulator/uniswap_v3_state_member.hpp"

namespace ombrelix::protocols {
namespace {

// The metric as one of the pool's own, or none.
std::optional<PoolMetric> pool_metric(const fields::SimulationField& metric) {
    switch (metric.index()) {
        case 1:
            if (const auto* field = metric.field().as<fields::FieldUniswapV3>()) return PoolMetric{metric, field};
            return std::nullopt;
        case 2:
            if (const auto* field = metric.field().as<fields::FieldActorUniswapV3>()) return PoolMetric{metric, field};
            return std::nullopt;
        default: return std::nullopt;  // the pool has no global field
    }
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

Result<simulator::ObservedValues, Error> observe_uniswap_v3(const UniswapV3&, const uniswap_v3::UniswapV3State&,
                                                            std::optional<std::span<const PoolMetric>>,
                                                            const simulator::SimulationTime&, std::uint64_t,
                                                            const simulator::SharedStateRef&) {
    return simulator::ObservedValues{};
}

Result<simulator::ObservedValues, Error> observe_pool(const UniswapV3& pool,
                                                      std::optional<std::span<const fields::SimulationField>> requested,
                                                      const simulator::SimulationTime& time, std::uint64_t block,
                                                      const simulator::SharedStateRef& shared) {
    if (!requested) {
        const auto& state = shared.get_protocol<uniswap_v3::UniswapV3State>(pool.id);
        return observe_uniswap_v3(pool, state, std::nullopt, time, block, shared);
    }
    std::vector<PoolMetric> metrics;
    metrics.reserve(requested->size());
    for (const fields::SimulationField& metric : *requested) {
        auto own = pool_metric(metric);
        if (!own) return err(Error("Metric " + metric.debug_text() + " is not supported by observer"));
        metrics.push_back(*own);
    }
    const auto& state = shared.get_protocol<uniswap_v3::UniswapV3State>(pool.id);
    return observe_uniswap_v3(pool, state, std::span<const PoolMetric>(metrics), time, block, shared);
}

}  // namespace ombrelix::protocols
