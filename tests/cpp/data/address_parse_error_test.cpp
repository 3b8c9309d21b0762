/*
 * Tests parse_hex_address and address_from_be_bytes, which build a 20-byte core::EthAddr from
 * "0x"-prefixed hex text or from a big-endian byte list. Failures come back as an error result.
 * parse_failure flattens that result to its error text, or to "parsed", so each case compares as a
 * plain string. The checks run in a fixed order: the prefix, then the count of forty digits, then
 * each digit.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ombrelix/data/address_parse_error.hpp"

namespace ombrelix::data {
namespace {

std::string parse_failure(std::string_view text) {
    auto r = parse_hex_address(text);
    return r.ok() ? "parsed" : r.error().text();
}

TEST(ParseHexAddress, ReadsFortyDigitsOfEitherCase) {
    const core::EthAddr a = parse_hex_address("0xA0b86991c6218b36c1d19d4a2e9eb0ce3606eB48").value();
    // Upper- and lower-case digits are both accepted, and lower_hex prints them all in lower case.
    EXPECT_EQ(a.lower_hex(), "0xa0b86991c6218b36c1d19d4a2e9eb0ce3606eb48");
}

TEST(ParseHexAddress, ChecksPrefixLengthThenDigits) {
    const std::string digits40(40, 'a');
    const std::string prefix = "input string has an invalid prefix";
    const std::string length = "input string has an invalid number of bytes";
    EXPECT_EQ(parse_failure(""), prefix);
    EXPECT_EQ(parse_failure("0"), prefix);
    // Only a lower-case "0x" counts as the prefix; "0X" and bare digits fail at the prefix check.
    EXPECT_EQ(parse_failure("0X" + digits40), prefix);
    EXPECT_EQ(parse_failure(digits40), prefix);
    EXPECT_EQ(parse_failure("0x" + std::string(39, 'a')), length);
    EXPECT_EQ(parse_failure("0x" + std::string(42, 'a')), length);
    EXPECT_EQ(parse_failure("0x" + std::string(38, 'g') + "a"), length);  // the length is checked first
    // The position counts digits after the prefix: ten 'a's put the 'g' at position 10.
    EXPECT_EQ(parse_failure("0x" + std::string(10, 'a') + "g" + std::string(29, 'a')), "Invalid byte g at position 10");
    // é is two bytes: the length is right, and its first byte (195) shows as the character Ã.
    EXPECT_EQ(parse_failure("0x" + std::string(38, 'a') + "\xc3\xa9"), "Invalid byte \xc3\x83 at position 38");
}

// Nineteen bytes are right-aligned, so index 0 stays 0 and byte value i lands at index i. An empty
// list gives a default-constructed EthAddr, and 21 bytes fail with the length error.
TEST(AddressFromBeBytes, FillsFromTheRight) {
    std::vector<std::uint8_t> bytes;
    for (std::uint8_t i = 1; i <= 19; ++i) bytes.push_back(i);
    const core::EthAddr a = address_from_be_bytes(bytes).value();
    EXPECT_EQ(a.bytes[0], 0);
    EXPECT_EQ(a.bytes[1], 1);
    EXPECT_EQ(a.bytes[19], 19);
    EXPECT_EQ(address_from_be_bytes({}).value(), core::EthAddr{});
    const std::vector<std::uint8_t> too_long(21, 0);
    EXPECT_EQ(address_from_be_bytes(too_long).error().text(), "input string has an invalid number of bytes");
}

}  // namespace
}  // namespace ombrelix::data
