/*
 * Parses the integer, float and date columns of the embedded tables. Integers are delegated to
 * parse_integer_text, and only the four explicitly instantiated types exist. A float is first
 * checked against a strict literal grammar and only then converted with strtod_l in the "C"
 * locale. Dates go through DateScanner field by field, with range checks, and are converted with
 * utc_from_civil. Each internal parser reports a short string_view reason, and with_reason wraps
 * it into a DataFormatError conversion error.
 */
#include "ombrelix/data/tables/table_fields.hpp"

#include <locale.h>
#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string>
#include <type_traits>

#include "ombrelix/base/ascii.hpp"
#include "ombrelix/base/integer_text.hpp"

namespace ombrelix::data {

namespace {

constexpr std::string_view kEmptyFloat = "cannot parse float from empty string";
constexpr std::string_view kInvalidFloat = "invalid float literal";

// Only `text` is folded, so `lower` must already be in lower case.
bool equals_ignoring_case(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != lower[i]) return false;
    }
    return true;
}

// Returns 0 when `from` is at the end or at a non-digit.
std::size_t count_digits(std::string_view text, std::size_t from) {
    std::size_t i = from;
    while (i < text.size() && ascii::is_digit(text[i])) ++i;
    return i - from;
}

// Digits with an optional fraction (at least one digit on either side of the point) and an optional
// exponent with at least one digit.
bool is_decimal_literal(std::string_view body) {
    // For example, with "1.5e-3": whole is 1 and i is 1; the '.' and one fraction digit bring i to
    // 3; 'e' and '-' bring i to 5; one exponent digit brings i to 6, which equals the size, so the
    // result is true. ".5" and "5." pass, while ".", "1e" and "1x" fail.
    std::size_t i = 0;
    const std::size_t whole = count_digits(body, i);
    i += whole;
    std::size_t fraction = 0;
    if (i < body.size() && body[i] == '.') {
        fraction = count_digits(body, i + 1);
        i += 1 + fraction;
    }
    if (whole + fraction == 0) return false;
    if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
        ++i;
        if (i < body.size() && (body[i] == '+' || body[i] == '-')) ++i;
        const std::size_t exponent = count_digits(body, i);
        if (exponent == 0) return false;
        i += exponent;
    }
    return i == body.size();
}

// strtod in the "C" locale, whatever locale the host program has set; correctly rounded by glibc.
double c_locale_strtod(const std::string& text) {
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    // The literal was validated beforehand, so strtod consumes the whole string and the end
    // pointer is not needed.
    return strtod_l(text.c_str(), nullptr, c_locale);
}

Result<double, std::string_view> float_or_reason(std::string_view field) {
    if (field.empty()) return err(kEmptyFloat);
    // The sign is read from the original field before it is stripped from `body`.
    const bool negative = field.front() == '-';
    std::string_view body = field;
    if (body.front() == '+' || body.front() == '-') body.remove_prefix(1);
    const double sign = negative ? -1.0 : 1.0;
    // For example, "-Inf" gives negative infinity and "+NaN" gives a quiet NaN.
    if (equals_ignoring_case(body, "inf") || equals_ignoring_case(body, "infinity"))
        return sign * std::numeric_limits<double>::infinity();
    if (equals_ignoring_case(body, "nan")) return sign * std::numeric_limits<double>::quiet_NaN();
    // This grammar check rejects inputs that strtod alone would accept, such as hexadecimal
    // floats, leading white space and "infinit".
    if (!is_decimal_literal(body)) return err(kInvalidFloat);
    // The full field, sign included, goes to strtod, so the sign of finite values is applied
    // there.
    return c_locale_strtod(std::string(field));
}

constexpr std::string_view kOutOfRange = "input is out of range";
constexpr std::string_view kInvalid = "input contains invalid characters";
constexpr std::string_view kTooShort = "premature end of input";
constexpr std::string_view kTooLong = "trailing input";

// Reads the field from front to back, and each successful read removes what it consumed from
// rest_.
class DateScanner {
public:
    explicit DateScanner(std::string_view text) : rest_(text) {}

    void skip_space() {
        // Counts as white space the space character and the bytes from tab to carriage return
        // (tab, line feed, vertical tab, form feed, carriage return).
        while (!rest_.empty() && (rest_.front() == ' ' || (rest_.front() >= '\t' && rest_.front() <= '\r')))
            rest_.remove_prefix(1);
    }

    // One to `max_digits` digits, after optional white space.
    Result<std::int64_t, std::string_view> number(std::size_t max_digits) {
        skip_space();
        return digits(max_digits);
    }

    // The year: up to four digits, or a sign followed by any number of digits.
    Result<std::int64_t, std::string_view> year() {
        skip_space();
        // Only a signed year may have more than four digits. For example, "12345-..." reads 1234
        // as the year and then fails at the '-' literal on the '5' with "input contains invalid
        // characters".
        if (!rest_.empty() && (rest_.front() == '+' || rest_.front() == '-')) {
            const bool negative = rest_.front() == '-';
            rest_.remove_prefix(1);
            const std::int64_t v = OMBRELIX_TRY(digits(std::numeric_limits<std::size_t>::max()));
            return negative ? -v : v;
        }
        return digits(4);
    }

