#pragma once
// The saved form of the event-based generator, {"EventBasedTxGenerator": {"name", "wallet", "events",
// "history"}}: each event {"name", "execute_at", "repeat" (null when none), "actions", "expected_data"}, each
// action {"name", "has_condition", "request", "condition"} ("condition", the condition's text, only when it
// has one; the array form takes it as an optional fourth element). A restored action gets its condition back
// from that text; one saved without it fires unconditionally, with a warning. "history" holds the values the
// conditions have read (expr/metric_history_form.hpp), so that windows over past blocks see them after a
// restore; a document without it (the array form's optional fourth element) restores an empty one.
#include <memory>
#include <optional>
#include <string>

#include "ombrelix/config/event_based_tx_generator.hpp"
#include "ombrelix/record/record_desc.hpp"

namespace ombrelix::config {

struct ActorActionHelper {
    core::Identifier name;
    bool has_condition = false;
    simulator::TxRequest request;
    std::optional<std::string> condition;
};
const record::RecordDesc& describe(record::Tag<ActorActionHelper>);
const record::RecordDesc& describe(record::Tag<ActorEvent>);

// The actions of an event through their saved form.
struct ActorActionForm {
    static Result<ActorAction, record::ReadError> read(record::Reader& r, record::Tag<ActorAction>);
    static void write(record::Writer& w, const ActorAction& action);
};

void write_event_tx_generator(record::Writer& w, const EventBasedTxGenerator& generator);
Result<std::unique_ptr<simulator::TxGenerator>, record::ReadError> read_event_tx_generator(record::Reader& r);

}  // namespace ombrelix::config
