/*
 * Tests the ASCII helpers. digit_value gives the value of a digit or letter up to 35, hex_value
 * only up to 15, and both give -1 otherwise. take_radix_prefix removes a 0x, 0o or 0b prefix in
 * either case and returns its base, or returns 10 and leaves the text as it is.
 */
#include <string_view>

#include <gtest/gtest.h>

#include "ombrelix/base/ascii.hpp"

namespace ombrelix {
namespace {

TEST(Ascii, DigitValues) {
    struct Case {
        char c;
        int digit;
        int hex;
    };
    // 'g' is a digit in base 36 but not in hex. A byte outside ASCII gives -1 in both.
    for (const Case& k : {Case{'0', 0, 0}, Case{'9', 9, 9}, Case{'a', 10, 10}, Case{'F', 15, 15}, Case{'g', 16, -1},
                          Case{'Z', 35, -1}, Case{'_', -1, -1}, Case{'\xe9', -1, -1}}) {
        EXPECT_EQ(ascii::digit_value(k.c), k.digit) << k.c;
        EXPECT_EQ(ascii::hex_value(k.c), k.hex) << k.c;
        EXPECT_EQ(ascii::is_hex_digit(k.c), k.hex >= 0) << k.c;
    }
}

TEST(Ascii, RadixPrefix) {
    struct Case {
        std::string_view text;
        unsigned base;
        std::string_view rest;
    };
    for (const Case& k :
         {Case{"0x1f", 16, "1f"}, Case{"0X1F", 16, "1F"}, Case{"0o17", 8, "17"}, Case{"0B101", 2, "101"},
          Case{"0x", 16, ""}, Case{"0", 10, "0"}, Case{"012", 10, "012"}, Case{"x12", 10, "x12"}, Case{"", 10, ""}}) {
        std::string_view text = k.text;
        EXPECT_EQ(ascii::take_radix_prefix(text), k.base) << k.text;
        EXPECT_EQ(text, k.rest) << k.text;
    }
}

}  // namespace
}  // namespace ombrelix
