#pragma once
// Aggregations: observables computed as the sum of other observables. An aggregation field names one metric
// of one protocol, either the protocol's own ("pool.total_fees") or, with the leading "*", the same metric of
// every actor on it ("*.pool.total_fees"); an aggregation mapping "source -> target" says that the source's
// values add into the target. Both are written as text and resolved against the field-parser registry.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/core/composed_identifier.hpp"
#include "ombrelix/core/identifier_or_addr.hpp"
#include "ombrelix/fields/field.hpp"
#include "ombrelix/record/enum_desc.hpp"

namespace ombrelix::core {
class DebugFormatter;
}

namespace ombrelix::fields {

class SimulatorRegistry;

// How an aggregate combines its inputs. Sum is the only operation.
enum class AggregationOp { Sum };

struct AggregationField {
    bool actor = false;  // true: the field of every actor on the protocol ("*." form)
    core::IdentifierOrAddr protocol;
    DynField field;

    // Two components (protocol, metric) or three whose first is "*"; the protocol's parser of its own
    // fields, or of its actors' fields, reads the metric with the name's options. Fails with
    // "<name> is not a valid aggregation field: should be (*.)?<protocol>.<metric>(:{<options>})?",
    // "Unknown protocol <name>" or the parser's own error.
    static Result<AggregationField, Error> from_composed_identifier(const core::ComposedIdentifier& name,
                                                                    const SimulatorRegistry& registry);
    // The text parsed with the pattern grammar, then resolved; a text the grammar refuses fails with
    // "<text> is not a valid aggregation field, should be (*.)?<protocol>.<metric>(:{<options>})?" (the
    // grammar's error as its cause).
    static Result<AggregationField, Error> parse(std::string_view text, const SimulatorRegistry& registry);

    // AggregationField { actor: true, protocol: Identifier(..), field: DynField(..) }.
    std::string debug_text() const;
    void write_debug(core::DebugFormatter& f) const;
    friend bool operator==(const AggregationField&, const AggregationField&) = default;
};

// A field into which other fields are summed.
struct AggregationTargetInfo {
    AggregationField field;
    AggregationOp op = AggregationOp::Sum;

    void write_debug(core::DebugFormatter& f) const;
    friend bool operator==(const AggregationTargetInfo&, const AggregationTargetInfo&) = default;
};

// `from`'s values add into `to`.
struct AggregationOutputInfo {
    AggregationField from;
    AggregationField to;

    void write_debug(core::DebugFormatter& f) const;
    friend bool operator==(const AggregationOutputInfo&, const AggregationOutputInfo&) = default;
};

// Every text resolved in order; the first failure ends the call.
Result<std::vector<AggregationField>, Error> parse_aggregation_fields(std::span<const std::string> texts,
                                                                      const SimulatorRegistry& registry);
// The same, each field given the operation Sum.
Result<std::vector<AggregationTargetInfo>, Error> parse_aggregation_targets(std::span<const std::string> texts,
                                                                            const SimulatorRegistry& registry);
// "source -> target" (blanks around the arrow allowed), left side resolved first. A text the grammar
// refuses fails with "<text> is not a valid aggregation field mapping, should be ... -> ...".
Result<AggregationOutputInfo, Error> parse_aggregation_mapping(std::string_view text,
                                                               const SimulatorRegistry& registry);

// Stored form of the operation: the name "Sum" (in JSON also {"Sum": null}).
const record::EnumDesc& describe(record::Tag<AggregationOp>);

}  // namespace ombrelix::fields
