#pragma once
// A transaction generator: asked once per worked block for its requests, in the order of the generators'
// ids. Held behind this interface by the simulator; Python generators, the core generator of the actors,
// the historical replayer and the arbitrager implement it.
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ombrelix/base/result.hpp"
#include "ombrelix/core/clone_ptr.hpp"
#include "ombrelix/core/shared_str.hpp"
#include "ombrelix/record/writer.hpp"
#include "ombrelix/simulator/metrics.hpp"
#include "ombrelix/simulator/next_block.hpp"
#include "ombrelix/simulator/simulation_clock.hpp"
#include "ombrelix/simulator/simulator_error.hpp"
#include "ombrelix/simulator/tx_request.hpp"

namespace ombrelix::simulator {

class Observable;
class ObservableConsumer;
class PendingRequests;
class SharedState;

// The queue of an actor's requests, which its handle fills and its copies share (actor.hpp).
using PendingQueue = std::shared_ptr<PendingRequests>;

using GeneratorId = core::SharedStr;

class TxGenerator {
public:
    virtual ~TxGenerator() = default;

    virtual std::unique_ptr<TxGenerator> clone() const = 0;
    // The generator in its optional roles, when it has them.
    virtual const Observable* as_observable() const { return nullptr; }
    virtual Observable* as_observable() { return nullptr; }
    virtual const ObservableConsumer* as_observable_consumer() const { return nullptr; }
    virtual ObservableConsumer* as_observable_consumer() { return nullptr; }
    virtual std::string debug_text() const = 0;
    // The generator's own form (what the tagged form holds under the tag).
    virtual void write_record(record::Writer& w) const = 0;
    virtual std::string_view type_tag() const = 0;

    // Adds each queue that the generator shares with its copies (an actor's, which user code fills through its
    // handle) while requests wait in it: a copy of a simulator hands them to whichever simulator asks first. None
    // for a generator without such a queue.
    virtual void add_queues_with_requests(std::vector<PendingQueue>&) const {}

    // The source of the requests the generator makes, by design, for accounts without a wallet (a back-test's
    // replay of other traders' recorded calls, the arbitrageur's swaps): the step does not note them as requests
    // no wallet paid for. None for a generator without such a source.
    virtual std::optional<core::SharedStr> walletless_source() const { return std::nullopt; }

    // Generators are asked in ascending byte order of their ids.
    virtual GeneratorId id() const = 0;
    // The requests for the clock's block and the next block to be asked at. `pending` is what the mem pool
    // holds (empty when the step asks).
    virtual Result<WithNextBlock<std::vector<TxRequest>>, SimulatorError> next(const SimulationClock& clock,
                                                                               SharedState& shared,
                                                                               std::span<const TxRequest> pending,
                                                                               const Metrics& metrics) = 0;
};

// A simulator's generators in their order; a copy holds each one's own clone.
using TxGenerators = std::vector<core::ClonePtr<TxGenerator>>;

}  // namespace ombrelix::simulator
