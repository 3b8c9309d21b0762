// Reading decimal texts: plain ("-1_000.25", ".5", "1."), scientific ("2.5E-3") and "nan".
#include <algorithm>
#include <string>

#include "ombrelix/base/ascii.hpp"
#include "ombrelix/num/decimal.hpp"
#include "ombrelix/num/decimal_rounding.hpp"

namespace ombrelix::num {

namespace {

using Parsed = Result<Decimal, DecimalError>;

Parsed fail(DecimalErrorKind kind) { return err(DecimalError{kind}); }

// [+-] digits [. digits], an underscore after any digit. Fraction digits beyond 28 places or 96 bits are
// rounded half to even; an integer part beyond 96 bits is an error.
Parsed parse_plain(std::string_view text) {
    const char* p = text.data();
    const char* const end = p + text.size();
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    std::uint32_t scale = 0;
    bool after_digit = false;
    bool in_fraction = false;
    // The first 19 digits fit 64 bits and can neither leave 96 bits nor 28 places: no checks needed.
    std::uint64_t head = 0;
    int head_digits = 0;
    for (; p != end && head_digits < 19; ++p) {
        const char c = *p;
        if (ascii::is_digit(c)) {
            head = head * 10 + static_cast<std::uint64_t>(c - '0');
            ++head_digits;
            scale += in_fraction ? 1 : 0;
            after_digit = true;
        } else if (c == '.' && !in_fraction) {
            in_fraction = true;
            after_digit = false;
        } else {
            break;
        }
    }
    u128 m = head;
    bool any_digit = head_digits > 0;
    // Once the mantissa is full, further fraction digits only decide the rounding.
    bool dropping = false;
    std::uint8_t round_digit = 0;
    bool sticky = false;
    for (; p != end; ++p) {
        const char c = *p;
        if (ascii::is_digit(c)) {
            const auto d = static_cast<std::uint8_t>(c - '0');
            any_digit = after_digit = true;
            if (dropping) {
                sticky = sticky || d != 0;
            } else if (!in_fraction) {
                m = m * 10 + d;
                if (m >= kMantissaLimit) return fail(DecimalErrorKind::Overflow);
            } else if (scale == Decimal::kMaxScale || m * 10 + d >= kMantissaLimit) {
                dropping = true;
                round_digit = d;
            } else {
                m = m * 10 + d;
                ++scale;
            }
        } else if (c == '_' && after_digit) {
            after_digit = false;
        } else if (c == '.' && !in_fraction) {
            in_fraction = true;
            after_digit = false;
        } else {
            return fail(DecimalErrorKind::InvalidText);
        }
    }
    if (!any_digit) return fail(text.empty() ? DecimalErrorKind::Empty : DecimalErrorKind::InvalidText);
    if (!dropping) return DecimalBuilder::make(m, scale, negative);
    const bool up = round_digit > 5 || (round_digit == 5 && (sticky || (m & 1) != 0));
    if (!up) return DecimalBuilder::make(m, scale, negative);
    if (m + 1 < kMantissaLimit) return DecimalBuilder::make(m + 1, scale, negative);
    // 2^96 - 1 rounded up: round again one digit higher.
    const auto fitted = round_to_fit(m, scale, 1, true);
    if (!fitted) return fail(DecimalErrorKind::Overflow);
    return DecimalBuilder::make(fitted->mantissa, fitted->scale, negative);
}

// A sign and one or more digits whose magnitude fits 32 bits.
Result<std::int64_t, DecimalError> parse_exponent(std::string_view text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == text.size()) return err(DecimalError{DecimalErrorKind::InvalidExponent});
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (!ascii::is_digit(text[i])) return err(DecimalError{DecimalErrorKind::InvalidExponent});
        value = value * 10 + (text[i] - '0');
        if (value > UINT32_MAX) return err(DecimalError{DecimalErrorKind::InvalidExponent});
    }
    return negative ? -value : value;
}

Parsed parse_scientific(std::string_view text, const DecimalError& plain_error) {
    const auto cut = text.find_first_of("eE");
    if (cut == std::string_view::npos) return err(plain_error);
    const Decimal base = OMBRELIX_TRY(parse_plain(text.substr(0, cut)));
    const std::int64_t exponent = OMBRELIX_TRY(parse_exponent(text.substr(cut + 1)));
    const std::int64_t scale = base.scale();
    if (exponent < 0) {
        if (scale - exponent > Decimal::kMaxScale) return fail(DecimalErrorKind::ScaleTooLarge);
        return DecimalBuilder::make(base.mantissa(), static_cast<std::uint32_t>(scale - exponent),
                                    base.is_sign_negative());
    }
    if (exponent <= scale)
        return DecimalBuilder::make(base.mantissa(), static_cast<std::uint32_t>(scale - exponent),
                                    base.is_sign_negative());
    if (exponent > Decimal::kMaxScale) return fail(DecimalErrorKind::ScaleTooLarge);
    // m * 10^e at scale s with e > s has at least e trailing zeros: it is m * 10^(e - s) at scale 0.
    // Scaling by e - s rather than e keeps values like 7.9e28 that do fit.
    const u128 p = kPow10[static_cast<std::size_t>(exponent - scale)];
    if (base.mantissa() > Decimal::kMaxMantissa / p) return fail(DecimalErrorKind::Overflow);
    return DecimalBuilder::make(base.mantissa() * p, 0, base.is_sign_negative());
}

bool is_nan_text(std::string_view text) {
    return text.size() == 3 && (text[0] | 0x20) == 'n' && (text[1] | 0x20) == 'a' && (text[2] | 0x20) == 'n';
}

}  // namespace

Result<Decimal, DecimalError> Decimal::parse_number(std::string_view text) {
    Parsed plain = parse_plain(text);
    if (plain.ok()) return plain;
    return parse_scientific(text, plain.error());
}

Result<Decimal, DecimalError> Decimal::from_str(std::string_view text) {
    if (is_nan_text(text)) return nan();
    Parsed first = parse_number(text);
    if (first.ok() || text.find('_') == std::string_view::npos) return first;
    std::string bare(text);
    bare.erase(std::remove(bare.begin(), bare.end(), '_'), bare.end());
    return parse_number(bare);
}

}  // namespace ombrelix::num
