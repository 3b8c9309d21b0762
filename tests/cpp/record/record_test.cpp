// Records across sources: optional and defaulted fields, refused keys, positional forms, integer keys,
// leftovers by source, 128-bit amounts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "test_records.hpp"

namespace rectest {

// Endpoint's fields in a record whose sequence form must give the optional one too.
struct FullEndpoint {
    std::string url;
    std::optional<std::string> api_key;
    bool enable_compression = false;
    friend bool operator==(const FullEndpoint&, const FullEndpoint&) = default;
};
// The description is built once in a function-local static and returned by reference. It uses the
// same three wire names as Endpoint's, but full_sequence makes the array form ask for the optional
// element too, while the defaulted one may still be left off.
const record::RecordDesc& describe(record::Tag<FullEndpoint>) {
    using E = FullEndpoint;
    static const auto desc = record::RecordBuilder<E>("FullEndpoint")
                                 .field("url", &E::url)
                                 .field("api-key", &E::api_key)
                                 .field("enable-compression", &E::enable_compression, record::defaulted)
                                 .full_sequence()
                                 .build();
    return desc;
}

}  // namespace rectest

using namespace rectest;
using record::Value;
using record::ValueFlavor;

namespace {

// Parses the text into a generic Value first, so a JSON syntax fault comes back prefixed "json: ".
// Record faults come from from_value under the given flavor and carry no line or column. The
// buffered flag changes how a null is named: "null" with true, "unit value" with false.
template <class T>
std::string value_error(std::string_view json, ValueFlavor flavor = ValueFlavor::buffered(true)) {
    auto v = record::from_json<Value>(json);
    if (!v.ok()) return "json: " + v.error().text();
    auto r = record::from_value<T>(*v, flavor);
    return r.ok() ? "<ok>" : r.error().text();
}

// Reads the record straight from text, so messages end with a position. Success maps to "<ok>", so
// an unexpected success shows up in the failed comparison.
template <class T>
std::string json_error(std::string_view text) {
    auto r = record::from_json<T>(text);
    return r.ok() ? "<ok>" : r.error().text();
}

}  // namespace

TEST(Record, OptionalAndDefaultedFields) {
    auto e = record::from_json<Endpoint>(R"({"url":"http://x"})");
    ASSERT_TRUE(e.ok()) << e.error().text();
    EXPECT_EQ(*e, (Endpoint{"http://x", std::nullopt, false}));
    // The array form fills fields in declaration order: url, then api-key, then
    // enable-compression.
    e = record::from_json<Endpoint>(R"(["u","k"])");
    ASSERT_TRUE(e.ok()) << e.error().text();
    EXPECT_EQ(*e, (Endpoint{"u", std::string("k"), false}));
    // Missing optional and defaulted elements of the positional form are absent; a missing required one is not.
    e = record::from_json<Endpoint>(R"(["u"])");
    ASSERT_TRUE(e.ok()) << e.error().text();
    EXPECT_EQ(*e, (Endpoint{"u", std::nullopt, false}));
    EXPECT_EQ(json_error<Endpoint>(R"([])"),
              "invalid length 0, expected struct EndpointDescriptor with 3 elements at line 1 column 2");
    // Column 41 is the closing brace: a missing required field is only known once every key has
    // been read.
    EXPECT_EQ(json_error<Endpoint>(R"({"api-key":"k","enable-compression":true})"),
              "missing field `url` at line 1 column 41");
    // An optional field given as null still counts as given.
    EXPECT_EQ(json_error<Endpoint>(R"({"url":"u","api-key":null,"api-key":"k"})"),
              "duplicate field `api-key` at line 1 column 35");
}

TEST(Record, FullSequenceNeedsOptionalElements) {
    // Length errors point at the closing bracket: column 5 in ["u"] and column 2 in [].
    EXPECT_EQ(json_error<FullEndpoint>(R"(["u"])"),
              "invalid length 1, expected struct FullEndpoint with 3 elements at line 1 column 5");
    EXPECT_EQ(json_error<FullEndpoint>(R"([])"),
              "invalid length 0, expected struct FullEndpoint with 3 elements at line 1 column 2");
    // A null stands for the absent optional element; the defaulted one may still be left off.
    EXPECT_EQ(record::from_json<FullEndpoint>(R"(["u",null])").value(), (FullEndpoint{"u", std::nullopt, false}));
    EXPECT_EQ(record::from_json<FullEndpoint>(R"(["u","k"])").value(), (FullEndpoint{"u", std::string("k"), false}));
    // The object form is unaffected by full_sequence; absent optional keys stay fine.
    EXPECT_EQ(record::from_json<FullEndpoint>(R"({"url":"u"})").value(), (FullEndpoint{"u", std::nullopt, false}));
}

TEST(Record, RefusedKeys) {
    // Each position is the last character of the offending token. In the first case "api_key"
    // spans columns 12 to 20, and in the `5` case the integer sits at column 8. Key matching is
    // exact and case-sensitive, and the expected names are listed in declaration order.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"url":"u","api_key":"k"})",
         "unknown field `api_key`, expected one of `url`, `api-key`, `enable-compression` at line 1 column 20"},
        {R"({"Url":"u"})",
         "unknown field `Url`, expected one of `url`, `api-key`, `enable-compression` at line 1 column 6"},
        {R"({"url":5})", "invalid type: integer `5`, expected a string at line 1 column 8"},
        {R"({"url":"u","enable-compression":"true"})",
         "invalid type: string \"true\", expected a boolean at line 1 column 38"},
        {R"("grpc")", "invalid type: string \"grpc\", expected struct EndpointDescriptor at line 1 column 6"},
    };
    // Streaming the text names the failing case in the report.
    for (const auto& [text, error] : cases) EXPECT_EQ(json_error<Endpoint>(text), error) << text;
}

