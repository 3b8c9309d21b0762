// Enums in their four taggings, flattened parts, and records read from buffered entries.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ombrelix/record/ordered_map.hpp"

#include "test_records.hpp"

namespace rectest {

// External tagging: a unit, a newtype and a struct variant.
struct Payload : std::variant<std::monostate, std::uint64_t, BlockRow> {
    using variant::variant;
};
// Three external shapes: "none" is a bare string, "count" wraps a u64, and "block" wraps
// BlockRow's fields. "Block" is the name messages use, as in "struct variant Payload::Block".
const record::EnumDesc& describe(record::Tag<Payload>) {
    static const auto desc = record::EnumBuilder<Payload>("Payload")
                                 .unit<0>("none")
                                 .newtype<1>("count")
                                 .struct_variant<2>("block", "Block")
                                 .build();
    return desc;
}

enum class Two { A, B };
const record::EnumDesc& describe(record::Tag<Two>) {
    // The variants are given by enum value, not by index. With two of them, the unknown-variant
    // message reads "expected `a` or `b`".
    static const auto desc = record::EnumBuilder<Two>("Two").unit("a", Two::A).unit("b", Two::B).build();
    return desc;
}

// Adjacent tagging with struct variants, each with an optional address written only when present and a
// flattened tick range.
struct Ticks {
    std::int32_t tick_lower = 0;
    std::int32_t tick_upper = 0;
    friend bool operator==(const Ticks&, const Ticks&) = default;
};
const record::RecordDesc& describe(record::Tag<Ticks>) {
    // Ticks has no skipped fields, so once flattened both tick keys are required in Mint's content
    // ("missing field `tick_upper`").
    static const auto desc = record::RecordBuilder<Ticks>("Ticks")
                                 .field("tick_lower", &Ticks::tick_lower)
                                 .field("tick_upper", &Ticks::tick_upper)
                                 .build();
    return desc;
}
struct Mint {
    std::optional<Address> from;
    Ticks ticks;
    std::optional<std::string> token_id;
    friend bool operator==(const Mint&, const Mint&) = default;
};
const record::RecordDesc& describe(record::Tag<Mint>) {
    // With skip_if_absent, from and token_id are left out of the output when nullopt. The
    // flattened tick keys are written between them, as the Adjacent test's texts show.
    static const auto desc = record::RecordBuilder<Mint>("Mint")
                                 .field("from", &Mint::from, record::skip_if_absent)
                                 .flatten(&Mint::ticks)
                                 .field("token_id", &Mint::token_id, record::skip_if_absent)
                                 .build();
    return desc;
}
struct Burn {
    std::optional<Address> from;
    std::uint64_t amount = 0;
    friend bool operator==(const Burn&, const Burn&) = default;
};
const record::RecordDesc& describe(record::Tag<Burn>) {
    // Only from can be skipped; amount is always written and required on reading.
    static const auto desc = record::RecordBuilder<Burn>("Burn")
                                 .field("from", &Burn::from, record::skip_if_absent)
                                 .field("amount", &Burn::amount)
                                 .build();
    return desc;
}
struct Action : std::variant<Mint, Burn> {
    using variant::variant;
};
const record::EnumDesc& describe(record::Tag<Action>) {
    // Adjacent tagging keeps the variant under "name" and its content under "args". The enum name
    // given here appears in every "adjacently tagged enum" and "struct variant" message.
    static const auto desc = record::EnumBuilder<Action>("PyUniswapV3Action")
                                 .adjacently_tagged("name", "args")
                                 .struct_variant<Mint>("mint", "Mint")
                                 .struct_variant<Burn>("burn", "Burn")
                                 .build();
    return desc;
}

// Untagged.
struct Either : std::variant<BlockRow, std::string> {
    using variant::variant;
};
const record::EnumDesc& describe(record::Tag<Either>) {
    // Untagged: the text is matched against the variants' shapes. [1,2] fits neither BlockRow nor
    // a string, which gives "data did not match any variant".
    static const auto desc =
        record::EnumBuilder<Either>("Either").untagged().struct_variant<0>("block").newtype<1>("text").build();
    return desc;
}

// Internal tagging around a record with a flattened environment choice, refusing unknown keys.
struct SimEnv {
    std::uint64_t seed = 0;
    friend bool operator==(const SimEnv&, const SimEnv&) = default;
};
const record::RecordDesc& describe(record::Tag<SimEnv>) {
    static const auto desc =
        record::RecordBuilder<SimEnv>("SimulationEnv").field("seed", &SimEnv::seed, record::defaulted).build();
    return desc;
}
struct BackEnv {
    std::vector<std::string> tokens;
    friend bool operator==(const BackEnv&, const BackEnv&) = default;
};
const record::RecordDesc& describe(record::Tag<BackEnv>) {
    static const auto desc =
        record::RecordBuilder<BackEnv>("BackTestEnv").field("tokens", &BackEnv::tokens, record::defaulted).build();
    return desc;
}
struct Environment : std::variant<SimEnv, BackEnv> {
    using variant::variant;
};
const record::EnumDesc& describe(record::Tag<Environment>) {
    // External tagging of newtypes. Flattened into Config, its key simulation_environment or
    // backtest_environment sits among Config's own keys.
    static const auto desc = record::EnumBuilder<Environment>("SimulationOrBacktestEnvironment")
                                 .newtype<0>("simulation_environment")
                                 .newtype<1>("backtest_environment")
                                 .build();
    return desc;
}
struct Config {
    Endpoint common;
    std::vector<std::uint64_t> actors;
    std::optional<std::string> spot;
    Environment env;
    friend bool operator==(const Config&, const Config&) = default;
};
const record::RecordDesc& describe(record::Tag<Config>) {
    // deny_unknown_fields makes leftover keys an error, but the cases show the order of checks. A
    // missing common is reported first, then a missing environment, and only then an unknown key
    // such as foo. actors is defaulted but refuses null, and spot is optional without skipping, so
    // it is written as null.
    static const auto desc = record::RecordBuilder<Config>("ConfigVersion")
                                 .field("common", &Config::common)
                                 .field("actors", &Config::actors, record::defaulted)
                                 .field("spot", &Config::spot)
                                 .flatten(&Config::env)
                                 .deny_unknown_fields()
                                 .build();
    return desc;
}
struct Envelope : std::variant<Config> {
    using variant::variant;
};
const record::EnumDesc& describe(record::Tag<Envelope>) {
    static const auto desc =
        record::EnumBuilder<Envelope>("ConfigFile").internally_tagged("version").newtype<0>("1.0.0").build();
    return desc;
}

}  // namespace rectest

