#include "ombrelix/uniswap_v3/metrics/lvr_growth.hpp"

namespace ombrelix::uniswap_v3 {
namespace {

// a + b = sum + error exactly (Knuth's two-sum; the build keeps every operation
// rounded on its own).
struct TwoSum {
    double sum;
    double error;
};

TwoSum two_sum(double a, double b) {
    const double sum = a + b;
    const double b_part = sum - a;
    return {sum, (a - (sum - b_part)) + (b - b_part)};
}

}  // namespace

void LvrGrowth::add(double rate) {
    const TwoSum s = two_sum(high, rate);
    const double error = low + s.error;
    high = s.sum + error;
    low = error - (high - s.sum);
}

double LvrGrowth::since(const LvrGrowth& earlier) const {
    const TwoSum s = two_sum(high, -earlier.high);
    return s.sum + (s.error + (low - earlier.low));
}

}  // namespace ombrelix::uniswap_v3
