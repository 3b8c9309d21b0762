// Events (their two anchored forms and two bodies), actions with their flattened call, and custom variables.
#include <limits>

#include "config_reading.hpp"
#include "ombrelix/config/event.hpp"
#include "ombrelix/config/strategy.hpp"
#include "ombrelix/core/debug_formatter.hpp"

using namespace configtest;
using namespace ombrelix::config;
using record::Value;

// Each case runs once per entry of kSources, and every source must give the same result; keys
// other than action_name, condition, protocol_id and custom_variables are gathered into `call` in
// the order they were read.
TEST(ActionConfig, CallHoldsEveryOtherKeyInOrder) {
    for (Source s : kSources) {
        const std::string text =
            R"({"action_name": "swap", "protocol_id": "pool_a", "name": "swap", "args": {"amount": 10}})";
        auto a = read_as<ActionConfig>(s, text);
        ASSERT_TRUE(a.ok()) << a.error().text();
        EXPECT_FALSE(a->condition.has_value());
        EXPECT_TRUE(a->custom_variables.empty());
        // Only "name" and "args" are left over here, so `call` has exactly these two, in input
        // order.
        ASSERT_EQ(a->call.entries.size(), 2u);
        EXPECT_EQ(a->call.entries[0].first, "name");
        EXPECT_EQ(a->call.entries[1].first, "args");
        // On writing, the named fields come first and the `call` entries follow them at the same
        // level, so the nesting is undone.
        EXPECT_EQ(written(*a), R"({"action_name":"swap","protocol_id":"pool_a","name":"swap","args":{"amount":10}})");
        // The debug form shows an absent condition as None and `call` as an ordered map of typed
        // values.
        EXPECT_EQ(
            ombrelix::core::debug_string(*a),
            "ActionConfig { action_name: Identifier(SharedStr(\"swap\")), condition: None, protocol_id: "
            "Identifier(Identifier(SharedStr(\"pool_a\"))), custom_variables: [], call: {\"name\": String(\"swap\"), "
            "\"args\": Object {\"amount\": Number(10)}} }");

        // "args" appears twice and the fields are out of order, yet this reads: repeated keys are
        // refused only for named fields, and here the later args value [2] replaces 1; "comment"
        // is not a named field either, so it lands in `call`.
        auto full = read_as<ActionConfig>(
            s, R"({"args": 1, "condition": "x > 1", "action_name": "a", "args": [2], "custom_variables": [["v", 1]],
                   "protocol_id": "0xAbCdEf0123456789abcdef0123456789ABCDEF01", "comment": "x"})");
        ASSERT_TRUE(full.ok()) << full.error().text();
        // The pair ["v", 1] in custom_variables is written back in its object form {"name": "v",
        // "value": 1}.
        EXPECT_EQ(
            written(*full),
            R"({"action_name":"a","condition":"x > 1","protocol_id":"0xAbCdEf0123456789abcdef0123456789ABCDEF01",)"
            R"("custom_variables":[{"name":"v","value":1}],"args":[2],"comment":"x"})");
        // Text of 0x followed by 40 hex digits, in mixed case, is read as an address rather than
        // as an identifier.
        EXPECT_TRUE(full->protocol_id.is_address());

        // A null condition and an empty custom_variables list are not written, so they read the
        // same as absent fields.
        auto bare = read_as<ActionConfig>(
            s, R"({"action_name": "a", "condition": null, "protocol_id": "p", "custom_variables": []})");
        ASSERT_TRUE(bare.ok()) << bare.error().text();
        EXPECT_EQ(written(*bare), R"({"action_name":"a","protocol_id":"p"})");
        // The condition is kept as raw text at read time: the unbalanced "((" is accepted and
        // returned unchanged.
        EXPECT_EQ(read_as<ActionConfig>(s, R"({"action_name": "a", "protocol_id": "p", "condition": "(("})")
                      ->condition->text.view(),
                  "((");
    }
}

TEST(ActionConfig, Errors) {
    // Identifier failures use this pattern message, with a "[0]:" path prefix and a trailing
    // newline.
    const std::string identifier = "[0]: does not match pattern /^[a-zA-Z_][a-zA-Z0-9_]*$/\n";
    // Repeated named fields are errors, "protocol" does not stand in for protocol_id, and text
    // beginning with 0x gets the address check while "0" and "1pool" fail the identifier pattern;
    // a null condition is accepted but a null custom_variables is not; the sequence form is
    // refused here, and an unknown "comment" is accepted ("<ok>").
    expect_errors<ActionConfig>({
        {R"({"protocol_id": "pool_a"})", "missing field `action_name`"},
        {"{}", "missing field `action_name`"},
        {R"({"action_name": "a"})", "missing field `protocol_id`"},
        {R"({"action_name": "a", "protocol": "p"})", "missing field `protocol_id`"},
        {R"({"action_name": "a", "action_name": "b", "protocol_id": "p"})", "duplicate field `action_name`"},
        {R"({"action_name": "a", "condition": null, "condition": "x > 1", "protocol_id": "p"})",
         "duplicate field `condition`"},
        {R"({"action_name": "a", "condition": 5, "protocol_id": "p"})", "invalid type: integer `5`, expected a string"},
        {R"({"action_name": "a", "protocol_id": 5})", "invalid type: integer `5`, expected a string"},
        {R"({"action_name": "a", "protocol_id": "0x123"})",
         "The address 0x123 should be a valid crypto address (^0x[0-9a-fA-F]{40}$)"},
        {R"({"action_name": "a", "protocol_id": "0x"})",
         "The address 0x should be a valid crypto address (^0x[0-9a-fA-F]{40}$)"},
        {R"({"action_name": "a", "protocol_id": "0"})", identifier},
        {R"({"action_name": "a", "protocol_id": "1pool"})", identifier},
        {R"({"action_name": "a-b", "protocol_id": "p"})", identifier},
        {R"({"action_name": "a", "protocol_id": "p", "custom_variables": null})",
         "invalid type: {null}, expected a sequence"},
        {R"(["a", null, "p"])", "invalid type: sequence, expected struct ActionConfig"},
        {R"({"action_name": "a", "protocol_id": "p", "comment": "x"})", "<ok>"},
    });
    // YAML keys of other kinds: an integer lands in `call`, which wants text keys; a boolean is refused at once.
    EXPECT_EQ(error_of<ActionConfig>(Source::Yaml, "{action_name: a, protocol_id: p, 5: x}"),
              "invalid type: integer `5`, expected a string");
    EXPECT_EQ(error_of<ActionConfig>(Source::Yaml, "{true: x, action_name: a}"),
              "invalid type: boolean `true`, expected field identifier");
}

// A custom variable keeps its value as it was written, of any type, and does not convert it.
TEST(CustomVariableConfig, ValuesAreKeptAsWritten) {
    struct Case {
        std::string text;
        std::string written;
    };
    // 1.5 and "1.5" stay distinct; in a repeated key inside the value, the last value wins at the
    // first key's place ("a" false, before "b"); an empty name is accepted; an unknown "unit" is
    // dropped; fields are written name first; a two-element sequence is read by position.
    const std::vector<Case> cases = {
        {R"({"name": "x", "value": 1.5})", R"({"name":"x","value":1.5})"},
        {R"({"name": "x", "value": "1.5"})", R"({"name":"x","value":"1.5"})"},
        {R"({"name": "x", "value": [1, -2]})", R"({"name":"x","value":[1,-2]})"},
        {R"({"name": "x", "value": null})", R"({"name":"x","value":null})"},
        {R"({"name": "", "value": {"a": true, "b": 1, "a": false}})", R"({"name":"","value":{"a":false,"b":1}})"},
        {R"({"name": "x", "value": 1, "unit": "USDC"})", R"({"name":"x","value":1})"},
        {R"({"value": 1, "name": "x"})", R"({"name":"x","value":1})"},
        {R"(["x", 1])", R"({"name":"x","value":1})"},
    };
    // Every case is checked for each source, and the case text is streamed with any failure to
    // show which one broke.
    for (Source s : kSources) {
        for (const Case& c : cases) {
            auto v = read_as<CustomVariableConfig>(s, c.text);
            ASSERT_TRUE(v.ok()) << c.text << ": " << v.error().text();
            EXPECT_EQ(written(*v), c.written) << c.text;
        }
    }
    // A YAML NaN value is written as null.
    EXPECT_EQ(written(*read_as<CustomVariableConfig>(Source::Yaml, "{name: x, value: .nan}")),
              R"({"name":"x","value":null})");
    // Integer YAML keys pick fields by position: 0 is name and 1 is value, and key 7, beyond the
    // two fields, does not cause an error.
    EXPECT_EQ(written(*read_as<CustomVariableConfig>(Source::Yaml, "{0: x, 1: 2, 7: y}")), R"({"name":"x","value":2})");
    // A short sequence and a long one get different length messages; a whole boolean and a
    // non-text name are refused.
    expect_errors<CustomVariableConfig>({
        {R"(["x"])", "invalid length 1, expected struct CustomVariableConfig with 2 elements"},
        {"[]", "invalid length 0, expected struct CustomVariableConfig with 2 elements"},
        {R"(["x", 1, 2])", "invalid length 3, expected 2 elements in sequence"},
        {R"({"value": 1})", "missing field `name`"},
        {R"({"name": "x"})", "missing field `value`"},
        {"{}", "missing field `name`"},
        {R"({"name": "x", "name": "y", "value": 1})", "duplicate field `name`"},
        {R"({"name": 1, "value": 1})", "invalid type: integer `1`, expected a string"},
        {"true", "invalid type: boolean `true`, expected struct CustomVariableConfig"},
    });
}

namespace {

// Any failure to read an event gives only this message, because the untagged enum does not report
// why each variant failed.
const std::string kUntaggedConfig = "data did not match any variant of untagged enum EventConfig";

}  // namespace

// An event is anchored by either block_number or timestamp, and the config type decides which body
// it carries.
TEST(EventConfig, AnchorsAndBodies) {
    for (Source s : kSources) {
        auto timed = read_as<TimedEventConfig>(s, R"({"block_number": 100, "name": "open"})");
        ASSERT_TRUE(timed.ok()) << timed.error().text();
        EXPECT_EQ(std::get<BlockNumberEvent<TimedConfig>>(*timed).block_number.value, 100u);
        EXPECT_EQ(written(*timed), R"({"block_number":100,"name":"open"})");

        // The empty actions list is not written, and the anchor is written before the body's
        // fields.
        auto continuous = read_as<ContinuousEventConfig>(
            s, R"({"actions": [], "frequency": 50, "name": "tick", "timestamp": 86400})");
        ASSERT_TRUE(continuous.ok()) << continuous.error().text();
        EXPECT_EQ(std::get<TimestampEvent<ContinuousConfig>>(*continuous).timestamp.seconds, 86400);
        EXPECT_EQ(written(*continuous), R"({"timestamp":86400,"name":"tick","frequency":50})");
        // 86400 seconds is one day after the epoch, so the debug form shows 1970-01-02T00:00:00Z.
        EXPECT_EQ(ombrelix::core::debug_string(*continuous),
                  "Timestamp { timestamp: 1970-01-02T00:00:00Z, event: ContinuousConfig { name: SharedStr(\"tick\"), "
                  "frequency: UInt64Config(50), actions: [] } }");

        // The value is spliced into the JSON text unquoted, so callers pass string forms with
        // their own quotes; the result is the block number, or the error text.
        const auto block_of = [&](const std::string& value) -> std::string {
            auto e = read_as<TimedEventConfig>(s, R"({"name": "n", "block_number": )" + value + "}");
            return e.ok() ? std::to_string(std::get<BlockNumberEvent<TimedConfig>>(*e).block_number.value)
                          : e.error().text();
        };
        // Underscored strings, exponent numbers and exponent strings with no decimal point all
        // give whole block numbers.
        for (const char* v : {R"("1_000")", "1e3", R"("18_000_000")", R"("18e6")", "1.8e7"})
            EXPECT_NE(block_of(v), kUntaggedConfig) << v;
        // "1_000" drops the underscore: 1000.
        EXPECT_EQ(block_of(R"("1_000")"), "1000");
        // The unquoted 1.8e7 is 1.8 × 10^7 = 18000000, so it is accepted.
        EXPECT_EQ(block_of("1.8e7"), "18000000");
        // Fractions, negatives, booleans and null are refused, and so are quoted exponents with a
        // decimal point ("1.5e3", "1.8e7"), even though the unquoted 1.8e7 reads and "18e6" reads.
        for (const char* v : {"1.5", "-1", "true", "null", R"("1.5e3")", R"("1.8e7")"})
            EXPECT_EQ(block_of(v), kUntaggedConfig) << v;

        // The timestamp is formatted in RFC 3339 text, so the tests can compare instants as
        // strings.
        const auto instant_of = [&](const std::string& value) -> std::string {
            auto e = read_as<TimedEventConfig>(s, R"({"name": "n", "timestamp": )" + value + "}");
            return e.ok() ? record::format_rfc3339(std::get<TimestampEvent<TimedConfig>>(*e).timestamp)
                          : e.error().text();
        };
        // A negative timestamp is accepted: -1 is one second before the epoch.
        EXPECT_EQ(instant_of("-1"), "1969-12-31T23:59:59Z");
        // Only a bare integer works: RFC 3339 text, float forms and numeric strings all fail.
        for (const char* v : {R"("2024-01-01T00:00:00Z")", "1.7e9", "86400.0", R"("86400")"})
            EXPECT_EQ(instant_of(v), kUntaggedConfig) << v;

        // The anchor is fixed at block 1, so only the continuous body's frequency varies.
        const auto frequency_of = [&](const std::string& value) -> std::string {
            auto e =
                read_as<ContinuousEventConfig>(s, R"({"name": "n", "block_number": 1, "frequency": )" + value + "}");
            return e.ok() ? std::to_string(std::get<BlockNumberEvent<ContinuousConfig>>(*e).event.frequency.value)
                          : e.error().text();
        };
        // 1e19 is below the u64 limit of 18446744073709551615, so it reads both as a number and as
        // a string.
        EXPECT_EQ(frequency_of("1e19"), "10000000000000000000");
        EXPECT_EQ(frequency_of(R"("1e19")"), "10000000000000000000");
        // 2e19 is above the u64 limit, so reading fails.
        EXPECT_EQ(frequency_of(R"("2e19")"), kUntaggedConfig);
        // A zero frequency is accepted.
        EXPECT_EQ(frequency_of("0"), "0");
    }
}

TEST(EventConfig, EveryProblemIsTheOneMessage) {
    // Two anchors, no anchor, frequency in a timed body, unknown or repeated keys, a missing or
    // mistyped name, null actions, an incomplete action, the sequence form and bare text all fail
    // alike; unlike ActionConfig, a stray "comment" is refused here.
    const std::vector<std::string> timed = {
        R"({"timestamp": 1, "block_number": 1, "name": "n"})",
        R"({"name": "n"})",
        R"({"block_number": 1, "name": "n", "frequency": 5})",
        R"({"block_number": 1, "name": "n", "comment": "x"})",
        R"({"block_number": 1, "name": "n", "name": "m"})",
        R"({"block_number": 1, "block_number": 2, "name": "n"})",
        R"({"block_number": 1})",
        R"({"block_number": 1, "name": 5})",
        R"({"block_number": 1, "name": "n", "actions": null})",
        R"({"block_number": 1, "name": "n", "actions": [{"action_name": "a"}]})",
        R"([1, "n"])",
        R"("n")",
    };
    for (Source s : kSources)
        for (const std::string& text : timed)
            EXPECT_EQ(error_of<TimedEventConfig>(s, text), kUntaggedConfig) << source_name(s) << ": " << text;
    for (Source s : kSources) {
        // A continuous body needs frequency; adding it turns the same text into a valid event.
        EXPECT_EQ(error_of<ContinuousEventConfig>(s, R"({"block_number": 1, "name": "n"})"), kUntaggedConfig);
        EXPECT_EQ(error_of<ContinuousEventConfig>(s, R"({"block_number": 1, "name": "n", "frequency": 5})"), "<ok>");
    }
    // An integer YAML key in an event gives the generic message, whereas in ActionConfig it gave a
    // typed one.
    EXPECT_EQ(error_of<TimedEventConfig>(Source::Yaml, "{block_number: 1, name: n, 3: x}"), kUntaggedConfig);
}

// The shapes read directly, as the key reader of a record with a flattened remainder sees them.
TEST(EventConfig, TimestampShapeKeys) {
    using Shape = TimestampEvent<Timed>;
    // read_shape reads the timestamp-anchored shape on its own and keeps its specific errors;
    // read_entry goes through the enum.
    const auto read_shape = [](const Value& v) {
        auto r = record::from_value<Shape>(v, record::ValueFlavor::buffered(true));
        return r.ok() ? std::string("<ok>") : r.error().text();
    };
    const auto read_entry = [](const Value& v) {
        auto r = record::from_value<TimedEvent>(v, record::ValueFlavor::json_value());
        return r.ok() ? std::string("<ok>") : r.error().text();
    };
    // This is the smallest valid shape; each variant below copies it and adds one key with a null
    // value.
    Value base = Value::map();
    base.push_entry(Value::str("timestamp"), Value::u64(5));
    base.push_entry(Value::str("name"), Value::str("n"));
    EXPECT_EQ(read_shape(base), "<ok>");

    Value integer_key = base;
    integer_key.push_entry(Value::u64(3), Value());
    // An integer key is refused as "unexpected map key", while an unknown text key is named in the
    // error.
    EXPECT_EQ(read_shape(integer_key), "unexpected map key");
    Value text_key = base;
    text_key.push_entry(Value::str("x"), Value());
    EXPECT_EQ(read_shape(text_key), "unknown field `x`");
    Value wide_key = base;
    // -1 shifted left by 100 is -2^100; the message gives the full number and its i128 width.
    wide_key.push_entry(Value::i128(static_cast<__int128>(-1) << 100), Value());
    EXPECT_EQ(read_shape(wide_key),
              "invalid type: integer `-1267650600228229401496703205376` as i128, expected field identifier");
    Value wide_unsigned = base;
    // 1 shifted left by 100 is 2^100, reported as u128.
    wide_unsigned.push_entry(Value::u128(static_cast<unsigned __int128>(1) << 100), Value());
    EXPECT_EQ(read_shape(wide_unsigned),
              "invalid type: integer `1267650600228229401496703205376` as u128, expected field identifier");
    Value no_anchor = Value::map();
    no_anchor.push_entry(Value::str("name"), Value::str("n"));
    EXPECT_EQ(read_shape(no_anchor), "missing field `timestamp`");
    // Through the enum, each of these listed failures becomes the one untagged message.
    for (const Value* v : {&integer_key, &wide_key, &text_key, &no_anchor})
        EXPECT_EQ(read_entry(*v), "data did not match any variant of untagged enum Event");
    EXPECT_EQ(read_entry(base), "<ok>");
    // The shape refuses a sequence with a struct message, but through the enum with the default
    // flavor the message is the untagged one.
    EXPECT_EQ(read_shape(Value::seq()), "invalid type: sequence, expected struct Timestamp");
    EXPECT_EQ(record::from_value<TimedEvent>(Value::seq()).error().text(),
              "data did not match any variant of untagged enum Event");
}
