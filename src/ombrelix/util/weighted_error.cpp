/*
 * Maps each WeightedError to the message shown to a user and to the bare name of its variant.
 */
#include "ombrelix/util/weighted_error.hpp"

namespace ombrelix::util {

std::string text(WeightedError e) {
    switch (e) {
        case WeightedError::NoItem: return "No weights provided in distribution";
        case WeightedError::InvalidWeight: return "A weight is invalid in distribution";
        case WeightedError::AllWeightsZero: return "All weights are zero in distribution";
        case WeightedError::TooMany: return "Too many weights (hit u32::MAX) in distribution";
    }
    // A value matching no case, such as an integer cast to the enum, gives an empty text.
    return {};
}

std::string debug_text(WeightedError e) {
    switch (e) {
        case WeightedError::NoItem: return "NoItem";
        case WeightedError::InvalidWeight: return "InvalidWeight";
        case WeightedError::AllWeightsZero: return "AllWeightsZero";
        case WeightedError::TooMany: return "TooMany";
    }
    // As in `text`, a value outside the four variants gives an empty string.
    return {};
}

}  // namespace ombrelix::util
