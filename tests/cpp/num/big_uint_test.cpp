/*
 * Checks BigUint, held as 32-bit words with the least significant word first, against decimal text
 * in both directions. Small cases pin exact word vectors. Two slow reference converters defined
 * here then cross-check long values of three digit patterns at several sizes, and a 200,000-digit
 * text and powers of ten up to 10^255 must round-trip.
 */
#include <gtest/gtest.h>

#include <random>

#include "ombrelix/num/big_uint.hpp"

namespace ombrelix::num {
namespace {

TEST(BigUint, DigitsAndDecimalText) {
    struct Case {
        const char* decimal;
        std::vector<std::uint32_t> digits;
    };
    const Case cases[] = {
        {"0", {}},
        {"4294967296", {0, 1}},
        {"18446744073709551615", {4294967295u, 4294967295u}},
        {"18446744073709551616", {0, 0, 1}},
        {"1000000000000000000000000000000", {1073741824u, 1182068202u, 2670501072u, 12u}},
    };
    for (const Case& c : cases) {
        const BigUint v = *BigUint::parse(c.decimal);
        EXPECT_EQ(v.digits(), c.digits) << c.decimal;
        EXPECT_EQ(v.to_string(), c.decimal);
    }
    // Zero words at the top are dropped, so {5, 0, 0} equals 5; the same trimming makes the empty
    // vector the form of zero, as the "0" case expects.
    EXPECT_EQ(BigUint::from_digits({5, 0, 0}), BigUint(5));
    EXPECT_LT(BigUint(7), *BigUint::parse("4294967296"));
    EXPECT_FALSE(BigUint::parse("12a"));
    EXPECT_FALSE(BigUint::parse(""));
    EXPECT_EQ(BigUint::parse("000000000000000000000000000000000000042")->to_string(), "42");
}

// The decimal text by repeated division by ten, and the value by repeated multiplication by ten: slow and
// plainly right.
std::string reference_text(std::vector<std::uint32_t> digits) {
    std::string out;
    while (!digits.empty()) {
        std::uint64_t rem = 0;
        for (std::size_t i = digits.size(); i-- > 0;) {
            // rem is below 10 and a word below 2^32, so v stays under 10·2^32 and its quotient
            // fits back in one word. Walking from the top word down carries each remainder into
            // the next lower word, and what is left at the bottom is the lowest decimal digit.
            const std::uint64_t v = (rem << 32) | digits[i];
            digits[i] = static_cast<std::uint32_t>(v / 10);
            rem = v % 10;
        }
        // Each pass yields the lowest remaining digit, so digits are prepended: for {0, 1}, which
        // is 4294967296, the first pass leaves 6 and the second 9.
        out.insert(out.begin(), char('0' + rem));
        while (!digits.empty() && digits.back() == 0) digits.pop_back();
    }
    return out.empty() ? "0" : out;
}
std::vector<std::uint32_t> reference_digits(std::string_view text) {
    std::vector<std::uint32_t> digits;
    for (char c : text) {
        // The text must hold only digit characters. v is at most (2^32-1)·10 + 9, so each carry is
        // at most 9; a non-zero carry past the top word becomes a new top word.
        std::uint64_t carry = std::uint64_t(c - '0');
        for (std::uint32_t& d : digits) {
            const std::uint64_t v = std::uint64_t(d) * 10 + carry;
            d = static_cast<std::uint32_t>(v);
            carry = v >> 32;
        }
        if (carry != 0) digits.push_back(static_cast<std::uint32_t>(carry));
    }
    while (!digits.empty() && digits.back() == 0) digits.pop_back();
    return digits;
}

// Long numbers are converted by halves: values on both sides of each split, of every digit pattern.
TEST(BigUint, LongNumbersAgreeWithTheSchoolbookConversion) {
    std::mt19937_64 random(14);
    for (std::size_t words : {63, 64, 65, 66, 127, 128, 129, 130, 300, 777}) {
        std::vector<std::uint32_t> ones(words, 0xffffffffu);
        std::vector<std::uint32_t> power(words, 0);
        power.push_back(1);
        std::vector<std::uint32_t> mixed(words);
        for (auto& d : mixed) d = static_cast<std::uint32_t>(random());
        // Setting the low bit of the top word keeps it non-zero, so from_digits trims nothing and
        // the parsed words compare equal to the input vector as is.
        mixed.back() |= 1;
        for (const auto& digits : {ones, power, mixed}) {
            const BigUint v = BigUint::from_digits(digits);
            const std::string text = reference_text(digits);
            EXPECT_TRUE(v.to_string() == text) << words << " words";
            EXPECT_TRUE(BigUint::parse(text)->digits() == digits) << words << " words";
        }
    }
    for (std::size_t length : {607, 608, 609, 1215, 1216, 1217, 2500}) {
        const std::string nines(length, '9');
        std::string power(length + 1, '0');
        power[0] = '1';
        std::string mixed(length, '0');
        for (char& c : mixed) c = char('0' + random() % 10);
        // A leading 7 keeps the random text free of leading zeros, which to_string would not
        // reproduce.
        mixed[0] = '7';
        for (const std::string& text : {nines, power, mixed}) {
            const auto v = BigUint::parse(text);
            EXPECT_TRUE(v->digits() == reference_digits(text)) << text.substr(0, 5) << ", " << length << " digits";
            EXPECT_TRUE(v->to_string() == text) << text.substr(0, 5) << ", " << length << " digits";
        }
    }
}

TEST(BigUint, TwoHundredThousandDigitsRoundTrip) {
    std::mt19937_64 random(200'000);
    std::string text(200'000, '0');
    for (char& c : text) c = char('0' + random() % 10);
    text[0] = '3';
    const auto v = BigUint::parse(text);
    ASSERT_TRUE(v);
    // 20,762 words of 32 bits hold exactly 664,384 bits.
    EXPECT_EQ(v->digits().size(), 20'762u);  // 3·10^199999 needs 664,384 bits
    EXPECT_TRUE(v->to_string() == text);
}

TEST(BigUint, PowersOfTen) {
    EXPECT_EQ(BigUint::power_of_ten(0), BigUint(1));
    EXPECT_EQ(BigUint::power_of_ten(19), BigUint(10'000'000'000'000'000'000u));
    // 10^19 still fits a 64-bit literal; 10^20 exceeds 2^64 and is 5·2^64 plus a remainder, hence
    // the top word 5.
    EXPECT_EQ(BigUint::power_of_ten(20).digits(), (std::vector<std::uint32_t>{1'661'992'960u, 1'808'227'885u, 5u}));
    // Token decimals run up to 255.
    for (unsigned k : {1u, 8u, 9u, 10u, 18u, 27u, 38u, 39u, 77u, 78u, 255u}) {
        std::string digits(k + 1, '0');
        digits.front() = '1';
        EXPECT_EQ(BigUint::power_of_ten(k).to_string(), digits) << k;
    }
}

}  // namespace
}  // namespace ombrelix::num
