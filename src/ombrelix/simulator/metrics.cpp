/*
 * Stores metric values as per-field series of block points sorted by block. insert_point keeps the
 * sort and one point per block. from_step starts series from one step. merge_field_series folds a
 * step's series into an accumulated one and reports blocks that were already present.
 */
#include "ombrelix/simulator/metrics.hpp"

#include <algorithm>

namespace ombrelix::simulator {
namespace {

MetricSeries::iterator point_at_or_after(MetricSeries& series, std::uint64_t block) {
    // Needs the series sorted by ascending block; it returns the first point at or after `block`.
    return std::lower_bound(series.begin(), series.end(), block,
                            [](const MetricPoint& point, std::uint64_t b) { return point.block < b; });
}

std::string value_debug(const std::optional<num::Decimal>& value) {
    // An absent value prints as None, a present one as Some(...).
    return value ? "Some(" + value->debug_string() + ")" : "None";
}

}  // namespace

std::string SingleStepObservables::debug_text() const {
    std::string out = "SingleStepObservables { block: " + std::to_string(block) +
                      ", time: " + record::format_rfc3339(time) + ", observables: {";
    bool first = true;
    for (const auto& [field, value] : observables) {
        out += first ? "" : ", ";
        first = false;
        out += field.debug_text() + ": " + value_debug(value);
    }
    return out + "} }";
}

void insert_point(MetricSeries& series, std::uint64_t block, std::optional<num::Decimal> value) {
    const auto at = point_at_or_after(series, block);
    // An existing block is overwritten in place, so a series never holds two points for one block.
    if (at != series.end() && at->block == block) {
        at->value = std::move(value);
        return;
    }
    series.insert(at, MetricPoint{block, std::move(value)});
}

void extend_series(MetricSeries& series, const MetricSeries& points) {
    // Points are inserted one by one; a block already present takes the later point's value.
    for (const MetricPoint& point : points) insert_point(series, point.block, point.value);
}

Metrics Metrics::from_step(const SingleStepObservables& step) {
    Metrics metrics;
    metrics.series.reserve(step.observables.size());
    for (const auto& [field, value] : step.observables) {
        // Each observable starts a one-point series at the step's block, absent values included.
        metrics.series.emplace(field, MetricSeries{MetricPoint{step.block, value}});
    }
    return metrics;
}

std::vector<SeriesCollision> merge_field_series(MetricSeries& accumulated, const fields::SimulationField& field,
                                                MetricSeries step) {
    std::vector<SeriesCollision> collisions;
    // Collisions are found before any insertion, so only blocks already in `accumulated` count,
    // not duplicates within `step`.
    for (const MetricPoint& point : step) {
        const auto at = point_at_or_after(accumulated, point.block);
        if (at != accumulated.end() && at->block == point.block) collisions.push_back({field, point.block});
    }
    // The step's values then overwrite the colliding points.
    for (MetricPoint& point : step) insert_point(accumulated, point.block, std::move(point.value));
    return collisions;
}

}  // namespace ombrelix::simulator