TEST(Record, BufferedValueSources) {
    // Buffered content: no positions; leftover elements and integer keys by the buffered rules.
    EXPECT_EQ(value_error<Endpoint>(R"(["u","k",true,4])"), "invalid length 4, expected 3 elements in sequence");
    EXPECT_EQ(value_error<Endpoint>(R"(["u","k",true,4])", ValueFlavor::json_value()),
              "invalid length 4, expected fewer elements in array");
    EXPECT_EQ(value_error<Endpoint>(R"({"url":null})"), "invalid type: null, expected a string");
    EXPECT_EQ(value_error<Endpoint>(R"({"url":null})", ValueFlavor::buffered(false)),
              "invalid type: unit value, expected a string");
    // In a map, an unsigned integer key names a field by position, so key 0 sets url.
    Value keyed = Value::map();
    keyed.push_entry(Value::u64(0), Value::str("u"));
    EXPECT_EQ(record::from_value<Endpoint>(keyed)->url, "u");
    // Index 5 is outside Endpoint's three fields and is refused as a value.
    keyed.push_entry(Value::u64(5), Value::str("x"));
    EXPECT_EQ(record::from_value<Endpoint>(keyed).error().text(),
              "invalid value: integer `5`, expected field index 0 <= i < 3");
    // Unlike Endpoint, which refuses unknown fields, BlockRow lets the out-of-range index 7 pass;
    // key 0 sets number to 9 and the string key sets timestamp.
    Value rows = Value::map();
    rows.push_entry(Value::u64(7), Value::str("skipped"));
    rows.push_entry(Value::u64(0), Value::u64(9));
    rows.push_entry(Value::str("timestamp"), Value::str("2023-04-01T12:00:00Z"));
    EXPECT_EQ(record::from_value<BlockRow>(rows)->number, 9u);
    // A negative integer is no field identifier at all, so it is refused even for BlockRow.
    rows.push_entry(Value::i64(-1), Value());
    EXPECT_EQ(record::from_value<BlockRow>(rows).error().text(),
              "invalid type: integer `-1`, expected field identifier");
}