using namespace rectest;
using record::Value;
using record::ValueFlavor;

namespace {

template <class T>
std::string json_error(std::string_view text) {
    auto r = record::from_json<T>(text);
    return r.ok() ? "<ok>" : r.error().text();
}

template <class T>
std::string value_error(std::string_view json, ValueFlavor flavor = ValueFlavor::buffered(true)) {
    auto v = record::from_json<Value>(json);
    if (!v.ok()) return "json: " + v.error().text();
    auto r = record::from_value<T>(*v, flavor);
    return r.ok() ? "<ok>" : r.error().text();
}

}  // namespace

TEST(Enum, ExternalFromJsonText) {
    // A unit variant reads from a bare string or from a one-key object whose value is null.
    EXPECT_EQ(*record::from_json<Mode>(R"("Backtest")"), Mode::Backtest);
    EXPECT_EQ(*record::from_json<Mode>(R"({"Replay":null})"), Mode::Replay);
    // Unit content must be null. A second key after the variant, a bare number or an empty object
    // is refused at the column where reading stopped.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"("Foo")", "unknown variant `Foo`, expected one of `Simulation`, `Backtest`, `Replay` at line 1 column 5"},
        {R"({"Backtest":1})", "invalid type: integer `1`, expected unit at line 1 column 13"},
        {R"({"Backtest":null,"x":1})", "expected value at line 1 column 16"},
        {R"({"Backtest":null)", "EOF while parsing an object at line 1 column 16"},
        {"5", "expected value at line 1 column 1"},
        {"{}", "expected value at line 1 column 2"},
    };
    for (const auto& [text, error] : cases) EXPECT_EQ(json_error<Mode>(text), error) << text;
    // With two variants the message joins them with "or". The three Mode variants above are listed
    // with commas.
    EXPECT_EQ(json_error<Two>(R"("c")"), "unknown variant `c`, expected `a` or `b` at line 1 column 3");
    EXPECT_EQ(record::to_json(Mode::Replay).value(), R"("Replay")");
}

