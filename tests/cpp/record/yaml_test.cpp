// YAML texts: one document, plain scalars, tags, anchors and the alias cap, positions.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "ombrelix/record/yaml.hpp"
#include "test_records.hpp"

using namespace rectest;
using record::Value;

namespace {

// Returns "<ok>" on success so an unexpected success shows up in the comparison.
template <class T>
std::string yaml_error(std::string_view text) {
    auto r = record::from_yaml<T>(text);
    return r.ok() ? "<ok>" : r.error().text();
}

// Only for texts that load: the result is dereferenced without a check.
Value load(std::string_view text) { return record::load_yaml(text)->root; }

}  // namespace

TEST(Yaml, OneDocument) {
    auto e = record::from_yaml<Endpoint>("url: http://x\napi-key: k\n");
    ASSERT_TRUE(e.ok()) << e.error().text();
    EXPECT_EQ(*e, (Endpoint{"http://x", std::string("k"), false}));
    // An empty text and a comment-only text both hold no document, so no value can be read.
    EXPECT_EQ(yaml_error<Endpoint>(""), "EOF while parsing a value");
    EXPECT_EQ(yaml_error<Endpoint>("# nothing\n"), "EOF while parsing a value");
    // A second document is refused even when each one alone would read.
    EXPECT_EQ(yaml_error<Endpoint>("url: a\n---\nurl: b\n"),
              "deserializing from YAML containing more than one document is not supported");
    // The first document's own faults come first.
    EXPECT_EQ(yaml_error<Endpoint>("urk: a\n---\nurl: b\n"),
              "unknown field `urk`, expected one of `url`, `api-key`, `enable-compression` at line 1 column 1");
    // The null scalar `~` stands where a mapping is needed.
    EXPECT_EQ(yaml_error<Endpoint>("~"),
              "invalid type: unit value, expected struct EndpointDescriptor at line 1 column 1");
    // The syntax error gives both where parsing stopped and where the unclosed flow sequence
    // began.
    EXPECT_EQ(yaml_error<Endpoint>("url: [1, 2"),
              "did not find expected ',' or ']' at line 2 column 1, while parsing a flow sequence at line 1 column 6");
}

TEST(Yaml, PlainScalars) {
    // Resolved kinds, as the buffered value holds them.
    EXPECT_EQ(load("1.0"), Value::f64(1.0));
    EXPECT_EQ(load("1.0.0"), Value::str("1.0.0"));
    EXPECT_EQ(load("0x1f"), Value::u64(31));
    EXPECT_EQ(load("-0o17"), Value::i64(-15));
    EXPECT_EQ(load("+5"), Value::u64(5));
    EXPECT_EQ(load("0123"), Value::str("0123"));
    EXPECT_EQ(load("1e3"), Value::f64(1000.0));
    EXPECT_EQ(load(".5"), Value::f64(0.5));
    EXPECT_EQ(load("-.inf"), Value::f64(-std::numeric_limits<double>::infinity()));
    EXPECT_EQ(load("True"), Value::boolean(true));
    EXPECT_EQ(load("yes"), Value::str("yes"));
    EXPECT_EQ(load("~"), Value());
    EXPECT_EQ(load("'5'"), Value::str("5"));
    EXPECT_EQ(load("!!str 5"), Value::str("5"));
    // The largest 128-bit unsigned value is held exactly as u128.
    EXPECT_EQ(load("340282366920938463463374607431768211455"), Value::u128(~static_cast<unsigned __int128>(0)));
    // Read directly as text, a plain scalar gives its text; through the buffered value it keeps its kind.
    EXPECT_EQ(*record::from_yaml<std::string>("1.0"), "1.0");
    EXPECT_EQ(record::from_value<std::string>(load("1.0"), record::ValueFlavor::buffered(false)).error().text(),
              "invalid type: floating point `1.0`, expected a string");
    // A key with no value reads into a string field as the empty string.
    EXPECT_EQ(record::from_yaml<Endpoint>("url:")->url, "");
    // An integer key names a field by position in the buffered value; read as YAML text it is the text "0".
    EXPECT_EQ(record::from_value<Endpoint>(load("0: u"), record::ValueFlavor::buffered(false))->url, "u");
    // Read straight from YAML, the key 0 is text, and Endpoint refuses it as an unknown field.
    EXPECT_EQ(yaml_error<Endpoint>("0: u"),
              "unknown field `0`, expected one of `url`, `api-key`, `enable-compression` at line 1 column 1");
    // 300 exceeds the u8 maximum of 255.
    EXPECT_EQ(yaml_error<std::uint8_t>("300"), "invalid value: integer `300`, expected u8 at line 1 column 1");
    EXPECT_EQ(yaml_error<std::vector<std::uint8_t>>("a: 1"),
              "invalid type: map, expected a sequence at line 1 column 1");
}

TEST(Yaml, TagsAnchorsAndLimits) {
    EXPECT_EQ(yaml_error<Value>("a: !custom 5"),
              "untagged and internally tagged enums do not support enum input at line 1 column 4");
    // The alias copies the anchored value, so the second entry equals {x: 1}.
    EXPECT_EQ(load("base: &b {x: 1}\ncopy: *b\n").value(1), load("{x: 1}"));
    EXPECT_EQ(yaml_error<Value>("a: *nowhere"), "unknown anchor at line 1 column 4");
    // An alias bomb: each level doubles the previous one.
    std::string bomb = "a0: &a0 [x, x]\n";
    // Level a20 expands to 2^21 scalars; only the message head is compared.
    for (int i = 1; i <= 20; ++i) bomb += fmt::format("a{}: &a{} [*a{}, *a{}]\n", i, i, i - 1, i - 1);
    EXPECT_EQ(yaml_error<Value>(bomb).substr(0, 25), "repetition limit exceeded");
    // 127 nested brackets load. One more bracket is refused at column 128, the 128th opening
    // bracket.
    std::string deep(127, '[');
    deep += std::string(127, ']');
    EXPECT_TRUE(record::from_yaml<Value>(deep).ok());
    EXPECT_EQ(yaml_error<Value>("[" + deep + "]"), "recursion limit exceeded at line 1 column 128");
}
