#pragma once
// Parsers of the numeric and date columns of the embedded tables. Each failure is a conversion error whose
// detail is a short reason that the table loaders put after the offending field in their messages.
#include <cstdint>
#include <string_view>

#include "ombrelix/base/result.hpp"
#include "ombrelix/data/errors/data_format_error.hpp"
#include "ombrelix/record/date_time.hpp"

namespace ombrelix::data {

// An optional "+" (and "-" for signed types), then one or more ASCII digits; the value must fit T.
// Reasons: "cannot parse integer from empty string", "invalid digit found in string",
// "number too large to fit in target type", "number too small to fit in target type".
template <class T>
Result<T, DataFormatError> parse_table_integer(std::string_view field);

extern template Result<std::uint8_t, DataFormatError> parse_table_integer(std::string_view);
extern template Result<std::uint32_t, DataFormatError> parse_table_integer(std::string_view);
extern template Result<std::uint64_t, DataFormatError> parse_table_integer(std::string_view);
extern template Result<std::int64_t, DataFormatError> parse_table_integer(std::string_view);

// Optional sign, digits with an optional fraction and exponent, or inf / infinity / nan in any case.
// Reasons: "cannot parse float from empty string", "invalid float literal". Magnitudes beyond the double
// range become infinity or zero, as in any decimal reader.
Result<double, DataFormatError> parse_table_float(std::string_view field);

// A date and time of day without zone, in the layout "%Y-%m-%d %H:%M:%S" (year of 1 to 4 digits, or signed
// with any number; the other parts 1 or 2 digits; white space before each number and for the space), taken
// as UTC. A second of 60 is a leap second (second 59 plus a whole second of nanoseconds). Reasons: "input
// is out of range", "input contains invalid characters", "premature end of input", "trailing input".
Result<record::UtcDateTime, DataFormatError> parse_table_date(std::string_view field);

}  // namespace ombrelix::data
