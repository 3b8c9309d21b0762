#pragma once
// A full summary of a sample's distribution over its finite values: percentiles, robust statistics and
// shape. NaN and infinities are left out before anything is computed.
#include <cstdint>
#include <span>

namespace ombrelix::stats {

struct DistributionSummary {
    std::uint64_t count;  // finite values that entered the summary
    double min;
    double p01, p05, p10, p25, p50, p75, p90, p95, p99;
    double max;
    double mean;
    double std;
    double iqr;  // p75 - p25
    double mad;  // median absolute deviation from p50, unscaled
    double skewness;
    double kurtosis;  // excess
    double cv;        // std / |mean|; NaN when the mean is within 1e-15 of zero
};

DistributionSummary distribution_summary(std::span<const double> values);

}  // namespace ombrelix::stats
