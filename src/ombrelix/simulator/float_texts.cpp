/*
 * Gives the two message texts of a double: display_f64 works from the plain text, debug_f64 from
 * the JSON text.
 */
#include "ombrelix/simulator/float_texts.hpp"

#include <cmath>

#include "ombrelix/record/float_text.hpp"

namespace ombrelix::simulator {

std::string display_f64(double value) {
    std::string text = record::plain_float_text(value);
    // Only finite values lose ".0": "2.0" becomes "2", while NaN and inf texts stay as given.
    if (std::isfinite(value) && text.ends_with(".0")) text.resize(text.size() - 2);
    return text;
}

std::string debug_f64(double value) {
    // Special values are handled before json_float_text, which is never given them.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    return record::json_float_text(value);
}

}  // namespace ombrelix::simulator