    // An exhausted input gives "premature end of input"; any other byte gives "input contains
    // invalid characters".
    Result<void, std::string_view> literal(char c) {
        if (rest_.empty()) return err(kTooShort);
        if (rest_.front() != c) return err(kInvalid);
        rest_.remove_prefix(1);
        return {};
    }

    bool at_end() const { return rest_.empty(); }

private:
    Result<std::int64_t, std::string_view> digits(std::size_t max_digits) {
        if (rest_.empty()) return err(kTooShort);
        std::int64_t value = 0;
        std::size_t i = 0;
        for (; i < rest_.size() && i < max_digits && ascii::is_digit(rest_[i]); ++i) {
            // Before each step the value must be at most (max - d) / 10, so that value * 10 + d
            // stays within the maximum. For example, with value 922337203685477580 and d = 8, the
            // bound is 922337203685477579, so the read fails as out of range instead of
            // overflowing.
            if (value > (std::numeric_limits<std::int64_t>::max() - (rest_[i] - '0')) / 10) return err(kOutOfRange);
            value = value * 10 + (rest_[i] - '0');
        }
        // No digit at all, as in "x", counts as invalid characters rather than an empty number.
        if (i == 0) return err(kInvalid);
        // Input is consumed only on success.
        rest_.remove_prefix(i);
        return value;
    }

    std::string_view rest_;
};

Result<std::int64_t, std::string_view> in_range(Result<std::int64_t, std::string_view> v, std::int64_t lo,
                                                std::int64_t hi) {
    // Errors pass through unchanged, and both bounds are inclusive.
    if (!v.ok()) return v;
    if (*v < lo || *v > hi) return err(kOutOfRange);
    return v;
}

Result<record::UtcDateTime, std::string_view> date_or_reason(std::string_view field) {
    DateScanner scan(field);
    record::CivilTime t;
    t.year = OMBRELIX_TRY(in_range(scan.year(), record::kMinYear, record::kMaxYear));
    // The month and day take at most two digits, so a three-digit month fails at the next '-'
    // literal.
    OMBRELIX_TRY(scan.literal('-'));
    t.month = static_cast<unsigned>(OMBRELIX_TRY(in_range(scan.number(2), 1, 12)));
    OMBRELIX_TRY(scan.literal('-'));
    // This check only covers 1 to 31; whether the day exists in that month is decided by
    // utc_from_civil below.
    t.day = static_cast<unsigned>(OMBRELIX_TRY(in_range(scan.number(2), 1, 31)));
    // Any run of white space, or none at all, separates the day from the hour, because the day
    // stops after two digits.
    scan.skip_space();
    t.hour = static_cast<unsigned>(OMBRELIX_TRY(in_range(scan.number(2), 0, 23)));
    OMBRELIX_TRY(scan.literal(':'));
    t.minute = static_cast<unsigned>(OMBRELIX_TRY(in_range(scan.number(2), 0, 59)));
    OMBRELIX_TRY(scan.literal(':'));
    const std::int64_t second = OMBRELIX_TRY(in_range(scan.number(2), 0, 60));
    // This is checked before the leap-second handling. Any leftover byte, including trailing white
    // space, fails with "trailing input".
    if (!scan.at_end()) return err(kTooLong);
    t.second = static_cast<unsigned>(std::min<std::int64_t>(second, 59));
    t.nanos = second == 60 ? 1'000'000'000u : 0u;
    // The day of a month that has fewer days.
    const auto utc = record::utc_from_civil(t);
    if (!utc) return err(kOutOfRange);
    return *utc;
}

// A parser's reason as the data layer's conversion error.
template <class T>
Result<T, DataFormatError> with_reason(Result<T, std::string_view> parsed) {
    // Copies the reason into an owned string inside the conversion error.
    if (!parsed.ok()) return err(DataFormatError::conversion(std::string(parsed.error())));
    return std::move(parsed).value();
}

}  // namespace

// Only the types instantiated below are defined. Using another T links only if both an
// instantiation here and an extern declaration in the header are added.
template <class T>
Result<T, DataFormatError> parse_table_integer(std::string_view field) {
    return with_reason(parse_integer_text<T>(field));
}

template Result<std::uint8_t, DataFormatError> parse_table_integer(std::string_view);
template Result<std::uint32_t, DataFormatError> parse_table_integer(std::string_view);
template Result<std::uint64_t, DataFormatError> parse_table_integer(std::string_view);
template Result<std::int64_t, DataFormatError> parse_table_integer(std::string_view);

Result<double, DataFormatError> parse_table_float(std::string_view field) {
    return with_reason(float_or_reason(field));
}

Result<record::UtcDateTime, DataFormatError> parse_table_date(std::string_view field) {
    return with_reason(date_or_reason(field));
}

}  // namespace ombrelix::data
