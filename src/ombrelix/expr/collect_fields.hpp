#pragma once
// Which simulation fields a checked condition reads, and whether as a current value or as a history
// inside an aggregation: what its owner asks the simulation to record. Global fields (the clock's) are
// never listed; a custom function the condition calls adds the fields of its whole body.
#include <optional>
#include <unordered_map>
#include <vector>

#include "ombrelix/base/result.hpp"
#include "ombrelix/expr/condition.hpp"
#include "ombrelix/expr/expr_error.hpp"
#include "ombrelix/expr/parameters.hpp"
#include "ombrelix/expr/required_field.hpp"
#include "ombrelix/expr/time_reference.hpp"
#include "ombrelix/fields/simulation_field.hpp"

namespace ombrelix::expr {

struct CollectedField {
    fields::SimulationField field;
    std::optional<Window> window;  // none: read as a current value only

    friend bool operator==(const CollectedField&, const CollectedField&) = default;
};

// Each field read with the set of windows it is aggregated over, fields in order of first reading.
class FieldWindowMap {
public:
    // A field read as a current value.
    void add_field(const fields::SimulationField& field);
    // A field aggregated over `window`; windows are kept once each (an exact time holding NaN equals no
    // other window).
    void add_window(const fields::SimulationField& field, const Window& window);

    // One item per field: the field alone without window, else with its window. A field aggregated over
    // several windows keeps the first and logs that the others were dropped.
    std::vector<CollectedField> into_vec() &&;

private:
    struct Entry {
        fields::SimulationField field;
        std::vector<Window> windows;
    };
    Entry& entry(const fields::SimulationField& field);

    std::vector<Entry> entries_;
    std::unordered_map<fields::SimulationField, std::size_t> index_;
};

// The fields of a condition checked against these parameters; "Invalid parameter signature; parameters
// could be corrupted" when it was checked against others.
Result<std::vector<CollectedField>, ExprError> collect_fields(const Condition& condition,
                                                              const SealedParameters& sealed);

// A current value as Instant, a windowed field as Timeseries, in the same order.
std::vector<RequiredField> required_fields(const std::vector<CollectedField>& collected);

}  // namespace ombrelix::expr
