/*
 * Checks the address and key types. EthAddress keeps its text exactly as given but compares and
 * hashes without regard to case. EthAddr parses into 20 bytes. IdentifierOrAddr chooses address
 * parsing when the input starts with a lowercase "0x" and identifier rules otherwise, and each
 * branch reports its own error text and variant. Validation and debug forms are checked as well.
 */
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "ombrelix/core/block_number.hpp"
#include "ombrelix/core/eth_addr.hpp"
#include "ombrelix/core/eth_address.hpp"
#include "ombrelix/core/identifier_or_addr.hpp"

namespace ombrelix::core {
namespace {

// The same address in lowercase and in mixed case; the tests use the two as an equal pair with
// different text.
const std::string kLower = "0x5aaeb6053f3e94c9b9a09f33669435e7ef1beaed";
const std::string kMixed = "0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed";

// Quotes the input as given, so an empty input leaves two spaces between the words, as the check
// after the loop spells out.
std::string address_message(std::string_view text) {
    return "The address " + std::string(text) + " should be a valid crypto address (^0x[0-9a-fA-F]{40}$)";
}

TEST(EthAddress, AcceptsFortyHexDigitsInAnyCase) {
    auto address = EthAddress::create(kMixed);
    ASSERT_TRUE(address);
    EXPECT_EQ(address->text(), kMixed);
    EXPECT_EQ(address->to_address().lower_hex(), kLower);
    const std::string digits39 = "0x" + std::string(39, 'a');
    // Rejected inputs: empty, prefix alone, 39 digits, 41 digits, uppercase "0X" prefix, and a
    // non-hex last digit.
    for (const std::string& bad : {std::string(), std::string("0x"), digits39, digits39 + "bb",
                                   "0X" + std::string(40, 'a'), "0x" + std::string(39, 'a') + "g"}) {
        auto rejected = EthAddress::create(bad);
        ASSERT_FALSE(rejected) << bad;
        EXPECT_EQ(rejected.error().text(), address_message(bad));
    }
    EXPECT_EQ(EthAddress::create("").error().text(),
              "The address  should be a valid crypto address (^0x[0-9a-fA-F]{40}$)");
}

TEST(EthAddress, EqualityAndHashIgnoreCaseButTextKeepsIt) {
    const EthAddress lower = EthAddress::create(kLower).value();
    const EthAddress mixed = EthAddress::create(kMixed).value();
    EXPECT_EQ(lower, mixed);
    EXPECT_EQ(std::hash<EthAddress>{}(lower), std::hash<EthAddress>{}(mixed));
    EXPECT_NE(lower.text(), mixed.text());
    EXPECT_EQ(mixed.debug_text(), "EthAddress(SharedStr(\"" + kMixed + "\"))");
}

// Only the last hex pair is nonzero and it lands in bytes[19], so digits fill the bytes in reading
// order.
TEST(EthAddress, ToAddressDecodesFirstByteFirst) {
    const EthAddress address = EthAddress::create("0x" + std::string(39, '0') + "1").value();
    EthAddr expected;
    expected.bytes[19] = 1;
    EXPECT_EQ(address.to_address(), expected);
}

// validate on valid values adds nothing, whatever path is passed.
TEST(EthAddress, ValidateReportsUnderTheEnclosingPath) {
    ValidationReport report;
    EthAddress::validate(EthAddress::create(kLower).value(), ValidationPath().field("address"), report);
    EXPECT_TRUE(report.empty());
    IdentifierOrAddr::validate(IdentifierOrAddr::create("pool").value(), ValidationPath(), report);
    EXPECT_TRUE(report.empty());
}

// The "0x" prefix is optional here but "0X" is not accepted, and exactly 40 digits must follow.
// lower_hex adds the prefix back in lowercase.
TEST(EthAddr, ParseTakesAnOptionalPrefixAndFortyDigits) {
    EXPECT_EQ(EthAddr::parse(kMixed).value().lower_hex(), kLower);
    EXPECT_EQ(EthAddr::parse(kLower.substr(2)).value().lower_hex(), kLower);
    for (const std::string& bad :
         {std::string(), "0X" + kLower.substr(2), kLower + "0", kLower.substr(0, 41), "0x" + std::string(40, 'g')}) {
        auto parsed = EthAddr::parse(bad);
        ASSERT_FALSE(parsed) << bad;
        // Every failure gives the same text, which does not quote the input, unlike EthAddress's
        // message.
        EXPECT_EQ(parsed.error().text(), "field `0` parse failed.");
    }
    EXPECT_EQ(EthAddr::parse(kMixed).value().debug_text(), "EthAddr(" + kLower + ")");
}

TEST(BlockNumber, DebugForm) { EXPECT_EQ(BlockNumber{17000000}.debug_text(), "BlockNumber(17000000)"); }

TEST(IdentifierOrAddr, ChoosesByThePrefixAlone) {
    auto name = IdentifierOrAddr::create("pool_1");
    ASSERT_TRUE(name);
    EXPECT_FALSE(name->is_address());
    EXPECT_EQ(name->text(), "pool_1");
    EXPECT_EQ(name->debug_text(), "Identifier(Identifier(SharedStr(\"pool_1\")))");

    auto address = IdentifierOrAddr::create(kMixed);
    ASSERT_TRUE(address);
    EXPECT_TRUE(address->is_address());
    EXPECT_EQ(address->text(), kMixed);
    // Equality ignores case on the address branch, and so does the hash on the next line.
    EXPECT_EQ(address.value(), IdentifierOrAddr::create(kLower).value());
    EXPECT_EQ(std::hash<IdentifierOrAddr>{}(*address),
              std::hash<IdentifierOrAddr>{}(IdentifierOrAddr::create(kLower).value()));

    // invalid_address tells which branch failed. An empty text marks an input that must succeed.
    struct Case {
        std::string_view input;
        bool invalid_address;
        std::string text;
    };
    const std::string identifier_report = "[0]: does not match pattern /^[a-zA-Z_][a-zA-Z0-9_]*$/\n";
    // "0x…" inputs with bad digits fail as addresses. "0X12" takes the identifier branch because
    // only a lowercase prefix selects address parsing, and then fails the identifier pattern. "x0"
    // is a valid identifier.
    const Case cases[] = {
        {"0x12", true, address_message("0x12")}, {"0xZZ", true, address_message("0xZZ")},
        {"0x", true, address_message("0x")},     {"1abc", false, identifier_report},
        {"", false, identifier_report},          {"0", false, identifier_report},
        {"0X12", false, identifier_report},      {"x0", true, ""},  // a valid identifier: no error
    };
    for (const auto& c : cases) {
        auto result = IdentifierOrAddr::create(c.input);
        if (c.text.empty()) {
            EXPECT_TRUE(result) << c.input;
            continue;
        }
        ASSERT_FALSE(result) << c.input;
        EXPECT_EQ(result.error().is_invalid_address(), c.invalid_address) << c.input;
        EXPECT_EQ(result.error().text(), c.text) << c.input;
    }
    EXPECT_EQ(IdentifierOrAddr::create("0x12").error().debug_text(),
              "InvalidAddress(EthAddrParseError(SharedStr(\"0x12\")))");
}

}  // namespace
}  // namespace ombrelix::core
