#pragma once
// The native pool as a source of observables: what it registers with the field-parser registry, and the
// values it gives of the metrics asked of it, which the pool metrics compute (observe_uniswap_v3).
#include <cstdint>
#include <optional>
#include <span>
#include <variant>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/fields/actor_uniswap_v3_field.hpp"
#include "ombrelix/fields/observable_registration.hpp"
#include "ombrelix/fields/simulation_field.hpp"
#include "ombrelix/fields/uniswap_v3_field.hpp"
#include "ombrelix/protocols/uniswap_v3/uniswap_v3.hpp"
#include "ombrelix/simulator/observable.hpp"
#include "ombrelix/simulator/shared_state.hpp"
#include "ombrelix/simulator/simulation_time.hpp"

namespace ombrelix::protocols {

// common_tokens: token0's and token1's symbols (both, even when equal); agent_ids: none; one protocol entry
// named after the pool's id, whose UniswapV3Parser and ActorUniswapV3Parser each hold a whitelist of the
// two tokens (token0 first, a repeated symbol once).
fields::ObservableRegistration pool_registration(const UniswapV3& pool);

// A metric asked of the pool that is one of its own: the metric, and its field as the pool's field type
// of its kind (a pool field for a ProtocolField, an actor's field on the pool for an ActorProtocolField).
struct PoolMetric {
    const fields::SimulationField* metric = nullptr;
    std::variant<const fields::FieldUniswapV3*, const fields::FieldActorUniswapV3*> field;
};

// The pool's observables at `block`: the values of `metrics`, or of every metric the pool publishes when
// none are given, with every value computed on the way (a numeraire value brings its two token values, an
// actor-wide sum the values of the actor's labelled positions). Values without a decimal (NaN, infinite,
// 1e29 or more) are absent. A requested actor field whose label names no position of the actor is
// skipped; any other failure fails the observation.
// The values come into `answer` in the order they were computed: an entry of an earlier answer that names
// the same field at the same place keeps its field (only its value changes); on failure `answer` is left as
// it was.
Result<void, Error> observe_uniswap_v3(const UniswapV3& pool, const uniswap_v3::UniswapV3State& state,
                                       std::optional<std::span<const PoolMetric>> metrics,
                                       const simulator::SimulationTime& time, std::uint64_t block,
                                       const simulator::SharedStateRef& shared, simulator::ObservedValues& answer);

// The pool's observe: every requested metric must be one of the pool's own, tested in the order given;
// the first that is not (any BaseField among them) fails with "Metric " + its debug text + " is not
// supported by observer" before anything is computed. Then observe_uniswap_v3 with the pool's state, into
// `answer` (observe_pool_into) or into a new answer.
Result<void, Error> observe_pool_into(const UniswapV3& pool,
                                      std::optional<std::span<const fields::SimulationField>> requested,
                                      const simulator::SimulationTime& time, std::uint64_t block,
                                      const simulator::SharedStateRef& shared, simulator::ObservedValues& answer);
Result<simulator::ObservedValues, Error> observe_pool(const UniswapV3& pool,
                                                      std::optional<std::span<const fields::SimulationField>> requested,
                                                      const simulator::SimulationTime& time, std::uint64_t block,
                                                      const simulator::SharedStateRef& shared);

}  // namespace ombrelix::protocols
