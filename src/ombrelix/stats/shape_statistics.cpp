/*
 * Computes bias-corrected skewness and excess kurtosis. central_sums makes one pass over the
 * deviations from the mean and accumulates their second, third and fourth powers; each statistic
 * then scales those sums by the standard deviation and by factors in n.
 */
#include "ombrelix/stats/shape_statistics.hpp"

#include <cmath>

#include "ombrelix/stats/sample_moments.hpp"

namespace ombrelix::stats {

namespace {

struct CentralSums {
    double ss2 = 0.0;
    double ss3 = 0.0;
    double ss4 = 0.0;
};

CentralSums central_sums(std::span<const double> values) {
    // Equal values return their shared value from mean, so every deviation is exactly 0 and the
    // variance checks below fail.
    const double m = mean(values);
    CentralSums sums;
    for (double v : values) {
        const double d = v - m;
        const double d2 = d * d;
        sums.ss2 += d2;
        sums.ss3 += d2 * d;
        sums.ss4 += d2 * d2;
    }
    return sums;
}

}  // namespace

double skewness(std::span<const double> values) {
    if (values.size() < 3) return nan_value;
    const double n = static_cast<double>(values.size());
    const CentralSums sums = central_sums(values);
    const double variance = sums.ss2 / (n - 1.0);
    // A zero or NaN variance would make the divisions below infinite or NaN.
    if (!(variance > 0.0)) return nan_value;
    const double s = std::sqrt(variance);
    // Values 0, 0, 3 have mean 1, ss2 = 6 and ss3 = 6, so s = sqrt(3); this gives 6 * 3 / (5.196 *
    // 2), about 1.732.
    return sums.ss3 * n / ((s * s * s) * ((n - 1.0) * (n - 2.0)));
}

double kurtosis(std::span<const double> values) {
    if (values.size() < 4) return nan_value;
    const double n = static_cast<double>(values.size());
    const CentralSums sums = central_sums(values);
    const double variance = sums.ss2 / (n - 1.0);
    if (!(variance > 0.0)) return nan_value;
    const double s = std::sqrt(variance);
    const double v = s * s;  // the variance after the square root and back, as the formula is defined
    return sums.ss4 * (n * (n + 1.0)) / ((v * v) * ((n - 1.0) * (n - 2.0) * (n - 3.0))) -
           3.0 * ((n - 1.0) * (n - 1.0)) / ((n - 3.0) * (n - 2.0));
}

}  // namespace ombrelix::stats
