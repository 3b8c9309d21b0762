// JSON text: the reader's rules, texts and positions, and the writer's layouts, float texts and escapes.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>

#include "ombrelix/record/yaml.hpp"

#include "test_records.hpp"

using namespace rectest;
using record::from_json;
using record::to_json;

namespace {

// Runs the JSON reader for T and returns "<ok>" or the error text, so each case compares one
// string.
template <class T>
std::string json_error(std::string_view text) {
    auto r = from_json<T>(text);
    if (r.ok()) return "<ok>";
    return r.error().text();
}

// Builds depth opening brackets, then inner, then as many closing ones; nested(2, "1") is "[[1]]".
std::string nested(int depth, std::string_view inner = "") {
    return std::string(static_cast<std::size_t>(depth), '[') + std::string(inner) +
           std::string(static_cast<std::size_t>(depth), ']');
}

// A 20-character timestamp in quotes, 22 characters in all; the column numbers in the error cases
// count it that way.
constexpr std::string_view kTime = "\"2023-04-01T12:00:00Z\"";

}  // namespace

// Four accepted forms of one record: compact; spaced, with the fields swapped and a +02:00 offset
// naming the same instant as 12:00Z; an unknown field whose nested value is skipped; and the
// positional two-element array.
TEST(JsonRead, RecordForms) {
    const BlockRow want{17000000, *record::parse_rfc3339("2023-04-01T12:00:00Z")};
    for (std::string text : {
             std::string(R"({"number":17000000,"timestamp":"2023-04-01T12:00:00Z"})"),
             std::string(R"( { "timestamp" : "2023-04-01T14:00:00+02:00" , "number" : 17000000 } )"),
             std::string(R"({"extra":[1,{"a":[null,true]}],"number":17000000,"timestamp":"2023-04-01T12:00:00Z"})"),
             std::string(R"([17000000,"2023-04-01T12:00:00Z"])"),
         }) {
        auto r = from_json<BlockRow>(text);
        ASSERT_TRUE(r.ok()) << text << ": " << r.error().text();
        EXPECT_EQ(*r, want) << text;
    }
}

