// The digit loop of integer texts against a digit-by-digit reading: values, and which error comes first when
// a text is both too large and holds a bad digit.
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "ombrelix/num/digit_text.hpp"

namespace ombrelix::num {
namespace {

// One checked multiply-add per digit.
template <unsigned Bits>
Result<Uint<Bits>, DigitTextError> digit_by_digit(std::string_view text, unsigned base) {
    using Kind = DigitTextError::Kind;
    // A default Uint is zero, so the empty text, or one of only underscores, reads as 0.
    Uint<Bits> value;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Underscores are skipped anywhere, so "1_000_000" reads as 1000000.
        if (text[i] == '_') continue;
        // Each character is checked in order, so the first fault met decides the error. A bad
        // character before the overflow wins; an overflow reached before it wins instead.
        const int d = ascii::digit_value(text[i]);
        // A negative digit value means the character is no digit in any base. The error carries
        // the whole UTF-8 character at i, so "é" is reported whole.
        if (d < 0) return err(DigitTextError{Kind::InvalidDigit, std::string(record::utf8_char_at(text, i)), 0, base});
        // The character is a digit but not in this base, such as 'a' (10) in base 10 or '2' in
        // base 2.
        if (static_cast<unsigned>(d) >= base) return err(DigitTextError{Kind::DigitOutOfRange, {}, d, base});
        // A checked multiply-add: overflow in either step stops reading with TooLarge. For
        // example, the 78-digit 2^256 overflows only at its last digit.
        auto next = checked_mul(value, Uint<Bits>(base));
        if (next) next = checked_add(*next, Uint<Bits>(static_cast<unsigned>(d)));
        if (!next) return err(DigitTextError{Kind::TooLarge, {}, 0, base});
        value = *next;
    }
    return value;
}

// Renders a value or an error as one string, so the value, the error kind and the error detail are
// compared at once.
template <unsigned Bits>
std::string outcome(const Result<Uint<Bits>, DigitTextError>& r) {
    return r.ok() ? r.value().to_string() : "error: " + r.error().text("too large");
}

template <unsigned Bits>
void expect_as_digit_by_digit(std::string_view text, unsigned base) {
    EXPECT_EQ(outcome<Bits>(parse_digit_text<Bits>(text, base)), outcome<Bits>(digit_by_digit<Bits>(text, base)))
        << Bits << " bits, base " << base << ": " << text;
}

// The expected strings hold for 256 bits. The narrower widths are only compared with the
// reference, since most of these texts overflow them.
TEST(DigitText, ValuesAndFirstErrors) {
    const struct {
        const char* text;
        unsigned base;
        const char* expected;  // for 256 bits
    } cases[] = {
        {"", 10, "0"},
        {"0", 10, "0"},
        {"1_000_000", 10, "1000000"},
        {"18446744073709551615", 10, "18446744073709551615"},
        {"18446744073709551616", 10, "18446744073709551616"},
        {"10000000000000000000000000000000000000000", 10, "10000000000000000000000000000000000000000"},
        {"ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff", 16,
         "115792089237316195423570985008687907853269984665640564039457584007913129639935"},
        {"115792089237316195423570985008687907853269984665640564039457584007913129639936", 10, "error: too large"},
        // Too large before the bad digit: too large; the bad digit first: the bad digit.
        {"1157920892373161954235709850086879078532699846656405640394575840079131296399360#", 10, "error: too large"},
        {"11579208923731619542357098500868790785326998466564056403945758400791312963993#0", 10,
         "error: invalid digit: #"},
        {"1157920892373161954235709850086879078532699846656405640394575840079131296399359", 10, "error: too large"},
        {"12a4", 10, "error: digit 10 is out of range for base 10"},
        {"102", 2, "error: digit 2 is out of range for base 2"},
        {"12é", 10, "error: invalid digit: é"},
        {"zz", 36, "1295"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(outcome<256>(parse_digit_text<256>(c.text, c.base)), c.expected) << c.text;
        expect_as_digit_by_digit<256>(c.text, c.base);
        expect_as_digit_by_digit<128>(c.text, c.base);
        expect_as_digit_by_digit<24>(c.text, c.base);
    }
}

// Random texts of every length around the widths, with a bad digit now and then.
TEST(DigitText, RandomTextsReadAsDigitByDigit) {
    // A fixed seed, so a failing text comes back on every run.
    std::mt19937_64 random(53);
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    for (int round = 0; round < 3000; ++round) {
        const unsigned base = std::array<unsigned, 5>{2, 8, 10, 16, 36}[std::size_t(pick(0, 4))];
        std::string text;
        // Lengths up to 90 straddle every width: 90 binary digits overflow 24 and 64 bits, and 90
        // base-36 digits (about 465 bits) overflow 256.
        const int length = pick(0, 90);
        for (int i = 0; i < length; ++i) {
            // About one character in a hundred each is '_', '#' or 'z'. 'z' (35) is out of range
            // in every base but 36, and '#' is never a digit.
            const int roll = pick(0, 99);
            if (roll == 0)
                text += '_';
            else if (roll == 1)
                text += '#';
            else if (roll == 2)
                text += 'z';
            else
                text += "0123456789abcdefghijklmnopqrstuvwxyz"[pick(0, int(base) - 1)];
        }
        expect_as_digit_by_digit<256>(text, base);
        expect_as_digit_by_digit<160>(text, base);
        expect_as_digit_by_digit<64>(text, base);
        expect_as_digit_by_digit<24>(text, base);
    }
}

}  // namespace
}  // namespace ombrelix::num
