#pragma once
// The two texts of a double in the engine's messages.
#include <string>

namespace ombrelix::simulator {

// For people: the shortest digits that read back to the same double, never an exponent, no fraction on a
// whole value (0, 1.5, 10000000000000000, NaN, inf).
std::string display_f64(double value);
// For developers: the same digits, always with a fraction or an exponent (0.0, 1.5, 1e16, NaN, -inf).
std::string debug_f64(double value);

}  // namespace ombrelix::simulator
