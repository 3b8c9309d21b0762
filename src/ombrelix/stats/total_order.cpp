#include "ombrelix/stats/total_order.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace ombrelix::stats {

namespace {

// Maps a double to an integer whose signed order is the total order of the doubles. The mapping is its own
// inverse: it flips every bit but the sign of negative values.
std::int64_t total_order_key(std::int64_t bits) {
    return bits ^ static_cast<std::int64_t>(static_cast<std::uint64_t>(bits >> 63) >> 1);
}

std::vector<std::int64_t> keys_of(std::span<const double> x) {
    std::vector<std::int64_t> keys(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) keys[i] = total_order_key(std::bit_cast<std::int64_t>(x[i]));
    return keys;
}

std::vector<double> values_of(std::span<const std::int64_t> keys) {
    std::vector<double> out(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) out[i] = std::bit_cast<double>(total_order_key(keys[i]));
    return out;
}

}  // namespace

std::vector<double> sorted_copy(std::span<const double> x) {
    std::vector<std::int64_t> keys = keys_of(x);
    std::sort(keys.begin(), keys.end());
    return values_of(keys);
}

double nth_smallest(std::span<const double> x, std::size_t j) {
    std::vector<std::int64_t> keys = keys_of(x);
    std::nth_element(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(j), keys.end());
    return std::bit_cast<double>(total_order_key(keys[j]));
}

std::vector<double> smallest_sorted(std::span<const double> x, std::size_t k) {
    k = std::min(k, x.size());
    std::vector<std::int64_t> keys = keys_of(x);
    if (k < keys.size()) std::nth_element(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(k), keys.end());
    std::sort(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(k));
    return values_of(std::span<const std::int64_t>(keys).first(k));
}

}  // namespace ombrelix::stats