TEST(JsonRead, ErrorTextsAndPositions) {
    struct Case {
        std::string text;
        std::string error;
    };
    const std::string t(kTime);
    // Columns are 1-based. Most point at the last character read: the closing brace for a missing
    // field, the last digit of a wrongly typed number, the offending character in a syntax error,
    // or the first non-space character after the value for trailing text. A sequence where u64 is
    // wanted points at its opening bracket, and empty input gives column 0. "-0" and integers past
    // the u64 range are read as floating point and refused by type, while "-1" is refused by
    // value. Missing fields are reported in declaration order, number before timestamp.
    const std::vector<Case> cases = {
        {"", "EOF while parsing a value at line 1 column 0"},
        {"   ", "EOF while parsing a value at line 1 column 3"},
        {R"({"number":1})", "missing field `timestamp` at line 1 column 12"},
        {"{\n  \"number\": 1\n}", "missing field `timestamp` at line 3 column 1"},
        {"{}", "missing field `number` at line 1 column 2"},
        {R"({"number":1,"number":2})", "duplicate field `number` at line 1 column 20"},
        {"[1]", "invalid length 1, expected struct BlockInfo with 2 elements at line 1 column 3"},
        {"[]", "invalid length 0, expected struct BlockInfo with 2 elements at line 1 column 2"},
        {"[1," + t + ",3]", "trailing characters at line 1 column 27"},
        {"[1," + t + ",]", "trailing comma at line 1 column 27"},
        {"{\"number\":1,\"timestamp\":" + t + ",}", "trailing comma at line 1 column 48"},
        {"{\"number\":1,\"timestamp\":" + t + "} x", "trailing characters at line 1 column 49"},
        {"{\"number\":1,\"timestamp\":" + t + "}{}", "trailing characters at line 1 column 48"},
        {R"({"number" 1})", "expected `:` at line 1 column 11"},
        {R"({"number":1 "timestamp":2})", "expected `,` or `}` at line 1 column 13"},
        {R"({1:2})", "key must be a string at line 1 column 2"},
        {R"({"number":1,)", "EOF while parsing a value at line 1 column 12"},
        {R"({"number":1)", "EOF while parsing an object at line 1 column 11"},
        {R"({"number":"1"})", "invalid type: string \"1\", expected u64 at line 1 column 13"},
        {R"({"number":1.0})", "invalid type: floating point `1.0`, expected u64 at line 1 column 13"},
        {R"({"number":-1})", "invalid value: integer `-1`, expected u64 at line 1 column 12"},
        {R"({"number":-0})", "invalid type: floating point `-0.0`, expected u64 at line 1 column 12"},
        {R"({"number":18446744073709551616})",
         "invalid type: floating point `1.8446744073709552e19`, expected u64 at line 1 column 30"},
        {R"({"number":null})", "invalid type: null, expected u64 at line 1 column 14"},
        {R"({"number":[1]})", "invalid type: sequence, expected u64 at line 1 column 10"},
        {R"({"number":01})", "invalid number at line 1 column 12"},
        {R"({"number":1.})", "invalid number at line 1 column 13"},
        {R"({"number":1e})", "invalid number at line 1 column 13"},
        {R"({"number":-})", "invalid number at line 1 column 12"},
        {R"({"number":1e400})", "number out of range at line 1 column 15"},
        {R"({"number":nul})", "expected ident at line 1 column 14"},
        {R"({"number":x})", "expected value at line 1 column 11"},
        {R"({"timestamp":"a)", "EOF while parsing a string at line 1 column 15"},
        {R"({"timestamp":"\x"})", "invalid escape at line 1 column 16"},
        {R"({"timestamp":"\udc00"})", "lone leading surrogate in hex escape at line 1 column 20"},
        {R"({"timestamp":"\ud800x"})", "unexpected end of hex escape at line 1 column 21"},
        {"{\"timestamp\":\"a\x01\"}",
         "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 16"},
        {R"({"timestamp":5})",
         "invalid type: integer `5`, expected an RFC 3339 formatted date and time string at line 1 column 14"},
        {R"({"number":1,"timestamp":"2023-04-01T12:00:00"})", "premature end of input at line 1 column 45"},
        {"\"x\"", "invalid type: string \"x\", expected struct BlockInfo at line 1 column 3"},
        {"5", "invalid type: integer `5`, expected struct BlockInfo at line 1 column 1"},
    };
    // On failure the input text is printed next to the mismatch.
    for (const Case& c : cases) EXPECT_EQ(json_error<BlockRow>(c.text), c.error) << c.text;
}