TEST(Record, WideAmounts) {
    // Through HexU128 the amount is written as a hex string, zero as "0x0"; rate and tick keep
    // their plain forms.
    const AmountRow zero{0, 1.5, -887272};
    EXPECT_EQ(record::to_json(zero).value(), R"({"lp_amount":"0x0","rate":1.5,"tick":-887272})");
    // The MessagePack form is positional; the 16 zero bytes inserted are the amount as binary, and
    // the bytes pushed after them hold rate and tick.
    record::Bytes packed = record::to_msgpack(zero);
    record::Bytes want = {0x93, 0xc4, 0x10};
    want.insert(want.end(), 16, 0);
    for (int b : {0xcb, 0x3f, 0xf8, 0, 0, 0, 0, 0, 0, 0xd2, 0xff, 0xf2, 0x76, 0x18})
        want.push_back(static_cast<std::uint8_t>(b));
    EXPECT_EQ(packed, want);
    // The high half starts with a zero nibble, which the hex text drops: "0x0123…" is written as
    // "0x123…".
    const unsigned __int128 big = (static_cast<unsigned __int128>(0x0123456789abcdefULL) << 64) | 0xfedcba9876543210ULL;
    const AmountRow row{big, -2.5, 60};
    EXPECT_EQ(record::to_json(row).value(),
              R"({"lp_amount":"0x123456789abcdeffedcba9876543210","rate":-2.5,"tick":60})");
    EXPECT_EQ(*record::from_json<AmountRow>(record::to_json(row).value()), row);
    EXPECT_EQ(*record::from_msgpack<AmountRow>(record::to_msgpack(row)), row);
    // Reading accepts more than writing emits: "1_000" gives 1000, a JSON integer 255 gives 255,
    // and "0b101" gives 5.
    EXPECT_EQ(record::from_json<AmountRow>(R"({"lp_amount":"1_000","rate":1,"tick":0})")->lp_amount, 1000u);
    EXPECT_EQ(record::from_json<AmountRow>(R"({"lp_amount":255,"rate":1,"tick":0})")->lp_amount, 255u);
    EXPECT_EQ(record::from_json<AmountRow>(R"({"lp_amount":"0b101","rate":1,"tick":0})")->lp_amount, 5u);
    EXPECT_EQ(json_error<AmountRow>(R"({"lp_amount":"0xzz","rate":1,"tick":0})"),
              "invalid value: string \"0xzz\", expected a 16 byte hex string at line 1 column 19");
    EXPECT_EQ(json_error<AmountRow>(R"({"lp_amount":-1,"rate":1,"tick":0})"),
              "invalid type: integer `-1`, expected a 16 byte hex string at line 1 column 15");
    // Thirty-three hex digits led by 1 need 129 bits, so the value is refused; column 50 is its
    // closing quote.
    EXPECT_EQ(json_error<AmountRow>(R"({"lp_amount":"0x1ffffffffffffffffffffffffffffffff","rate":1,"tick":0})"),
              "invalid value: string \"0x1ffffffffffffffffffffffffffffffff\", expected a 16 byte hex string at line 1 "
              "column 50");
    // A binary amount must be exactly 16 bytes; 15 is refused by length.
    record::Bytes short_bin = {0x93, 0xc4, 0x0f};
    short_bin.insert(short_bin.end(), 15, 0);
    EXPECT_EQ(record::from_msgpack<AmountRow>(short_bin).error().text(),
              "invalid length 15, expected 128 bits of binary data in big endian order");
}

TEST(Record, PlainU128KeepsExactDigits) {
    // 2^128 − 1 is …455, so subtracting 5 gives …450, written as a bare decimal literal rather
    // than a hex string.
    const unsigned __int128 v = ~static_cast<unsigned __int128>(0) - 5;
    const std::string text = record::to_json(v).value();
    EXPECT_EQ(text, "340282366920938463463374607431768211450");
    EXPECT_TRUE(*record::from_json<unsigned __int128>(text) == v);
    EXPECT_TRUE(*record::from_msgpack<unsigned __int128>(record::to_msgpack(v)) == v);
    // −2^100 checks that signed 128-bit values round-trip through JSON text.
    const __int128 neg = -(static_cast<__int128>(1) << 100);
    EXPECT_TRUE(*record::from_json<__int128>(record::to_json(neg).value()) == neg);
    // Through a buffered value the literal's digits are kept too.
    EXPECT_TRUE(*record::from_value<unsigned __int128>(*record::from_json<Value>(text)) == v);
}