TEST(Enum, ExternalWithData) {
    const BlockRow block{7, *record::parse_rfc3339("2024-01-02T03:04:05.500Z")};
    // Each of the three variants must survive a round trip through JSON text, msgpack and Value.
    for (const Payload& p : {Payload{}, Payload{std::uint64_t{5}}, Payload{block}}) {
        EXPECT_EQ(*record::from_json<Payload>(record::to_json(p).value()), p);
        EXPECT_EQ(*record::from_msgpack<Payload>(record::to_msgpack(p)), p);
        EXPECT_EQ(*record::from_value<Payload>(*record::to_value(p)), p);
    }
    // A newtype is written as a one-key object and a unit as a bare string.
    EXPECT_EQ(record::to_json(Payload{std::uint64_t{5}}).value(), R"({"count":5})");
    EXPECT_EQ(record::to_json(Payload{}).value(), R"("none")");
    // A bare "count" names a newtype variant with no content, so it is refused as a unit variant.
    EXPECT_EQ(json_error<Payload>(R"("count")"), "invalid type: unit variant, expected newtype variant");
    EXPECT_EQ(json_error<Payload>(R"({"block":5})"),
              "invalid type: integer `5`, expected struct variant Payload::Block at line 1 column 10");
    EXPECT_EQ(json_error<Payload>(R"({"block":[1]})"),
              "invalid length 1, expected struct variant Payload::Block with 2 elements at line 1 column 12");
    // Reading from a Value gives shorter messages than JSON text: no enum or variant name and no
    // position. A map must have exactly one key.
    EXPECT_EQ(value_error<Payload>(R"({"block":5})"), "invalid type: integer `5`, expected struct variant");
    EXPECT_EQ(value_error<Payload>(R"({"a":1,"b":2})"), "invalid value: map, expected map with a single key");
    EXPECT_EQ(value_error<Payload>("5"), "invalid type: integer `5`, expected string or map");
    // Under buffered(true) an empty map is accepted as unit content. The json_value flavor refuses
    // it, and a non-empty value fails under either.
    EXPECT_EQ(value_error<Payload>(R"({"none":{}})"), "<ok>");
    EXPECT_EQ(value_error<Payload>(R"({"none":{}})", ValueFlavor::json_value()), "invalid type: map, expected unit");
    EXPECT_EQ(value_error<Payload>(R"({"none":2})"), "invalid type: integer `2`, expected unit");
}

