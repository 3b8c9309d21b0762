#pragma once
// What a source of observables declares about itself once the registry is filled: the protocols whose
// fields it publishes, the fields into which sums are collected (owned by those protocols), and which of
// its fields add into which targets. The simulator's set-up turns descriptions into its observable mapping
// and its aggregations.
#include <string>
#include <vector>

#include "ombrelix/core/identifier_or_addr.hpp"
#include "ombrelix/fields/aggregation_field.hpp"

namespace ombrelix::core {
class DebugFormatter;
}

namespace ombrelix::fields {

struct ObservableDescription {
    std::vector<core::IdentifierOrAddr> protocol_ids;
    std::vector<AggregationTargetInfo> aggregation_targets;
    std::vector<AggregationOutputInfo> aggregation_outputs;

    // ObservableDescription { protocol_ids: [..], aggregation_targets: [..], aggregation_outputs: [..] }.
    std::string debug_text() const;
    void write_debug(core::DebugFormatter& f) const;
    friend bool operator==(const ObservableDescription&, const ObservableDescription&) = default;
};

}  // namespace ombrelix::fields
