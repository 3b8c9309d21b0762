#pragma once
// The values a simulation recorded for the fields conditions read: per field, samples of (block, value)
// in increasing block order. The owner of conditions records each step's values; evaluation reads the
// newest sample of a field as its current value and all samples as its history.
//
// A history is read with one clock, the run's: each sample's time on it is computed once, when first
// needed, and kept beside the samples (reading is not safe from several threads at once).
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "ombrelix/base/result.hpp"
#include "ombrelix/core/block_clock.hpp"
#include "ombrelix/core/ordered_map.hpp"
#include "ombrelix/expr/expr_error.hpp"
#include "ombrelix/fields/simulation_field.hpp"
#include "ombrelix/num/decimal.hpp"
#include "ombrelix/stats/timestamp.hpp"

namespace ombrelix::expr {

struct MetricSample {
    std::uint64_t block = 0;
    num::Decimal value;

    friend bool operator==(const MetricSample&, const MetricSample&) = default;
};

class FieldHistory {
public:
    std::span<const MetricSample> samples() const { return samples_; }
    // The samples' values as doubles (NaN for NaN), in sample order.
    std::span<const double> values() const { return values_; }

    // The samples' times on the clock, in sample order; the clock's failure for the first sample it has
    // no time for, or a time outside the range of time series.
    Result<std::span<const stats::Timestamp>, ExprError> times(const core::BlockClock& clock) const;
    // Whether the times computed so far strictly increase (a history whose times do not is no series).
    bool times_increase() const { return times_increase_; }

private:
    friend class MetricHistory;

    std::vector<MetricSample> samples_;
    std::vector<double> values_;
    mutable std::vector<stats::Timestamp> times_;  // of the first samples, as far as computed
    mutable bool times_increase_ = true;
};

class MetricHistory {
public:
    // Makes the field known without a sample (its history reads as empty, its current value as missing).
    void add_field(const fields::SimulationField& field);
    // Appends a sample; an absent value is NaN. A sample of the newest sample's block replaces it; one of
    // an older block fails ("sample of block B is older than the newest, block N").
    Result<void, ExprError> record(const fields::SimulationField& field, std::uint64_t block,
                                   std::optional<num::Decimal> value);

    // The field's history, or null when it was never added nor recorded.
    const FieldHistory* find(const fields::SimulationField& field) const;
    // Every field added or recorded, in the order each was first added: the order the saved form lists them in,
    // so that a history read back lists them as the one written.
    const core::OrderedMap<fields::SimulationField, FieldHistory>& fields() const noexcept { return fields_; }

private:
    core::OrderedMap<fields::SimulationField, FieldHistory> fields_;
};

}  // namespace ombrelix::expr
