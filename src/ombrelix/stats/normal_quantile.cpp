/*
 * Provides the standard normal quantile and the Cornish-Fisher expansion that corrects it for
 * skewness and excess kurtosis. cornish_fisher_var chains the two to turn moments into a loss
 * figure.
 */
#include "ombrelix/stats/normal_quantile.hpp"

#include <cmath>
#include <limits>

namespace ombrelix::stats {

double normal_quantile(double p) {
    constexpr double infinity = std::numeric_limits<double>::infinity();
    if (std::isnan(p)) return p;
    if (p <= 0.0) return -infinity;
    if (p >= 1.0) return infinity;
    if (std::fabs(p - 0.5) < 1e-15) return 0.0;

    constexpr double c0 = 2.515517, c1 = 0.802853, c2 = 0.010328;
    constexpr double d1 = 1.432788, d2 = 0.189269, d3 = 0.001308;
    // The rational formula gives the upper tail: q folds p onto (0, 0.5], and the sign is restored
    // at the end; p = 0.975 gives q = 0.025 and t ≈ 2.716.
    const double q = std::fmin(p, 1.0 - p);
    const double t = std::sqrt(-2.0 * std::log(q));
    const double t2 = t * t;
    const double t3 = t2 * t;
    const double z = t - (c0 + c1 * t + c2 * t2) / (1.0 + d1 * t + d2 * t2 + d3 * t3);
    return p < 0.5 ? -z : z;
}

double cornish_fisher_z(double z_normal, double skewness, double kurtosis) {
    const double z = z_normal;
    const double s = skewness;
    const double k = kurtosis;
    const double z2 = z * z;
    const double z3 = z2 * z;
    return z + (z2 - 1.0) * s / 6.0 + (z3 - 3.0 * z) * k / 24.0 - (2.0 * z3 - 5.0 * z) * (s * s) / 36.0;
}

double cornish_fisher_var(double confidence, double mean, double std, double skewness, double kurtosis) {
    const double z = normal_quantile(1.0 - confidence);
    const double adjusted = cornish_fisher_z(z, skewness, kurtosis);
    // With zero skewness and kurtosis, confidence 0.95, mean 0 and std 0.02, z ≈ -1.645 and the
    // loss is about 0.0329.
    return -(mean + std * adjusted);
}

}  // namespace ombrelix::stats
