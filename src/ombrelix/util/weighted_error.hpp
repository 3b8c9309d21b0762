#pragma once
// Why a weighted choice cannot be made from a list of weights.
#include <cstdint>
#include <string>

namespace ombrelix::util {

enum class WeightedError : std::uint8_t {
    NoItem,          // "No weights provided in distribution"
    InvalidWeight,   // "A weight is invalid in distribution"
    AllWeightsZero,  // "All weights are zero in distribution"
    TooMany,         // "Too many weights (hit u32::MAX) in distribution"
};

std::string text(WeightedError e);
// The variant's name.
std::string debug_text(WeightedError e);

}  // namespace ombrelix::util
