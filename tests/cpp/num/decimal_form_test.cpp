/*
 * Pins the serialized forms of Decimal and of Amount, the TypedDecimal tagged Unscaled, in JSON,
 * MessagePack and YAML. A bare Decimal is written as its display text and read from numbers or
 * texts, keeping the digits as written. Amount is an envelope of type and value, written as a map
 * in JSON and named MessagePack and as a two-element array otherwise, and read from either. The
 * last test fixes the JSON schema.
 */
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "num/decimal_test_support.hpp"
#include "ombrelix/num/decimal.hpp"
#include "ombrelix/num/decimal_schema.hpp"
#include "ombrelix/num/typed_decimal.hpp"
#include "ombrelix/record/record.hpp"
#include "ombrelix/record/yaml.hpp"

namespace ombrelix::num {
namespace {

using Amount = TypedDecimal<Unscaled>;

// Builds the invalid-type message shared by refusals of values that are neither number nor text;
// found names what was seen.
std::string expected_decimal(std::string_view found) {
    return "invalid type: " + std::string(found) + ", expected a Decimal type representing a fixed-point number";
}

// Each int is narrowed to a byte, so callers pass values from 0 to 255.
record::Bytes bytes(std::initializer_list<int> values) {
    record::Bytes out;
    for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

// Writes a MessagePack fixstr, whose marker holds the length in its low five bits, so s must be
// shorter than 32 bytes.
void append_str(record::Bytes& out, std::string_view s) {
    out.push_back(static_cast<std::uint8_t>(0xa0 | s.size()));
    out.insert(out.end(), s.begin(), s.end());
}

TEST(DecimalForms, WrittenAsTheDisplayText) {
    EXPECT_EQ(record::to_json(dec("1.50")).value(), "\"1.50\"");
    EXPECT_EQ(record::to_json(Decimal::nan()).value(), "\"NaN\"");
    record::Bytes packed = bytes({});
    append_str(packed, "1.50");
    // MessagePack carries the same display text as a string, so 1.50 keeps its scale there too.
    EXPECT_EQ(record::to_msgpack(dec("1.50")), packed);
}

// 1.23456789012345678 has 18 significant digits, more than a double keeps, yet reads back
// unchanged, so the literal text is parsed. 1e-40 rounds to 0 at 28 places, and 1e29 exceeds 96
// bits and reads as NaN.
TEST(DecimalForms, ReadFromNumbersAndTexts) {
    struct Case {
        std::string_view json;
        std::string_view shown;
    } cases[] = {
        {"\"1.50\"", "1.50"},
        {"0.1", "0.1"},
        {"12", "12"},
        {"-7", "-7"},
        {"\"1_000\"", "1000"},
        {"\"2.5E-3\"", "0.0025"},
        {"\"nan\"", "NaN"},
        {"1e29", "NaN"},
        {"-0", "0"},
        // Integer literals beyond 64 bits keep every digit; beyond 96 bits they are NaN like their double.
        {"123456789012345678901234567", "123456789012345678901234567"},
        {"-79228162514264337593543950335", "-79228162514264337593543950335"},
        {"79228162514264337593543950336", "NaN"},
        // Fractions keep the digits written; a double's shortest text reads as that double.
        {"1000000000000000000.5", "1000000000000000000.5"},
        {"1.23456789012345678", "1.23456789012345678"},
        {"2.5", "2.5"},
        {"1.50", "1.50"},
        {"-2.5e-3", "-0.0025"},
        {"1e-40", "0"},  // no decimal holds it: the double's way
    };
    for (const auto& c : cases) {
        const auto r = record::from_json<Decimal>(c.json);
        ASSERT_TRUE(r.ok()) << c.json << ": " << r.error().text();
        EXPECT_EQ(r->to_string(), c.shown) << c.json;
        // Through a buffered value the literal is kept as well.
        const auto buffered = record::from_value<Decimal>(record::from_json<record::Value>(c.json).value());
        ASSERT_TRUE(buffered.ok()) << c.json;
        EXPECT_EQ(buffered->to_string(), c.shown) << c.json;
    }
}

// Non-text values fail with invalid type; texts that do not parse, the empty one included, fail
// with invalid value and quote the text.
TEST(DecimalForms, RefusalsNameTheValueFound) {
    struct Case {
        std::string_view json;
        std::string message;
    } cases[] = {
        {"true", expected_decimal("boolean `true`")},
        {"null", expected_decimal("null")},
        {"[1]", expected_decimal("sequence")},
        {"{}", expected_decimal("map")},
        {"\"\"", "invalid value: string \"\", expected a Decimal type representing a fixed-point number"},
        {"\"1.2.3\"", "invalid value: string \"1.2.3\", expected a Decimal type representing a fixed-point number"},
    };
    for (const auto& c : cases) {
        const auto r = record::from_json<Decimal>(c.json);
        ASSERT_FALSE(r.ok()) << c.json;
        EXPECT_EQ(r.error().message, c.message) << c.json;
    }
}

TEST(DecimalForms, ListsAndMessagePackNumbers) {
    const auto list = record::from_json<std::vector<Decimal>>(R"(["1", 2, 0.5])");
    ASSERT_TRUE(list.ok());
    EXPECT_EQ((*list)[2].to_string(), "0.5");
    // One bad element fails the whole list rather than being skipped.
    EXPECT_FALSE(record::from_json<std::vector<Decimal>>(R"(["1", true])").ok());

    // Numbers packed as MessagePack read as Decimals, and a packed boolean is refused with the
    // same message as a JSON one.
    EXPECT_EQ(record::from_msgpack<Decimal>(bytes({0xcb, 0x3f, 0xb9, 0x99, 0x99, 0x99, 0x99, 0x99, 0x9a}))->to_string(),
              "0.1");
    EXPECT_EQ(record::from_msgpack<Decimal>(bytes({0xd0, 0x85}))->to_string(), "-123");
    EXPECT_EQ(record::from_msgpack<Decimal>(bytes({0xc2})).error().message, expected_decimal("boolean `false`"));
}

// The tag is written first, then the value. The default MessagePack layout drops the keys: 0x92
// heads a two-element array, as 0x82 heads the two-entry map of the named layout.
TEST(SerializedDecimalForms, WrittenTaggedInEveryLayout) {
    const Amount five{dec("5")};
    EXPECT_EQ(record::to_json(five).value(), R"({"type":"Unscaled","value":"5"})");
    EXPECT_EQ(record::to_json(Amount{Decimal::nan()}).value(), R"({"type":"Unscaled","value":"NaN"})");

    record::Bytes named = bytes({0x82});
    append_str(named, "type");
    append_str(named, "Unscaled");
    append_str(named, "value");
    append_str(named, "5");
    EXPECT_EQ(record::to_msgpack(five, {.named = true}), named);

    record::Bytes array = bytes({0x92});
    append_str(array, "Unscaled");
    append_str(array, "5");
    EXPECT_EQ(record::to_msgpack(five), array);

    // Both MessagePack layouts read back to the same amount.
    EXPECT_EQ(record::from_msgpack<Amount>(named)->inner, dec("5"));
    EXPECT_EQ(record::from_msgpack<Amount>(array)->inner, dec("5"));
}

// Key order does not matter, unknown keys such as note are skipped, the value may be a number, and
// a sequence of tag and value is accepted. SerializedDecimal accepts either unit and records which
// one it read.
TEST(SerializedDecimalForms, ReadFromMapsInAnyOrderAndFromSequences) {
    struct Case {
        std::string_view json;
        std::string_view shown;
    } cases[] = {
        {R"({"type": "Unscaled", "value": "5"})", "5"},
        {R"({"value": "1.50", "type": "Unscaled"})", "1.50"},
        {R"({"type": "Unscaled", "value": "5", "note": [1, 2]})", "5"},
        {R"({"type": "Unscaled", "value": 7})", "7"},
        {R"(["Unscaled", "5"])", "5"},
    };
    for (const auto& c : cases) {
        const auto r = record::from_json<Amount>(c.json);
        ASSERT_TRUE(r.ok()) << c.json << ": " << r.error().text();
        EXPECT_EQ(r->inner.to_string(), c.shown) << c.json;
    }
    const auto scaled = record::from_json<SerializedDecimal>(R"({"type": "Scaled", "value": "0.5"})");
    ASSERT_TRUE(scaled.ok());
    EXPECT_EQ(scaled->unit, DecimalUnit::Scaled);
    EXPECT_EQ(scaled->value.to_string(), "0.5");
}

// Amount accepts only the Unscaled tag, each field must appear once, and a bare string is not an
// envelope. In the sequence form the length counts elements after the tag, so ["Unscaled"] reports
// 0 and three elements report 2.
TEST(SerializedDecimalForms, RefusalsOfTheEnvelope) {
    struct Case {
        std::string_view json;
        std::string_view message;
    } cases[] = {
        {R"({"type": "Scaled", "value": "5"})", "expected Unscaled, found Scaled"},
        {R"({"type": "Unscaled"})", "missing field `value`"},
        {R"({"value": "5"})", "missing field `type`"},
        {R"({"type": "Unscaled", "value": "5", "value": "6"})", "duplicate field `value`"},
        {R"({"type": "Other", "value": "5"})", "unknown variant `Other`, expected `Scaled` or `Unscaled`"},
        {R"("5")", "invalid type: string \"5\", expected internally tagged enum SerializedDecimal"},
        {R"(["Unscaled"])", "invalid length 0, expected struct variant SerializedDecimal::Unscaled with 1 element"},
        {R"({"type": "Unscaled", "value": true})",
         "invalid type: boolean `true`, expected a Decimal type representing a fixed-point number"},
    };
    for (const auto& c : cases) {
        const auto r = record::from_json<Amount>(c.json);
        ASSERT_FALSE(r.ok()) << c.json;
        EXPECT_EQ(r.error().message, c.message) << c.json;
    }
    const auto extra = record::from_json<Amount>(R"(["Unscaled", "5", "6"])");
    ASSERT_FALSE(extra.ok());
    // rfind from position 0 can only match at the start, so this checks that the message begins
    // with the length and leaves the rest open.
    EXPECT_EQ(extra.error().message.rfind("invalid length 2", 0), 0u) << extra.error().message;
}

// A map of amounts fails as a whole on its Scaled entry, with the envelope's message and no key
// attached.
TEST(SerializedDecimalForms, HoldingsFailOnTheFirstScaledEntry) {
    using Holdings = std::map<std::string, Amount>;
    const auto ok = record::from_json<Holdings>(R"({"WETH": {"type": "Unscaled", "value": "1500000000000000000"}})");
    ASSERT_TRUE(ok.ok());
    EXPECT_EQ(ok->at("WETH").inner.to_string(), "1500000000000000000");
    const auto bad = record::from_json<Holdings>(
        R"({"WETH": {"type": "Unscaled", "value": "1"}, "USDC": {"type": "Scaled", "value": "2"}})");
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().message, "expected Unscaled, found Scaled");
}

// Quoted YAML is read as decimal text; .inf becomes NaN like an infinite double, and ~ is refused
// as a unit value.
TEST(DecimalForms, ReadFromYaml) {
    struct Case {
        std::string_view yaml;
        std::string_view shown;
    } cases[] = {
        {"1.50", "1.50"},  // a plain scalar is read from the text written
        {"0.12345678901234567890123", "0.12345678901234567890123"},
        {"'2.5E-3'", "0.0025"},
        {"1_000", "1000"},
        {"-42", "-42"},
        {"123456789012345678901234567", "123456789012345678901234567"},
        {"1e29", "NaN"},
        {".inf", "NaN"},
        {"nan", "NaN"},
    };
    for (const auto& c : cases) {
        const auto r = record::from_yaml<Decimal>(c.yaml);
        ASSERT_TRUE(r.ok()) << c.yaml << ": " << r.error().text();
        EXPECT_EQ(r->to_string(), c.shown) << c.yaml;
    }
    EXPECT_EQ(record::from_yaml<Decimal>("true").error().message, expected_decimal("boolean `true`"));
    EXPECT_EQ(record::from_yaml<Decimal>("~").error().message, expected_decimal("unit value"));
    EXPECT_EQ(record::from_yaml<Decimal>("'x'").error().message,
              "invalid value: string \"x\", expected a Decimal type representing a fixed-point number");

    // In YAML too the envelope keys may come in either order.
    const auto amount = record::from_yaml<Amount>("value: 5\ntype: Unscaled\n");
    ASSERT_TRUE(amount.ok()) << amount.error().text();
    EXPECT_EQ(amount->inner.to_string(), "5");
    EXPECT_EQ(record::from_yaml<Amount>("type: Scaled\nvalue: '5'\n").error().message,
              "expected Unscaled, found Scaled");
}

// kSchemaPattern holds 54 characters with a single backslash before the dot, which the JSON output
// escapes as two. Numbers match the first branch; decimal texts with optional underscores,
// fraction and exponent match the second.
TEST(DecimalForms, SchemaIsANumberOrADecimalText) {
    EXPECT_EQ(Decimal::schema_name(), "Decimal");
    EXPECT_EQ(Decimal::kSchemaPattern.size(), 54u);
    EXPECT_EQ(
        record::to_json(decimal_json_schema()).value(),
        R"({"oneOf":[{"type":"number"},{"type":"string","pattern":"^-?[0-9][0-9_]*(\\.[0-9][0-9_]*)?((e|E)-?[0-9][0-9_]*)?"}]})");
}

}  // namespace
}  // namespace ombrelix::num