TEST(Enum, Adjacent) {
    const Mint mint{std::nullopt, Ticks{-5, 10}, std::nullopt};
    const std::string args = R"({"tick_lower":-5,"tick_upper":10,"other":[1]})";
    // There are three accepted forms. The first has tag then content. The second mixes the keys
    // with x, y and z, which are ignored, and puts the tag after the content. The third is a
    // two-element array. The "other" key inside args is skipped, since Mint does not refuse
    // unknown keys.
    for (const std::string& text :
         {R"({"name":"mint","args":)" + args + "}", R"({"x":1,"args":)" + args + R"(,"y":2,"name":"mint","z":3})",
          R"(["mint",)" + args + "]"}) {
        auto a = record::from_json<Action>(text);
        ASSERT_TRUE(a.ok()) << text << ": " << a.error().text();
        EXPECT_EQ(std::get<Mint>(*a), mint);
        auto b = record::from_value<Action>(*record::from_json<Value>(text));
        ASSERT_TRUE(b.ok()) << text << ": " << b.error().text();
        EXPECT_EQ(std::get<Mint>(*b), mint);
    }
    // Absent from and token_id are not written, and the flattened tick keys sit directly inside
    // args.
    EXPECT_EQ(record::to_json(Action{mint}).value(), R"({"name":"mint","args":{"tick_lower":-5,"tick_upper":10}})");
    // Every optional is present here. token_id is an empty string, yet it is still written because
    // it is not nullopt.
    const Mint full{address_of(1), Ticks{1, 2}, std::string("")};
    EXPECT_EQ(
        record::to_json(Action{full}).value(),
        R"({"name":"mint","args":{"from":"0x0102030405060708090a0b0c0d0e0f1011121314","tick_lower":1,"tick_upper":2,"token_id":""}})");
    EXPECT_EQ(*record::from_json<Action>(record::to_json(Action{full}).value()), Action{full});
    EXPECT_EQ(*record::from_msgpack<Action>(record::to_msgpack(Action{full})), Action{full});
    // In the cases, an integer tag is taken as a variant index, so 4 is out of range for two
    // variants, while a float is no identifier. Args given as a sequence are refused for a struct
    // variant. Arrays must have exactly two elements. "0x12" fails in the address reader with its
    // own message.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"name":"mint"})", "missing field `args`"},
        {R"({"args":{}})", "missing field `name`"},
        {"{}", "missing field `name`"},
        {R"({"name":"burn","name":"burn"})", "duplicate field `name`"},
        {R"({"name":"burn","args":{"amount":1},"args":{}})", "duplicate field `args`"},
        {R"({"name":"Mint","args":{}})", "unknown variant `Mint`, expected `mint` or `burn`"},
        {R"({"name":4,"args":{}})", "invalid value: integer `4`, expected variant index 0 <= i < 2"},
        {R"({"name":1.5,"args":{}})", "invalid type: floating point `1.5`, expected variant identifier"},
        {R"({"name":"mint","args":[1]})", "invalid type: sequence, expected struct variant PyUniswapV3Action::Mint"},
        {"5", "invalid type: integer `5`, expected adjacently tagged enum PyUniswapV3Action"},
        {"[]", "invalid length 0, expected adjacently tagged enum PyUniswapV3Action"},
        {R"(["mint"])", "invalid length 1, expected adjacently tagged enum PyUniswapV3Action"},
        {R"(["burn",{"amount":1},3])", "invalid length 3, expected 2 elements in sequence"},
        {R"({"name":"mint","args":{"tick_lower":1}})", "missing field `tick_upper`"},
        {R"({"name":"burn","args":{"from":"0x12","amount":1}})", "Invalid string length"},
    };
    for (const auto& [text, error] : cases) EXPECT_EQ(value_error<Action>(text), error) << text;
    // A map with a boolean key cannot come from JSON text, so it is built by hand. The message
    // lists the two keys the reader looks for.
    Value keyed = Value::map();
    keyed.push_entry(Value::boolean(true), Value());
    EXPECT_EQ(record::from_value<Action>(keyed).error().text(),
              "invalid type: boolean `true`, expected \"name\", \"args\", or other ignored fields");
}

TEST(Enum, Untagged) {
    EXPECT_EQ(std::get<std::string>(*record::from_json<Either>(R"("x")")), "x");
    // The array matches BlockRow's array form, so the struct variant is chosen over text.
    EXPECT_EQ(std::get<BlockRow>(*record::from_json<Either>(R"([1,"2023-04-01T12:00:00Z"])")).number, 1u);
    EXPECT_EQ(json_error<Either>("[1,2]"), "data did not match any variant of untagged enum Either");
    // An untagged variant is written as its content alone, with no tag.
    EXPECT_EQ(record::to_json(Either{std::string("x")}).value(), R"("x")");
}

