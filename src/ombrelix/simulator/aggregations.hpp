#pragma once
// The simulator's aggregates: fields whose value is the sum of other fields' values at the same block. An
// aggregate may be an input of another; the table keeps its entries in an order where every aggregate
// comes after the aggregates it sums, so one pass computes them all, and refuses a cycle.
#include <vector>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/fields/simulation_field.hpp"
#include "ombrelix/fields/simulator_registry.hpp"
#include "ombrelix/record/reader.hpp"
#include "ombrelix/record/writer.hpp"
#include "ombrelix/simulator/observed_values.hpp"

namespace ombrelix::simulator {

struct Aggregation {
    fields::SimulationField aggregate;
    std::vector<fields::SimulationField> inputs;
};

class Aggregations {
public:
    Aggregations() = default;

    // The entries ordered inputs first. An aggregate that is, through other aggregates, an input of itself
    // fails with "aggregation of <its debug text> depends on itself".
    static Result<Aggregations, Error> make(std::vector<Aggregation> entries);

    // In computation order.
    const std::vector<Aggregation>& entries() const noexcept { return entries_; }
    bool empty() const noexcept { return entries_.empty(); }

    // Adds to `required` the inputs of every aggregate it holds, and theirs when they are aggregates too.
    void add_inputs_of_required(FieldSet& required) const;
    // Puts each aggregate's sum into `values` (every aggregate, or those `only` holds): absent when an input
    // is absent or the sum overflows. An input missing from `values` fails with "expected metric <name>
    // which does not exist".
    Result<void, Error> compute(ObservedValues& values, const fields::SimulatorRegistry& registry,
                                const FieldSet* only = nullptr) const;

private:
    std::vector<Aggregation> entries_;
};

// Stored form: an array of [aggregate, ["Sum", [inputs...]]]; a later entry for the same aggregate
// replaces an earlier one.
record::Status record_read(record::Reader& r, Aggregations& out);
void record_write(record::Writer& w, const Aggregations& value);

}  // namespace ombrelix::simulator
