#pragma once
// What a step returns (the observables of one block with the block's time) and the form in which
// observables are handed to generators and collected over a run: per simulation field, a series of
// (block, value) points ordered by block, at most one point per block.
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "ombrelix/fields/simulation_field.hpp"
#include "ombrelix/num/decimal.hpp"
#include "ombrelix/record/date_time.hpp"
#include "ombrelix/simulator/observed_values.hpp"

namespace ombrelix::simulator {

struct SingleStepObservables {
    std::uint64_t block = 0;
    record::UtcDateTime time;
    ObservedValues observables;

    // SingleStepObservables { block: 100, time: .., observables: {..} }.
    std::string debug_text() const;
};

struct MetricPoint {
    std::uint64_t block = 0;
    std::optional<num::Decimal> value;
    friend bool operator==(const MetricPoint&, const MetricPoint&) = default;
};

using MetricSeries = std::vector<MetricPoint>;

// Puts the point at its block's place; a point already at that block takes the new value.
void insert_point(MetricSeries& series, std::uint64_t block, std::optional<num::Decimal> value);
// Inserts each point in turn, in the order given.
void extend_series(MetricSeries& series, const MetricSeries& points);

class Metrics {
public:
    std::unordered_map<fields::SimulationField, MetricSeries> series;

    // One single-point series (the step's block) per observed field.
    static Metrics from_step(const SingleStepObservables& step);

    const MetricSeries* find(const fields::SimulationField& field) const {
        const auto entry = series.find(field);
        return entry == series.end() ? nullptr : &entry->second;
    }
    bool empty() const noexcept { return series.empty(); }
};

// A block for which a field already had a point when a step's series was merged into a run's.
struct SeriesCollision {
    fields::SimulationField field;
    std::uint64_t block = 0;
};

// Merges a step's series of `field` into the series accumulated over a run: the step's points replace
// points of the same block and are inserted otherwise. Returns, in the step's order, the blocks that were
// already there.
std::vector<SeriesCollision> merge_field_series(MetricSeries& accumulated, const fields::SimulationField& field,
                                                MetricSeries step);

}  // namespace ombrelix::simulator
