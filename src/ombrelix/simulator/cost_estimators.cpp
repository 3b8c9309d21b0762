/*
 * Stores and restores the constant deviation estimator as a one-field record, and computes its
 * estimate, which ignores the trade, the oracle and the generator.
 */
#include "ombrelix/simulator/cost_estimators.hpp"

#include <cmath>

#include "ombrelix/record/forms.hpp"
#include "ombrelix/record/record_desc.hpp"

namespace ombrelix::simulator {
namespace {

struct ConstantDeviationRecord {
    double deviation = 0.0;
};

// Built once on first call as a function-local static, and used by both the write and the read
// path.
const record::RecordDesc& describe(record::Tag<ConstantDeviationRecord>) {
    static const auto desc =
        record::RecordBuilder<ConstantDeviationRecord>("ConstantDeviationEstimator")
            .field("deviation", &ConstantDeviationRecord::deviation, record::with<record::ExactF64>)
            .build();
    return desc;
}

}  // namespace

// The sign is dropped: a deviation of -0.02 estimates 0.02, as does 0.02.
double ConstantDeviationEstimator::estimate(const ExecutionCostInputs&, const SpotOracle&, util::PcgRng&) const {
    return std::fabs(deviation_);
}

void ConstantDeviationEstimator::write_record(record::Writer& w) const {
    record::Codec<ConstantDeviationRecord>::write(w, ConstantDeviationRecord{deviation_});
}

Result<std::unique_ptr<ExecutionCostEstimator>, record::ReadError> read_constant_deviation_estimator(
    record::Reader& r) {
    const ConstantDeviationRecord saved = OMBRELIX_TRY(record::read_new<ConstantDeviationRecord>(r));
    // The saved deviation keeps its sign; only estimate takes its absolute value.
    return std::unique_ptr<ExecutionCostEstimator>(std::make_unique<ConstantDeviationEstimator>(saved.deviation));
}

}  // namespace ombrelix::simulator
