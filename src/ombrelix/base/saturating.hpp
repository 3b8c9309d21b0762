#pragma once
// Unsigned sums that stop at the type's largest value instead of wrapping.
#include <cstdint>
#include <limits>

namespace ombrelix {

constexpr std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    constexpr std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
    return a > max - b ? max : a + b;
}

}  // namespace ombrelix
