/*
 * Filters a list down to its finite elements, keeping their order; reserving the input's size
 * means the vector is never reallocated.
 */
#include "ombrelix/stats/sample_moments.hpp"

#include <cmath>

namespace ombrelix::stats {

std::vector<double> finite_values(std::span<const double> x) {
    std::vector<double> kept;
    kept.reserve(x.size());
    for (double v : x) {
        if (std::isfinite(v)) kept.push_back(v);
    }
    return kept;
}

}  // namespace ombrelix::stats
