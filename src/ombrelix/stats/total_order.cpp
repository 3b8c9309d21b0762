#include "ombrelix/stats/total_order.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace ombrelix::stats {

namespace {

constexpr std::uint64_t sign_bit = std::uint64_t{1} << 63;

// An unsigned integer whose order is the total order of the doubles: negative values have all their bits
// flipped, the others only their sign bit. The mapping is undone by from_key.
std::uint64_t to_key(double x) {
    const auto bits = std::bit_cast<std::uint64_t>(x);
    const std::uint64_t negative = bits >> 63;
    return bits ^ ((0 - negative) | sign_bit);  // branch-free: signs of returns are unpredictable
}

double from_key(std::uint64_t key) {
    const std::uint64_t was_negative = (key >> 63) ^ 1;
    return std::bit_cast<double>(key ^ ((0 - was_negative) | sign_bit));
}

std::vector<double> from_keys(std::span<const std::uint64_t> keys) {
    std::vector<double> out(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) out[i] = from_key(keys[i]);
    return out;
}

// The key at rank j of the ascending order (j below the length of x). One counting pass over the top 16
// bits of the keys finds the group of keys that holds rank j; only that group is gathered and selected,
// which is much cheaper than selecting among all the values.
std::uint64_t key_at_rank(std::span<const double> x, std::size_t j) {
    constexpr int shift = 48;
    std::vector<std::size_t> counts(std::size_t{1} << (64 - shift));
    for (double v : x) ++counts[to_key(v) >> shift];
    std::size_t group = 0;
    std::size_t below = 0;
    while (below + counts[group] <= j) below += counts[group++];

    std::vector<std::uint64_t> candidates;
    candidates.reserve(counts[group]);
    for (double v : x) {
        const std::uint64_t key = to_key(v);
        if ((key >> shift) == group) candidates.push_back(key);
    }
    const auto nth = candidates.begin() + static_cast<std::ptrdiff_t>(j - below);
    std::nth_element(candidates.begin(), nth, candidates.end());
    return *nth;
}

}  // namespace

std::vector<double> sorted_copy(std::span<const double> x) {
    std::vector<std::uint64_t> keys(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) keys[i] = to_key(x[i]);
    std::sort(keys.begin(), keys.end());
    return from_keys(keys);
}

double nth_smallest(std::span<const double> x, std::size_t j) { return from_key(key_at_rank(x, j)); }

std::vector<double> smallest_sorted(std::span<const double> x, std::size_t k) {
    k = std::min(k, x.size());
    if (k == 0) return {};
    // Everything below the k-th smallest key, then as many copies of that key as complete the k: keys that
    // compare equal are the same bits, so which of the equal values is taken does not matter.
    const std::uint64_t last = key_at_rank(x, k - 1);
    std::vector<std::uint64_t> keys;
    keys.reserve(k);
    for (double v : x) {
        const std::uint64_t key = to_key(v);
        if (key < last) keys.push_back(key);
    }
    keys.resize(k, last);
    std::sort(keys.begin(), keys.end());
    return from_keys(keys);
}

}  // namespace ombrelix::stats
