#pragma once
// Standard normal draws by the ziggurat method (Marsaglia and Tsang) with 256 layers and the tail from
// 3.654152885361009: one 64-bit draw per sample in almost every case, a second for the rare wedge test.
#include "ombrelix/util/pcg_rng.hpp"

namespace ombrelix::util {

inline constexpr double kZigguratTailStart = 3.654152885361009;

double ziggurat_standard_normal(PcgRng& rng) noexcept;

}  // namespace ombrelix::util
