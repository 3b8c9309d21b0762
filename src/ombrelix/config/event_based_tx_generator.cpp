/*
 * Implements the event generator around one invariant: `events_` is sorted from the latest
 * `execute_at` to the earliest, so the due events form a suffix found by binary search. `create`
 * drops or advances the events before the start block, and `restored` only re-sorts. `initialize`
 * (also run by `resume`) prepares the conditions and registers the fields they read in `history_`.
 * `next` first records into `history_` the metrics of those registered fields, then evaluates the
 * due suffix against it, and only then removes the fired events or reschedules them.
 * `required_observables` reports the fields the due suffix reads.
 */
#include "ombrelix/config/event_based_tx_generator.hpp"

#include <algorithm>
#include <unordered_set>

#include "ombrelix/base/saturating.hpp"
#include "ombrelix/core/debug_formatter.hpp"
#include "ombrelix/simulator/shared_state.hpp"
#include "ombrelix/simulator/simulation_clock.hpp"

namespace ombrelix::config {
namespace {

// Latest first; equal blocks by name in ascending byte order.
bool due_later(const ActorEvent& a, const ActorEvent& b) {
    // A later block sorts first, so blocks 30, 10 and 20 order as 30, 20, 10, and the earliest,
    // which are the due ones, end the list.
    if (a.execute_at != b.execute_at) return a.execute_at > b.execute_at;
    // At the same block, name "a" comes before "b".
    return a.name.view() < b.name.view();
}

// The sort is stable, so events with the same block and name keep their relative order.
void sort_events(std::vector<ActorEvent>& events) { std::stable_sort(events.begin(), events.end(), due_later); }

// A repeating event before `start` moved on by whole periods until it is at `start` or after.
void advance_to(ActorEvent& event, std::uint64_t start) {
    // Needs `repeat` set and nonzero, and `execute_at < start`, which `create` ensures, so `gap`
    // is at least 1.
    const std::uint64_t period = *event.repeat;
    const std::uint64_t gap = start - event.execute_at;
    // Rounds the division up, e.g. execute_at 3, start 10, period 4: gap 7, periods 2, result 11.
    // With start 11 the gap is 8, periods is still 2, and the result is exactly 11.
    const std::uint64_t periods = gap / period + (gap % period != 0 ? 1 : 0);
    // The product is taken in 128 bits so that periods times period cannot wrap. A result past the
    // 64-bit range is clamped to UINT64_MAX.
    const unsigned __int128 moved =
        static_cast<unsigned __int128>(event.execute_at) + static_cast<unsigned __int128>(periods) * period;
    event.execute_at = moved > UINT64_MAX ? UINT64_MAX : static_cast<std::uint64_t>(moved);
}

}  // namespace

void ActorAction::write_debug(core::DebugFormatter& f) const {
    auto record = f.record("ActorAction");
    record.field("name", name);
    // Shows only the condition's text and whether it has been initialised, not its prepared form.
    if (condition) {
        const bool initialized = condition->initialized() != nullptr;
        record.field("condition", [&](core::DebugFormatter& g) {
            g.tuple("Some")
                .field([&](core::DebugFormatter& h) {
                    h.record("ConfigCondition")
                        .field(
                            "raw",
                            [&](core::DebugFormatter& i) { i.tuple("RawCondition").field(condition->text()).finish(); })
                        .field("initialized", core::DebugRaw{initialized ? "Some(..)" : "None"})
                        .finish();
                })
                .finish();
        });
    } else {
        record.field("condition", core::DebugRaw{"None"});
    }
    record.field("request", request).finish();
}

void ActorEvent::write_debug(core::DebugFormatter& f) const {
    f.record("ActorEvent")
        .field("name", name)
        .field("execute_at", execute_at)
        .field("repeat", repeat)
        .field("actions", core::debug_list(actions))
        .field("expected_data", core::debug_list(expected_data))
        .finish();
}

Result<EventBasedTxGenerator, Error> EventBasedTxGenerator::create(core::Identifier name, core::EthAddr wallet,
                                                                   std::vector<ActorEvent> events,
                                                                   std::uint64_t start_block) {
    // Every event is checked before any is moved, so a refusal leaves the rest untouched.
    for (const ActorEvent& event : events) {
        // A period of 0 would never move the event on: refused rather than looped over.
        if (event.repeat == 0u)
            return err(Error("Event " + std::string(event.name.view()) + " repeats every 0 blocks"));
    }
    std::vector<ActorEvent> kept;
    kept.reserve(events.size());
    for (ActorEvent& event : events) {
        // An event due exactly at `start_block` is kept as it is. Only one-shot events strictly
        // before the start are dropped.
        if (event.execute_at < start_block) {
            if (!event.repeat) continue;
            advance_to(event, start_block);
        }
        kept.push_back(std::move(event));
    }
    sort_events(kept);
    return EventBasedTxGenerator(std::move(name), wallet, std::move(kept));
}

EventBasedTxGenerator EventBasedTxGenerator::restored(core::Identifier name, core::EthAddr wallet,
                                                      std::vector<ActorEvent> events, expr::MetricHistory history) {
    // Saved `execute_at` values are kept unchanged; the events are only put back into the sorted
    // order.
    sort_events(events);
    return EventBasedTxGenerator(std::move(name), wallet, std::move(events), std::move(history));
}

std::string EventBasedTxGenerator::debug_text() const {
    std::string out;
    core::DebugFormatter f(out);
    f.record("EventBasedTxGenerator")
        .field("name", name_)
        .field("wallet", wallet_)
        .field("events", core::debug_list(events_))
        .finish();
    return out;
}

std::size_t EventBasedTxGenerator::first_due(std::uint64_t block) const {
    // The descending sort puts every event with `execute_at > block` before every other event, so
    // this returns the first event due at or before `block`, overdue ones included. For example,
    // with [30, 20, 10] at block 20 it returns index 1.
    const auto due = std::partition_point(events_.begin(), events_.end(),
                                          [block](const ActorEvent& e) { return e.execute_at > block; });
    return static_cast<std::size_t>(due - events_.begin());
}

simulator::NextBlock EventBasedTxGenerator::next_after(std::uint64_t block) const {
    const std::size_t due = first_due(block);
    // The event just before the suffix has the smallest `execute_at` above `block`: with [30, 20,
    // 10] at block 20 that is 30. An index of 0 means nothing is left after `block`.
    return due == 0 ? simulator::NextBlock::never() : simulator::NextBlock::at(events_[due - 1].execute_at);
}

Result<void, simulator::SimulatorError> EventBasedTxGenerator::record_inputs(const simulator::Metrics& metrics) {
    // Only fields registered by `initialize` or by a restored history are recorded. The first
    // recording error ends the call.
    for (const auto& [field, series] : metrics.series) {
        if (history_.find(field) == nullptr) continue;  // read by no condition of this generator
        for (const simulator::MetricPoint& point : series) {
            if (auto recorded = history_.record(field, point.block, point.value); !recorded.ok()) {
                return err(simulator::SimulatorError::generic(std::move(recorded).error().to_error()));
            }
        }
    }
    return {};
}

Result<simulator::WithNextBlock<std::vector<simulator::TxRequest>>, simulator::SimulatorError>
EventBasedTxGenerator::next(const simulator::SimulationClock& clock, simulator::SharedState& shared,
                            std::span<const simulator::TxRequest>, const simulator::Metrics& metrics) {
    const std::uint64_t block = clock.current_block();
    // Metrics are recorded before any condition is evaluated, so the conditions see this step's
    // values.
    OMBRELIX_TRY(record_inputs(metrics));
    const std::size_t due = first_due(block);
    std::vector<simulator::TxRequest> requests;
    const expr::EvaluationContext context{clock, shared.registry(), history_};
    // The suffix runs from its latest `execute_at` to its earliest, and equal blocks go by name.
    for (std::size_t i = due; i < events_.size(); ++i) {
        for (ActorAction& action : events_[i].actions) {
            if (action.condition) {
                auto holds = action.condition->eval(context);
                // The events stay as they were: the step may work this block again.
                if (!holds.ok()) return err(simulator::SimulatorError::generic(std::move(holds).error().to_error()));
                // A false condition skips only this action; the event's other actions are still
                // tried.
                if (!*holds) continue;
            }
            requests.push_back(action.request);
        }
    }
    // Fired: one-shot events leave, repeating ones come back one period later.
    std::vector<ActorEvent> fired(std::make_move_iterator(events_.begin() + static_cast<std::ptrdiff_t>(due)),
                                  std::make_move_iterator(events_.end()));
    events_.resize(due);
    for (ActorEvent& event : fired) {
        if (!event.repeat) continue;
        // The addition saturates at UINT64_MAX instead of wrapping to a low block.
        event.execute_at = saturating_add(event.execute_at, *event.repeat);
        events_.push_back(std::move(event));
    }
    // Rescheduled events were appended at the end, so the list is sorted again to restore the
    // invariant.
    sort_events(events_);
    return simulator::WithNextBlock<std::vector<simulator::TxRequest>>{std::move(requests), next_after(block)};
}

Result<void, Error> EventBasedTxGenerator::initialize(const fields::SimulatorRegistry& registry,
                                                      const record::UtcDateTime& start_time) {
    // Every condition is initialised before any `expected_data` is set. On a failure, the
    // conditions already initialised stay that way and no event's `expected_data` changes.
    for (ActorEvent& event : events_) {
        for (ActorAction& action : event.actions) {
            if (!action.condition) continue;
            if (auto ready = action.condition->ensure_initialized(start_time, registry); !ready.ok()) {
                return err(std::move(ready).error().to_error());
            }
        }
    }
    for (ActorEvent& event : events_) {
        // The set merges a field that several actions of one event read. The order of
        // `expected_data` then follows the set's iteration and is unspecified.
        std::unordered_set<fields::SimulationField> read;
        for (const ActorAction& action : event.actions) {
            const expr::InitializedCondition* initialized =
                action.condition ? action.condition->initialized() : nullptr;
            if (initialized == nullptr) continue;
            for (const expr::RequiredField& required : initialized->fields) read.insert(required.field);
        }
        event.expected_data.assign(read.begin(), read.end());
        // Registering the field is what makes `record_inputs` keep its values.
        for (const fields::SimulationField& field : event.expected_data) history_.add_field(field);
    }
    return {};
}

Result<simulator::WithNextBlock<simulator::FieldSet>, Error> EventBasedTxGenerator::required_observables(
    const fields::SimulatorRegistry&, const simulator::SimulationClock& clock) {
    const std::uint64_t block = clock.current_block();
    simulator::WithNextBlock<simulator::FieldSet> out;
    // The result is the union of the fields read by all the due events.
    for (std::size_t i = first_due(block); i < events_.size(); ++i) {
        out.now.insert(events_[i].expected_data.begin(), events_[i].expected_data.end());
    }
    out.next_block = next_after(block);
    return out;
}

}  // namespace ombrelix::config
