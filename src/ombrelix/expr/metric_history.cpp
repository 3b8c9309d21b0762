/*
 * Keeps per-field sample lists for conditions: record appends or replaces samples, keeping values_
 * parallel to samples_, and times converts blocks to timestamps lazily, caching them and latching
 * whether they strictly increase.
 */
#include "ombrelix/expr/metric_history.hpp"

#include "ombrelix/expr/block_time.hpp"

namespace ombrelix::expr {

Result<std::span<const stats::Timestamp>, ExprError> FieldHistory::times(const core::BlockClock& clock) const {
    // Only samples past the cached prefix are converted, so samples recorded after an earlier call
    // get their times on the next call; cached times assume the same clock every time.
    while (times_.size() < samples_.size()) {
        const std::uint64_t block = samples_[times_.size()].block;
        auto time = clock.timestamp_at(block);
        if (!time) return err(ExprError(ExprError::Clock{std::move(time).error()}));
        const stats::Timestamp instant = OMBRELIX_TRY(series_instant(*time, block));
        // Once cleared, the flag is never set again, since earlier times are never recomputed.
        if (!times_.empty() && instant <= times_.back()) times_increase_ = false;
        times_.push_back(instant);
    }
    return std::span<const stats::Timestamp>(times_);
}

// Default-inserts an empty history; adding a field again keeps its first position and its samples.
void MetricHistory::add_field(const fields::SimulationField& field) { (void)fields_[field]; }

Result<void, ExprError> MetricHistory::record(const fields::SimulationField& field, std::uint64_t block,
                                              std::optional<num::Decimal> value) {
    FieldHistory& history = fields_[field];
    const num::Decimal sample = value.value_or(num::Decimal::nan());
    if (!history.samples_.empty()) {
        MetricSample& newest = history.samples_.back();
        if (block < newest.block) return err(ExprError::older_sample(block, newest.block));
        if (block == newest.block) {
            newest.value = sample;  // same block, same time: a computed time stays valid
            // values_ is overwritten too, so it stays index-for-index with samples_.
            history.values_.back() = sample.to_f64();
            return {};
        }
    }
    history.samples_.push_back(MetricSample{block, sample});
    history.values_.push_back(sample.to_f64());
    return {};
}

const FieldHistory* MetricHistory::find(const fields::SimulationField& field) const {
    const auto found = fields_.find(field);
    return found == fields_.end() ? nullptr : &found->second;
}

}  // namespace ombrelix::expr
