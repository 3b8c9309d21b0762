#pragma once
// An actor: a name, a wallet in the address book, the metrics it wants to see, and a queue of requests that
// the user's code fills through the actor's handle. As a transaction generator an actor hands out its
// queue at every block; as an observable consumer it asks for its metrics. Actors reach a simulator inside
// a CoreObservables (core_observables.hpp); the type tag "Actor" stands for a lone actor. Its saved form is in
// actor_form.hpp.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "ombrelix/core/eth_addr.hpp"
#include "ombrelix/core/identifier.hpp"
#include "ombrelix/simulator/observable.hpp"
#include "ombrelix/simulator/tx_generator.hpp"

namespace ombrelix::simulator {

// The requests submitted for an actor and not yet handed to the simulator. Shared by the actor, its handle
// and every copy of the actor; the lock is held only to append or to take the whole list.
class PendingRequests {
public:
    void push(TxRequest request);
    // All of `requests`, in order, under one lock.
    void push_all(std::vector<TxRequest> requests);
    std::vector<TxRequest> drain();
    // A copy of the requests, in order, leaving them queued.
    std::vector<TxRequest> snapshot() const;
    // Without the lock: a fork looks at every actor's queue, and most of them never hold a request.
    std::size_t size() const noexcept { return size_.load(std::memory_order_acquire); }

private:
    mutable std::mutex mutex_;
    std::vector<TxRequest> requests_;
    std::atomic<std::size_t> size_ = 0;  // requests_.size(), set under the lock
};

// The metrics an actor requires: none, the names given by its builder, or the fields read from them.
struct ActorMetrics {
    struct Empty {};
    struct Uninitialized {
        std::shared_ptr<const std::vector<std::string>> names;
    };
    struct Initialized {
        std::vector<fields::SimulationField> fields;
    };
    std::variant<Empty, Uninitialized, Initialized> state;

    // Empty, Uninitialized(MetricsInitializer(..)) or Initialized([..]).
    std::string debug_text() const;
};

// What user code holds to submit requests for an actor.
struct ActorHandle {
    core::Identifier name;
    PendingQueue queue;

    void submit(TxRequest request) const { queue->push(std::move(request)); }
};

class Actor final : public TxGenerator, public ObservableConsumer {
public:
    // Metrics Uninitialized with `metric_names`, or Empty when there are none; a new empty queue.
    Actor(core::Identifier name, core::EthAddr wallet, std::vector<std::string> metric_names = {});
    // An actor as it was saved.
    Actor(core::Identifier name, core::EthAddr wallet, ActorMetrics metrics, PendingQueue pending_txs)
        : name_(std::move(name)), wallet_(wallet), metrics_(std::move(metrics)), pending_txs_(std::move(pending_txs)) {}

    const core::Identifier& name() const noexcept { return name_; }
    const core::EthAddr& wallet() const noexcept { return wallet_; }
    const ActorMetrics& metrics() const noexcept { return metrics_; }
    const PendingQueue& pending_txs() const noexcept { return pending_txs_; }
    ActorHandle handle() const { return {name_, pending_txs_}; }

    // The copy shares the queue.
    std::unique_ptr<TxGenerator> clone() const override { return std::make_unique<Actor>(*this); }
    void add_queues_with_requests(std::vector<PendingQueue>& queues) const override {
        if (pending_txs_->size() != 0) queues.push_back(pending_txs_);
    }
    const ObservableConsumer* as_observable_consumer() const override { return this; }
    ObservableConsumer* as_observable_consumer() override { return this; }
    // Actor { name: .., wallet: .., metrics: .., pending_txs: .. }.
    std::string debug_text() const override;
    // The saved form (actor_form.hpp).
    void write_record(record::Writer& w) const override;
    std::string_view type_tag() const override { return kTypeTag; }
    GeneratorId id() const override { return GeneratorId(name_.text()); }
    // The whole queue in submission order; next asked at the following block.
    Result<WithNextBlock<std::vector<TxRequest>>, SimulatorError> next(const SimulationClock& clock,
                                                                       SharedState& shared,
                                                                       std::span<const TxRequest> pending,
                                                                       const Metrics& metrics) override;

    // Reads the required names against the registry ("Failed to parse metric '<name>': <error>"; the
    // metrics stay Empty then).
    Result<void, Error> initialize(const fields::SimulatorRegistry& registry,
                                   const record::UtcDateTime& start_time) override;
    Result<WithNextBlock<FieldSet>, Error> required_observables(const fields::SimulatorRegistry& registry,
                                                                const SimulationClock& clock) override;

    // Adds the required fields to `set`; true when there are any.
    bool add_required_fields(FieldSet& set) const;

    static constexpr std::string_view kTypeTag = "Actor";

private:
    core::Identifier name_;
    core::EthAddr wallet_;
    ActorMetrics metrics_;
    PendingQueue pending_txs_;
};

// The block after `block`, the last block staying the last.
inline std::uint64_t block_after(std::uint64_t block) { return block == UINT64_MAX ? block : block + 1; }

}  // namespace ombrelix::simulator
