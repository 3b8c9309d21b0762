/*
 * Writes an ObservableDescription's debug text as a record of its three lists, in declaration
 * order, through the shared debug formatter.
 */
#include "ombrelix/fields/observable_description.hpp"

#include "ombrelix/core/debug_formatter.hpp"

namespace ombrelix::fields {

// Goes through write_debug, so both ways of printing give the same text.
std::string ObservableDescription::debug_text() const { return core::debug_string(*this); }

void ObservableDescription::write_debug(core::DebugFormatter& f) const {
    f.record("ObservableDescription")
        .field("protocol_ids", core::debug_list(protocol_ids))
        .field("aggregation_targets", core::debug_list(aggregation_targets))
        .field("aggregation_outputs", core::debug_list(aggregation_outputs))
        .finish();
}

}  // namespace ombrelix::fields