TEST(JsonRead, IntegerRanges) {
    EXPECT_EQ(json_error<std::uint8_t>("300"), "invalid value: integer `300`, expected u8 at line 1 column 3");
    EXPECT_EQ(json_error<std::uint8_t>("1.5"), "invalid type: floating point `1.5`, expected u8 at line 1 column 3");
    // The i64 minimum reads exactly; one below it fits no integer type and is read as a float, so
    // the error is one of type rather than value.
    EXPECT_EQ(*from_json<std::int64_t>("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(json_error<std::int64_t>("-9223372036854775809"),
              "invalid type: floating point `-9.223372036854776e18`, expected i64 at line 1 column 20");
    EXPECT_EQ(*from_json<std::uint64_t>("18446744073709551615"), std::numeric_limits<std::uint64_t>::max());
    // u64 max is a valid integer but lies outside i64, which is reported as an invalid value.
    EXPECT_EQ(json_error<std::int64_t>("18446744073709551615"),
              "invalid value: integer `18446744073709551615`, expected i64 at line 1 column 20");
    EXPECT_EQ(*from_json<double>("1"), 1.0);
    // Underflow rounds to zero without error and keeps the sign for -1e-400; the smallest
    // subnormal, 5e-324, reads exactly.
    EXPECT_EQ(*from_json<double>("1e-400"), 0.0);
    EXPECT_TRUE(std::signbit(*from_json<double>("-1e-400")));
    EXPECT_EQ(*from_json<double>("5e-324"), 5e-324);
}

TEST(JsonRead, NestingBudget) {
    // 127 nested arrays are read; the 128th fails at its bracket.
    EXPECT_TRUE(from_json<record::Value>(nested(127)).ok());
    EXPECT_EQ(json_error<record::Value>(nested(128)), "recursion limit exceeded at line 1 column 128");
    // A skipped value does not use the budget, however deep.
    const std::string deep =
        R"({"skip":)" + nested(1000, "1") + R"(,"number":1,"timestamp":)" + std::string(kTime) + "}";
    // The skipped value is 1000 arrays deep, far past the budget of 127, yet the record reads.
    EXPECT_TRUE(from_json<BlockRow>(deep).ok());
    // Skipped values are still checked: the comma before "]" inside the skipped array fails as
    // "expected value" at that bracket, not as "trailing comma".
    EXPECT_EQ(json_error<BlockRow>(R"({"skip":[1,],"number":1})"), "expected value at line 1 column 12");
}

TEST(JsonRead, StringsAndEscapes) {
    EXPECT_EQ(*from_json<std::string>(R"("a\"b\\c\/d\b\f\n\r\t\u00e9\ud83d\ude00")"),
              "a\"b\\c/d\b\f\n\r\t\xc3\xa9\xf0\x9f\x98\x80");
    // A raw 0xff byte is not valid UTF-8 and is reported at the closing quote.
    EXPECT_EQ(json_error<std::string>("\"\xff\""), "invalid unicode code point at line 1 column 3");
}

TEST(JsonRead, OptionalRecord) {
    EXPECT_EQ(*from_json<std::optional<BlockRow>>("  null "), std::nullopt);
    // A cut-off literal is an EOF error at its end, while a wrong character inside it is "expected
    // ident" at that character.
    EXPECT_EQ(json_error<std::optional<BlockRow>>("nul"), "EOF while parsing a value at line 1 column 3");
    EXPECT_EQ(json_error<std::optional<BlockRow>>("nulx"), "expected ident at line 1 column 4");
    // A map where a list is wanted is reported at column 0.
    EXPECT_EQ(json_error<std::vector<BlockRow>>("{}"), "invalid type: map, expected a sequence at line 1 column 0");
    EXPECT_EQ(*from_json<std::vector<BlockRow>>("[] \n\t"), std::vector<BlockRow>{});
    // Trailing whitespace is allowed, any other character is not.
    EXPECT_EQ(json_error<std::vector<BlockRow>>("[]x"), "trailing characters at line 1 column 3");
}

// As the cases show, whole numbers keep ".0" up to 1e15 and switch to exponent form at 1e16, small
// numbers switch at 1e-6, and NaN and both infinities become null.
TEST(JsonWrite, FloatTexts) {
    const std::vector<std::pair<double, std::string>> cases = {
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {1.0, "1.0"},
        {250.0, "250.0"},
        {1e15, "1000000000000000.0"},
        {1e16, "1e16"},
        {0.1, "0.1"},
        {123.456, "123.456"},
        {0.00001, "0.00001"},
        {0.000001, "1e-6"},
        {1.5e-7, "1.5e-7"},
        {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e308"},
        {std::numeric_limits<double>::quiet_NaN(), "null"},
        {std::numeric_limits<double>::infinity(), "null"},
        {-std::numeric_limits<double>::infinity(), "null"},
    };
    for (const auto& [v, text] : cases) {
        EXPECT_EQ(to_json(v).value(), text);
        // null does not read back as a double, so only finite values are round-tripped.
        if (std::isfinite(v)) {
            const double back = *from_json<double>(to_json(v).value());
            // The sign bit is compared separately because -0.0 == 0.0 holds, so the equality check
            // alone would not catch a lost minus sign.
            EXPECT_EQ(std::signbit(back), std::signbit(v));
            EXPECT_EQ(back, v);
        }
    }
}

TEST(JsonWrite, Escapes) {
    EXPECT_EQ(to_json(std::string("q\"b\\t\tc\x01"
                                  "d\x1b\x7f\xc3\xa9/"))
                  .value(),
              "\"q\\\"b\\\\t\\tc\\u0001d\\u001b\x7f\xc3\xa9/\"");
    EXPECT_EQ(to_json(std::string("\b\f\n\r")).value(), R"("\b\f\n\r")");
}

TEST(JsonWrite, Layouts) {
    const std::vector<BlockRow> rows = {BlockRow{1, *record::parse_rfc3339("2021-05-05T10:00:00Z")}};
    EXPECT_EQ(to_json(rows).value(), R"([{"number":1,"timestamp":"2021-05-05T10:00:00Z"}])");
    // The indented layout puts each element and field on its own line, two spaces per level, with
    // ": " after keys.
    EXPECT_EQ(to_json(rows, record::JsonLayout::indented()).value(),
              "[\n  {\n    \"number\": 1,\n    \"timestamp\": \"2021-05-05T10:00:00Z\"\n  }\n]");
    // Empty containers stay on one line in the indented layout too.
    EXPECT_EQ(to_json(std::vector<BlockRow>{}, record::JsonLayout::indented()).value(), "[]");
    EXPECT_EQ(to_json(std::optional<BlockRow>{}).value(), "null");
    record::Value args = record::Value::map();
    const std::string empty = to_json(args, record::JsonLayout::indented()).value();
    EXPECT_EQ(empty, "{}");
    args.push_entry(record::Value::str("b"), record::Value::seq({record::Value::i64(-5), record::Value::map()}));
    // NaN inside a Value map is written as null, and entries keep insertion order, b before a.
    args.push_entry(record::Value::str("a"), record::Value::f64(std::nan("")));
    EXPECT_EQ(to_json(args).value(), R"({"b":[-5,{}],"a":null})");
    EXPECT_EQ(to_json(args, record::JsonLayout::indented()).value(),
              "{\n  \"b\": [\n    -5,\n    {}\n  ],\n  \"a\": null\n}");
}

// Keys are text: integers and booleans are written as their text, any other key fails the whole write.
TEST(JsonWrite, MapKeys) {
    using record::Value;
    // Builds {"a":1,"b":{key:true}}, so a bad key sits one level down after an entry that could
    // already be written; a failure still replaces the whole output with the error text.
    const auto with_key = [](Value key) {
        Value m = Value::map();
        m.push_entry(Value::str("a"), Value::u64(1));
        Value inner = Value::map();
        inner.push_entry(std::move(key), Value::boolean(true));
        m.push_entry(Value::str("b"), std::move(inner));
        const auto json = to_json(m);
        return json.ok() ? json.value() : json.error().text();
    };
    // Keys are tried one level down: u128 is written as the full decimal of 2^100, and false is
    // written as its text.
    const std::vector<std::pair<Value, std::string>> cases = {
        {Value::str("k"), R"({"a":1,"b":{"k":true}})"},
        {Value::u64(5), R"({"a":1,"b":{"5":true}})"},
        {Value::i64(-5), R"({"a":1,"b":{"-5":true}})"},
        {Value::u128(static_cast<unsigned __int128>(1) << 100),
         R"({"a":1,"b":{"1267650600228229401496703205376":true}})"},
        {Value::boolean(false), R"({"a":1,"b":{"false":true}})"},
        {Value(), "key must be a string"},
        {Value::f64(1.5), "key must be a string"},
        {Value::bytes("ab"), "key must be a string"},
        {Value::seq({Value::u64(1)}), "key must be a string"},
        {Value::map(), "key must be a string"},
    };
    for (const auto& [key, text] : cases) EXPECT_EQ(with_key(key), text) << text;
}

// Maps as keys of maps, 30 deep, from MessagePack and from YAML: once written with each key quoted and escaped
// again at every level (2^30 bytes of text), now refused.
TEST(JsonWrite, NestedMapKeysAreRefused) {
    const std::string dir = std::string(OMBRELIX_TEST_DATA_DIR) + "/record/";
    const auto file_text = [&](const std::string& name) {
        std::ifstream in(dir + name);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    record::Bytes packed;
    const std::string hex = file_text("json_writer_nested_keys_30.msgpack.hex");
    // Turns each pair of hex characters into one byte; an odd final character is dropped.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        packed.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    const auto from_msgpack = record::from_msgpack<record::Value>(packed);
    ASSERT_TRUE(from_msgpack.ok()) << from_msgpack.error().text();
    // The nested map keys are refused whether the Value came from MessagePack or YAML, in compact
    // and indented layout alike.
    EXPECT_EQ(to_json(*from_msgpack).error().text(), "key must be a string");
    const auto from_yaml = record::from_yaml<record::Value>(file_text("json_writer_nested_keys_30.yaml"));
    ASSERT_TRUE(from_yaml.ok()) << from_yaml.error().text();
    EXPECT_EQ(to_json(*from_yaml, record::JsonLayout::indented()).error().text(), "key must be a string");
}
