#pragma once
// The simulator's own generator of the actors' requests and its own source of observables: it holds
// actors, hands out their queued requests at every block, resolves and reports the metrics they require,
// and values the fields of the pseudo-protocols "all" and "common" (wallet holdings, net positions, market
// spots), declaring that every actor's total fees and total holding on "all" are sums.
#include <memory>
#include <string>
#include <vector>

#include "ombrelix/record/record_desc.hpp"
#include "ombrelix/simulator/actor_form.hpp"

namespace ombrelix::simulator {

class CoreObservables final : public TxGenerator, public Observable, public ObservableConsumer {
public:
    CoreObservables() = default;
    explicit CoreObservables(std::vector<Actor> actors) : actors_(std::move(actors)) {}

    const std::vector<Actor>& actors() const noexcept { return actors_; }

    // Copies share their actors' queues.
    std::unique_ptr<TxGenerator> clone() const override { return std::make_unique<CoreObservables>(*this); }
    // Every actor's queue that holds requests.
    void add_queues_with_requests(std::vector<PendingQueue>& queues) const override;
    const Observable* as_observable() const override { return this; }
    Observable* as_observable() override { return this; }
    const ObservableConsumer* as_observable_consumer() const override { return this; }
    ObservableConsumer* as_observable_consumer() override { return this; }
    // CoreObservables { actors: [Actor { .. }, ..] }.
    std::string debug_text() const override;
    // {"actors": [actor, ..]}, each actor in its saved form (actor_form.hpp).
    void write_record(record::Writer& w) const override;
    std::string_view type_tag() const override { return kTypeTag; }
    // "__core__" for every instance.
    GeneratorId id() const override;
    // Every actor's queue, actor after actor; next asked at the following block while there are actors.
    Result<WithNextBlock<std::vector<TxRequest>>, SimulatorError> next(const SimulationClock& clock,
                                                                       SharedState& shared,
                                                                       std::span<const TxRequest> pending,
                                                                       const Metrics& metrics) override;

    // The actors' names.
    Result<std::optional<fields::ObservableRegistration>, Error> registration() const override;
    // protocol_ids all, common, variables; targets *.all.total_fees and *.all.total_holding; the output
    // *.all.net_position -> *.all.total_holding.
    Result<fields::ObservableDescription, Error> describe(const fields::SimulatorRegistry& registry) const override;
    // The requested fields of "all" and "common" (the others are left to their observers), or every such
    // field of every registered actor and of the oracle's tokens.
    Result<ObservedValues, Error> observe(std::optional<std::span<const fields::SimulationField>> requested,
                                          const SimulationTime& time, std::uint64_t block,
                                          const SharedStateRef& shared) const override;
    // Keeps the fields of an earlier answer that come again at the same places.
    Result<void, Error> observe_into(std::optional<std::span<const fields::SimulationField>> requested,
                                     const SimulationTime& time, std::uint64_t block, const SharedStateRef& shared,
                                     ObservedValues& answer) const override;
    // Every core observer describes and answers alike: its answers read the registry's actors, not its own.
    std::string_view interchangeable_kind() const override { return kTypeTag; }

    // The actors in order; the first error ends it.
    Result<void, Error> initialize(const fields::SimulatorRegistry& registry,
                                   const record::UtcDateTime& start_time) override;
    // The union of the actors' fields; asked again at the next block while it is not empty.
    Result<WithNextBlock<FieldSet>, Error> required_observables(const fields::SimulatorRegistry& registry,
                                                                const SimulationClock& clock) override;

    static constexpr std::string_view kTypeTag = "CoreObservables";

private:
    std::vector<Actor> actors_;
};

// The saved form: the actors' saved forms.
struct CoreObservablesRecord {
    std::vector<ActorRecord> actors;
};
const record::RecordDesc& describe(record::Tag<CoreObservablesRecord>);
Result<std::unique_ptr<TxGenerator>, record::ReadError> read_core_observables(record::Reader& r);

}  // namespace ombrelix::simulator