TEST(Enum, InternallyTaggedEnvelope) {
    // Most cases below reuse common so that they reach the checks after it.
    const std::string common = R"("common":{"url":"u"})";
    auto ok =
        record::from_json<Envelope>(R"({"version":"1.0.0",)" + common + R"(,"backtest_environment":{"tokens":["a"]}})");
    ASSERT_TRUE(ok.ok()) << ok.error().text();
    const Config& c = std::get<Config>(*ok);
    EXPECT_EQ(c.common.url, "u");
    EXPECT_EQ(std::get<BackEnv>(c.env).tokens, std::vector<std::string>{"a"});
    // actors was absent and is defaulted, so it is empty.
    EXPECT_TRUE(c.actors.empty());
    // Messages about the tag, and trailing characters, carry a position; those from reading
    // ConfigVersion out of the rest of the object do not. When both environment keys are given,
    // the first claims the flattened slot and the second is left as an unknown field. A spot of
    // null followed by another spot is still a duplicate.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"version":"1.0",)" + common + "}", "unknown variant `1.0`, expected `1.0.0` at line 1 column 16"},
        {R"({"version":1})", "invalid type: integer `1`, expected variant identifier at line 1 column 12"},
        {R"({"common":1})", "missing field `version` at line 1 column 12"},
        {R"({"version":"1.0.0","version":"1.0.0"})", "duplicate field `version` at line 1 column 28"},
        {"5", "invalid type: integer `5`, expected internally tagged enum ConfigFile at line 1 column 1"},
        {"[]", "missing field `version` at line 1 column 2"},
        {R"(["1.0.0"])", "invalid type: sequence, expected struct ConfigVersion"},
        {R"({"version":"1.0.0"})", "missing field `common`"},
        {R"({"version":"1.0.0",)" + common + "}",
         "no variant of enum SimulationOrBacktestEnvironment found in flattened data"},
        {R"({"version":"1.0.0","foo":1})", "missing field `common`"},
        {R"({"version":"1.0.0","foo":1,)" + common + "}",
         "no variant of enum SimulationOrBacktestEnvironment found in flattened data"},
        {R"({"version":"1.0.0","foo":1,)" + common + R"(,"simulation_environment":{}})", "unknown field `foo`"},
        {R"({"version":"1.0.0",)" + common + R"(,"simulation_environment":{},"backtest_environment":{}})",
         "unknown field `backtest_environment`"},
        {R"({"version":"1.0.0",)" + common + R"(,"backtest_environment":null})",
         "invalid type: null, expected struct BackTestEnv"},
        {R"({"version":"1.0.0",)" + common + R"(,"actors":null,"simulation_environment":{}})",
         "invalid type: null, expected a sequence"},
        {R"({"version":"1.0.0",)" + common + R"(,"spot":null,"spot":"x"})", "duplicate field `spot`"},
        {R"({"version":"1.0.0",)" + common + R"(,"spot":null,"simulation_environment":{}})", "<ok>"},
        {R"({"version":"1.0.0",)" + common + R"(,"simulation_environment":{}} x)",
         "trailing characters at line 1 column 70"},
    };
    for (const auto& [text, error] : cases) EXPECT_EQ(json_error<Envelope>(text), error) << text;
    // Written back: the tag beside the record's own keys, the flattened choice among them.
    EXPECT_EQ(
        record::to_json(*ok).value(),
        R"({"version":"1.0.0","common":{"url":"u","api-key":null,"enable-compression":false},"actors":[],"spot":null,"backtest_environment":{"tokens":["a"]}})");
    // Reading the written text gives back an equal Envelope, so the writer's layout stays
    // readable.
    EXPECT_EQ(*record::from_json<Envelope>(record::to_json(*ok).value()), *ok);
}

TEST(Enum, PythonObjectTexts) {
    // The python flavor has its own messages for enums. Under it, Endpoint also accepts a
    // four-item list whose last item is extra.
    const auto flavor = ValueFlavor::python();
    EXPECT_EQ(value_error<Payload>(R"({"a":1,"b":2})", flavor), "expected tagged enum dict to have exactly 1 key");
    EXPECT_EQ(value_error<Payload>("5", flavor), "expected either a str or dict for enum");
    EXPECT_EQ(value_error<Payload>(R"({"count":null})", flavor), "invalid type: unit value, expected u64");
    EXPECT_EQ(value_error<Endpoint>(R"(["u","k",false,"extra"])", flavor), "<ok>");
}

