/*
 * Saves a generator as a record of its name, wallet, events and history, and reads it back. Each
 * action passes through a helper record that holds its condition flag and, when there is a
 * condition, its text. A condition read back is a cell built from that text, which `resume`
 * initialises again. Documents without a history or without condition texts still read, with a
 * default history or with conditionless actions.
 */
#include "ombrelix/config/event_based_tx_generator_form.hpp"

#include "ombrelix/core/eth_addr.hpp"
#include "ombrelix/expr/metric_history_form.hpp"
#include "ombrelix/record/codec.hpp"
#include "ombrelix/simulator/open_families.hpp"
#include "ombrelix/simulator/tx_request_form.hpp"
#include "ombrelix/util/log.hpp"

namespace ombrelix::config {
namespace {

// Log target for the warning about a condition that cannot be read back.
constexpr const char* kTarget = "simulator_config::event_tx_generator";

// A plain copy of the four things the generator exposes and `restored` takes.
struct EventBasedTxGeneratorRecord {
    core::Identifier name;
    core::EthAddr wallet;
    std::vector<ActorEvent> events;
    expr::MetricHistory history;
};

const record::RecordDesc& describe(record::Tag<EventBasedTxGeneratorRecord>) {
    using T = EventBasedTxGeneratorRecord;
    // Built in a lambda so that `expecting_len` can be overwritten after `build`.
    static const auto desc = [] {
        auto built = record::RecordBuilder<T>("EventBasedTxGenerator")
                         .field("name", &T::name)
                         .field("wallet", &T::wallet)
                         .field("events", &T::events)
                         .field("history", &T::history, record::defaulted)
                         .build();
        // The history came after the three fields older documents have: they still name three.
        built.expecting_len = "struct EventBasedTxGenerator with 3 elements";
        return built;
    }();
    return desc;
}

}  // namespace

const record::RecordDesc& describe(record::Tag<ActorActionHelper>) {
    static const auto desc = [] {
        // A missing `has_condition` reads as false, and a missing `condition` text reads as none.
        auto built = record::RecordBuilder<ActorActionHelper>("ActorActionHelper")
                         .field("name", &ActorActionHelper::name)
                         .field("has_condition", &ActorActionHelper::has_condition, record::defaulted)
                         .field("request", &ActorActionHelper::request)
                         .field("condition", &ActorActionHelper::condition, record::skip_if_absent)
                         .build();
        // The condition's text came after the three fields older documents have: they still name three.
        built.expecting_len = "struct ActorActionHelper with 3 elements";
        return built;
    }();
    return desc;
}

const record::RecordDesc& describe(record::Tag<ActorEvent>) {
    // Each action goes through `ActorActionForm`, which converts it to and from
    // `ActorActionHelper`.
    static const auto desc = record::RecordBuilder<ActorEvent>("ActorEvent")
                                 .field("name", &ActorEvent::name)
                                 .field("execute_at", &ActorEvent::execute_at)
                                 .field("repeat", &ActorEvent::repeat)
                                 .field("actions", &ActorEvent::actions, record::with<record::SeqOf<ActorActionForm>>)
                                 .field("expected_data", &ActorEvent::expected_data)
                                 .build();
    return desc;
}

Result<ActorAction, record::ReadError> ActorActionForm::read(record::Reader& r, record::Tag<ActorAction>) {
    ActorActionHelper saved = OMBRELIX_TRY(record::read_new<ActorActionHelper>(r));
    std::optional<expr::ConditionCell> condition;
    // A saved text becomes a condition cell. It is not initialised until `initialize` or `resume`
    // runs.
    if (saved.condition) {
        condition.emplace(std::move(*saved.condition));
    } else if (saved.has_condition) {
        OMBRELIX_WARN(kTarget,
                      "ActorAction had a condition but conditions cannot be deserialized; condition will be None");
    }
    return ActorAction(std::move(saved.name), std::move(condition), std::move(saved.request));
}

void ActorActionForm::write(record::Writer& w, const ActorAction& action) {
    // The flag and the text are written together, so a reader that knows only the flag still sees
    // that a condition existed.
    const ActorActionHelper saved{action.name, action.condition.has_value(), action.request,
                                  action.condition ? std::optional(action.condition->text()) : std::nullopt};
    record::Codec<ActorActionHelper>::write(w, saved);
}

void write_event_tx_generator(record::Writer& w, const EventBasedTxGenerator& generator) {
    const EventBasedTxGeneratorRecord saved{generator.name(), generator.wallet(), generator.events(),
                                            generator.history()};
    record::Codec<EventBasedTxGeneratorRecord>::write(w, saved);
}

Result<std::unique_ptr<simulator::TxGenerator>, record::ReadError> read_event_tx_generator(record::Reader& r) {
    // A read error returns before any generator is built.
    EventBasedTxGeneratorRecord saved = OMBRELIX_TRY(record::read_new<EventBasedTxGeneratorRecord>(r));
    // `restored` re-sorts the events, and the result is handed back through the base-class
    // pointer.
    return std::unique_ptr<simulator::TxGenerator>(
        std::make_unique<EventBasedTxGenerator>(EventBasedTxGenerator::restored(
            std::move(saved.name), saved.wallet, std::move(saved.events), std::move(saved.history))));
}

// Delegates to the same record layout that `read_event_tx_generator` reads.
void EventBasedTxGenerator::write_record(record::Writer& w) const { write_event_tx_generator(w, *this); }

}  // namespace ombrelix::config
