/*
 * Formats the error message. The prefix reads "Uint" even for signed targets, and any reason other
 * than Negative is reported as too large.
 */
#include "ombrelix/num/conversion_error.hpp"

#include <fmt/format.h>

namespace ombrelix::num {

std::string ConversionError::text() const {
    const char* type = target_signed ? "Int" : "Uint";
    if (reason == Reason::Negative) {
        return fmt::format("Uint conversion error: Negative values cannot be represented as {}<{}>", type, target_bits);
    }
    return fmt::format("Uint conversion error: Value is too large for {}<{}>", type, target_bits);
}

}  // namespace ombrelix::num
