#pragma once
// Float texts. The JSON text is the shortest digit string that reads back to the same double, laid out as
// 1.0, 1e16, 0.00001, 1e-6, 1.5e-7, -0.0; the plain text (messages about floats from non-JSON sources) is the
// same digits in positional notation with ".0" added to whole values.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ombrelix::record {

// Appends the JSON text of a finite double; non-finite values are the caller's business (JSON writes null).
void append_json_float(std::string& out, double v);
// The same into `buf` (at least 40 bytes); returns the length.
std::size_t json_float_chars(char* buf, double v);
std::string json_float_text(double v);

// Positional notation: 10000000000000000.0, 0.0000001, NaN, inf, -inf.
std::string plain_float_text(double v);

// Decimal digits of 128-bit integers.
std::string u128_text(unsigned __int128 v);
std::string i128_text(__int128 v);
// The value of a text of decimal digits only (no sign), when it has one and it fits 128 bits.
std::optional<unsigned __int128> parse_u128_digits(std::string_view text);

}  // namespace ombrelix::record