TEST(Record, NullAsNaNReadsBackSavedStates) {
    // NullAsNaN writes NaN as JSON null and reads null back as NaN.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::string text;
    record::JsonWriter w(text);
    record::NullAsNaN::write(w, nan);
    EXPECT_EQ(text, "null");
    record::JsonTextReader r(text);
    double back = 0;
    ASSERT_TRUE(record::NullAsNaN::read(r, back).ok());
    EXPECT_TRUE(std::isnan(back));
    // The plain double form refuses null, as user texts must.
    EXPECT_EQ(json_error<double>("null"), "invalid type: null, expected f64 at line 1 column 4");
    // MessagePack keeps the NaN itself, and nil is no number.
    const record::Bytes packed = record::to_msgpack(nan);
    record::MsgpackReader nan_reader(packed);
    ASSERT_TRUE(record::NullAsNaN::read(nan_reader, back).ok());
    EXPECT_TRUE(std::isnan(back));
    const record::Bytes nil = {0xc0};
    record::MsgpackReader nil_reader(nil);
    EXPECT_EQ(record::NullAsNaN::read(nil_reader, back).error().text(), "invalid type: unit value, expected f64");
}

TEST(Record, JsonValueObjectsKeepFirstPlacesAndLastValuesAtAnySize) {
    // 40 members, then the first and the thirty-first given again (past the first few, keys are indexed).
    std::string text = "{";
    // Keys are k0 to k39 with values 0 to 39; the two repeats make 42 written entries.
    for (int i = 0; i < 40; ++i) text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    text += R"("k0":-1,"k30":-2})";
    const Value written = record::from_json<Value>(text).value();
    EXPECT_EQ(written.map_size(), 42u);  // the generic value keeps every entry as written
    const record::Bytes packed = record::to_msgpack(written);
    record::JsonTextReader json(text);
    record::MsgpackReader msgpack(packed);
    // The same checks run through both reader kinds via the Reader base. A repeated key keeps its
    // first place and takes its last value: k0 at index 0 holds −1 and k30 at index 30 holds −2.
    for (record::Reader* r : {static_cast<record::Reader*>(&json), static_cast<record::Reader*>(&msgpack)}) {
        Value object;
        ASSERT_TRUE(record::JsonValueForm::read(*r, object).ok());
        ASSERT_EQ(object.map_size(), 40u);
        EXPECT_EQ(object.value(0), Value::integer(-1));
        EXPECT_EQ(object.value(30), Value::integer(-2));
        EXPECT_EQ(object.key(39).text(), "k39");
        EXPECT_EQ(object.value(39), Value::integer(39));
    }
}

TEST(Record, TuplesAndMaps) {
    using Entry = std::tuple<std::uint64_t, std::string, bool>;
    EXPECT_EQ(*record::from_json<Entry>(R"([1,"a",true])"), Entry(1, "a", true));
    // A short array is a tuple length error. An extra element ends the tuple read and surfaces as
    // trailing characters instead.
    EXPECT_EQ(json_error<Entry>(R"([1,"a"])"), "invalid length 2, expected a tuple of size 3 at line 1 column 7");
    EXPECT_EQ(json_error<Entry>(R"([1,"a",true,4])"), "trailing characters at line 1 column 13");
    const std::map<std::string, std::uint32_t> m = {{"a", 1}, {"b", 2}};
    // std::map writes its keys in sorted order.
    EXPECT_EQ(record::to_json(m).value(), R"({"a":1,"b":2})");
    using Map = std::map<std::string, std::uint32_t>;
    // For duplicate map keys the last value wins, so "a" ends as 1.
    EXPECT_EQ(*record::from_json<Map>(R"({"b":2,"a":0,"a":1})"), m);
    EXPECT_EQ(json_error<Map>("[]"), "invalid type: sequence, expected a map at line 1 column 0");
}