namespace rectest {

// A flattened untagged choice (two shapes of a range), then a flattened record, then a free-form map of
// what is left, as configuration records hold them.
struct PriceRange {
    double price_lower = 0;
    double price_upper = 0;
    friend bool operator==(const PriceRange&, const PriceRange&) = default;
};
const record::RecordDesc& describe(record::Tag<PriceRange>) {
    static const auto desc = record::RecordBuilder<PriceRange>("PriceRange")
                                 .field("price_lower", &PriceRange::price_lower)
                                 .field("price_upper", &PriceRange::price_upper)
                                 .build();
    return desc;
}
struct Range : std::variant<Ticks, PriceRange> {
    using variant::variant;
};
const record::EnumDesc& describe(record::Tag<Range>) {
    // Untagged between the two range shapes. Since it is flattened in Call, it takes its keys from
    // Call's object: both tick keys select Ticks, and both price keys select PriceRange.
    static const auto desc =
        record::EnumBuilder<Range>("Range").untagged().newtype<0>("ticks").newtype<1>("prices").build();
    return desc;
}
struct Amount {
    std::uint64_t amount = 0;
    friend bool operator==(const Amount&, const Amount&) = default;
};
const record::RecordDesc& describe(record::Tag<Amount>) {
    // amount has no default, so once flattened into Call it must be present.
    static const auto desc = record::RecordBuilder<Amount>("Amount").field("amount", &Amount::amount).build();
    return desc;
}
struct Call {
    std::string protocol;
    Range range;
    Amount amount;
    record::Value rest;
    friend bool operator==(const Call&, const Call&) = default;
};
const record::RecordDesc& describe(record::Tag<Call>) {
    // The rest is flattened last with JsonValueForm. In the test it ends up with price_lower,
    // price_upper and x, but not protocol or amount. So x passes deny_unknown_fields, and the
    // range's keys are kept in rest as well.
    static const auto desc = record::RecordBuilder<Call>("Call")
                                 .field("protocol", &Call::protocol)
                                 .flatten(&Call::range)
                                 .flatten(&Call::amount)
                                 .flatten(&Call::rest, record::with<record::JsonValueForm>)
                                 .deny_unknown_fields()
                                 .build();
    return desc;
}

}  // namespace rectest

TEST(Enum, FlattenedShapesAndRest) {
    // x appears twice. The read still succeeds, and rest keeps the later value 2.
    auto c = record::from_json<Call>(R"({"price_lower":1.5,"amount":7,"protocol":"p","price_upper":2,"x":[1],"x":2})");
    ASSERT_TRUE(c.ok()) << c.error().text();
    EXPECT_EQ(std::get<PriceRange>(c->range), (PriceRange{1.5, 2.0}));
    EXPECT_EQ(c->amount.amount, 7u);
    // The free-form rest is offered every key left over; a key given twice keeps its place, takes the later value.
    EXPECT_EQ(record::to_json(c->rest).value(), R"({"price_lower":1.5,"price_upper":2,"x":2})");
    // tick_lower alone fits neither Ticks nor PriceRange, so the range fails at the closing brace,
    // column 42.
    EXPECT_EQ(json_error<Call>(R"({"protocol":"p","tick_lower":1,"amount":7})"),
              "data did not match any variant of untagged enum Range at line 1 column 42");
    // Both tick keys select Ticks, and the failure then comes from the missing amount.
    EXPECT_EQ(json_error<Call>(R"({"protocol":"p","tick_lower":1,"tick_upper":2})"),
              "missing field `amount` at line 1 column 46");
    // A sequence is refused for a record with flattened parts, and the position given is column 0.
    EXPECT_EQ(json_error<Call>(R"([1])"), "invalid type: sequence, expected struct Call at line 1 column 0");
}

TEST(Enum, OrderedMapsAndJsonValues) {
    using Holdings = record::OrderedMap<std::string, std::uint64_t>;
    // OrderedMap keeps each key at its first place and takes its last value: b stays first and
    // holds 3.
    auto h = record::from_json<Holdings>(R"({"b":1,"a":2,"b":3})");
    ASSERT_TRUE(h.ok()) << h.error().text();
    EXPECT_EQ(record::to_json(*h).value(), R"({"b":3,"a":2})");
    // A map with an integer key and an infinite value is built by hand. JsonValueForm requires
    // string keys, so it fails on the key first.
    Value weird = Value::map();
    weird.push_entry(Value::u64(1), Value::f64(std::numeric_limits<double>::infinity()));
    Value out;
    record::ValueReader vr(weird, ValueFlavor::buffered(true));
    EXPECT_EQ(record::JsonValueForm::read(vr, out).error().text(), "invalid type: integer `1`, expected a string");
    // NaN is accepted when read into the JSON value, and to_json writes it as null, giving
    // [null,-1].
    Value nan_list = Value::seq({Value::f64(std::nan("")), Value::i64(-1)});
    record::ValueReader vr2(nan_list, ValueFlavor::buffered(true));
    ASSERT_TRUE(record::JsonValueForm::read(vr2, out).ok());
    EXPECT_EQ(record::to_json(out).value(), "[null,-1]");
}
