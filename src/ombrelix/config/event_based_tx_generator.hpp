#pragma once
// The transaction generator of a configured actor: its timed and continuous events, each a list of actions
// (a prepared request, optionally guarded by a condition in the expression language). At every block it
// emits the requests of the events that are due and whose conditions hold, and as an observable consumer it
// names the fields the due events' conditions read.
//
// Events are kept sorted by `execute_at` from the latest to the earliest (equal ones by name, ascending
// bytes; every sort stable), so the events due at a block are always a suffix of the list.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/core/eth_addr.hpp"
#include "ombrelix/core/identifier.hpp"
#include "ombrelix/core/shared_str.hpp"
#include "ombrelix/expr/condition_cell.hpp"
#include "ombrelix/expr/metric_history.hpp"
#include "ombrelix/fields/simulation_field.hpp"
#include "ombrelix/simulator/observable.hpp"
#include "ombrelix/simulator/tx_generator.hpp"
#include "ombrelix/simulator/tx_request.hpp"

namespace ombrelix::core {
class DebugFormatter;
}

namespace ombrelix::config {

struct ActorAction {
    core::Identifier name;
    std::optional<expr::ConditionCell> condition;  // none: the action always fires
    simulator::TxRequest request;

    ActorAction(core::Identifier name, std::optional<expr::ConditionCell> condition, simulator::TxRequest request)
        : name(std::move(name)), condition(std::move(condition)), request(std::move(request)) {}

    // ActorAction { name: .., condition: Some(ConfigCondition { raw: RawCondition(".."), initialized: .. }) | None,
    // request: .. }.
    void write_debug(core::DebugFormatter& f) const;
};

struct ActorEvent {
    core::SharedStr name;
    std::uint64_t execute_at = 0;         // the block at which the event is next due
    std::optional<std::uint64_t> repeat;  // blocks between two firings; none: fires once
    std::vector<ActorAction> actions;
    std::vector<fields::SimulationField> expected_data;  // what its conditions read, once initialised

    void write_debug(core::DebugFormatter& f) const;
};

class EventBasedTxGenerator final : public simulator::TxGenerator, public simulator::ObservableConsumer {
public:
    // Sorts the events and settles those before `start_block`: a one-shot event is dropped, a repeating one
    // advanced by whole periods (saturating) to the start block or after. A repeat of 0 is refused ("Event
    // <name> repeats every 0 blocks").
    static Result<EventBasedTxGenerator, Error> create(core::Identifier name, core::EthAddr wallet,
                                                       std::vector<ActorEvent> events, std::uint64_t start_block);
    // A generator as it was saved: the events only sorted, the values its conditions had read kept. Its
    // conditions are initialised again by `resume`.
    static EventBasedTxGenerator restored(core::Identifier name, core::EthAddr wallet, std::vector<ActorEvent> events,
                                          expr::MetricHistory history);

    const core::Identifier& name() const noexcept { return name_; }
    const core::EthAddr& wallet() const noexcept { return wallet_; }
    const std::vector<ActorEvent>& events() const noexcept { return events_; }
    // The values the conditions have read so far, as the steps handed them over.
    const expr::MetricHistory& history() const noexcept { return history_; }

    std::unique_ptr<simulator::TxGenerator> clone() const override {
        return std::make_unique<EventBasedTxGenerator>(*this);
    }
    const simulator::ObservableConsumer* as_observable_consumer() const override { return this; }
    simulator::ObservableConsumer* as_observable_consumer() override { return this; }
    // EventBasedTxGenerator { name: .., wallet: .., events: [..] }.
    std::string debug_text() const override;
    void write_record(record::Writer& w) const override;
    std::string_view type_tag() const override { return kTypeTag; }
    simulator::GeneratorId id() const override { return simulator::GeneratorId(name_.text()); }
    // The requests of the due events, latest `execute_at` first (equal ones by name), actions in order, an
    // action whose condition is false skipped; repeating events come back one period later. The next block
    // is the earliest `execute_at` after the clock's block. A condition that fails ends the call with its
    // error and leaves the events as they were before it.
    Result<simulator::WithNextBlock<std::vector<simulator::TxRequest>>, simulator::SimulatorError> next(
        const simulator::SimulationClock& clock, simulator::SharedState& shared,
        std::span<const simulator::TxRequest> pending, const simulator::Metrics& metrics) override;

    // Initialises every condition (the first failure ends it) and sets each event's `expected_data`.
    Result<void, Error> initialize(const fields::SimulatorRegistry& registry,
                                   const record::UtcDateTime& start_time) override;
    // A restored generator's conditions are saved as texts: initialised again, as `initialize` does (the
    // saved values stay).
    Result<void, Error> resume(const fields::SimulatorRegistry& registry,
                               const record::UtcDateTime& start_time) override {
        return initialize(registry, start_time);
    }
    // The fields the events due at the clock's block read, and the earliest `execute_at` after it.
    Result<simulator::WithNextBlock<simulator::FieldSet>, Error> required_observables(
        const fields::SimulatorRegistry& registry, const simulator::SimulationClock& clock) override;

    static constexpr std::string_view kTypeTag = "EventBasedTxGenerator";

private:
    EventBasedTxGenerator(core::Identifier name, core::EthAddr wallet, std::vector<ActorEvent> events,
                          expr::MetricHistory history = {})
        : name_(std::move(name)), wallet_(wallet), events_(std::move(events)), history_(std::move(history)) {}

    // Index of the first due event (events_.size() when none is due).
    std::size_t first_due(std::uint64_t block) const;
    simulator::NextBlock next_after(std::uint64_t block) const;
    Result<void, simulator::SimulatorError> record_inputs(const simulator::Metrics& metrics);

    core::Identifier name_;
    core::EthAddr wallet_;
    std::vector<ActorEvent> events_;
    expr::MetricHistory history_;  // the values the conditions read, as the steps handed them over
};

}  // namespace ombrelix::config
