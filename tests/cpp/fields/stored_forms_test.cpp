// Stored forms of simulation fields, field objects and parsers: exact JSON and MessagePack, round trips,
// and the reader's failure texts.
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "ombrelix/fields/actor_uniswap_v3_field.hpp"
#include "ombrelix/fields/field_types.hpp"
#include "ombrelix/fields/global_field.hpp"
#include "ombrelix/fields/simulator_registry.hpp"
#include "ombrelix/fields/uniswap_v3_field.hpp"
#include "ombrelix/record/record.hpp"
#include "registry_fixture.hpp"

namespace ombrelix::fields {
namespace {

// One registry is built from the fixture on first use, and every test in this file then reads it.
const MetricRegistry& registry() {
    static const MetricRegistry r = testing::test_registry();
    return r;
}

static_assert(!std::is_default_constructible_v<SimulationField>);  // readers build it

// A failed parse records the text as a test failure. It still returns a placeholder BaseField over
// GlobalField so the calling test can go on.
SimulationField parse(const std::string& text) {
    auto field = SimulationField::parse(registry().registry(), text);
    EXPECT_TRUE(field.ok()) << text;
    return field.ok() ? *field : SimulationField(BaseField{DynField::make(GlobalField{})});
}

// Returns only the error's message, without a position, so each case below is compared on its
// wording alone.
std::string read_error(std::string_view json) {
    auto field = record::from_json<SimulationField>(json);
    return field.ok() ? "ok" : field.error().message;
}

// The JSON of a value through codec C.
template <class C, class T>
std::string json_of(const T& value) {
    std::string out;
    record::JsonWriter w(out, {});
    C::write(w, value);
    return out;
}

std::string hex(const record::Bytes& bytes) {
    std::string out;
    // Writes each byte as two lowercase hex digits, high nibble first; for example 0x81 gives "81"
    // and 0xab gives "ab".
    for (auto b : bytes) out += "0123456789abcdef"[b >> 4], out += "0123456789abcdef"[b & 15];
    return out;
}

TEST(StoredForms, EveryKindInEveryVariantRoundTrips) {
    // One field object of each of the seven kinds.
    const std::vector<std::string> names{
        "current_time",
        "common.market_spot:{pair=\"WETH/USDC\"}",
        "pool.total_fees",
        "pool.tick_liquidity_net:{tick=\"-600\"}",
        "alice.pool.token_amount:{USDC, position=\"p1\"}",
        "alice.pool.fees_collected",
        "alice.all.wallet_holdings:{WETH}",
        "bob.all.net_position",
        "alice.variables.cash",
        "alice.cfg.token_amount:{WETH, position=\"\"}",
    };
    // The pool address is parsed into a protocol key. The result is dereferenced without a check,
    // so the fixture's address must be valid.
    const auto key = *core::IdentifierOrAddr::create(std::string(testing::kPoolAddress));
    const auto actor = testing::identifier("alice");
    for (const auto& name : names) {
        // field() keeps only the field object. It is then wrapped in all three variants, whichever
        // variant the name parsed to, so each object must round-trip in each variant.
        const DynField object = parse(name).field();
        for (const SimulationField& field :
             {SimulationField(BaseField{object}), SimulationField(ProtocolField{object, key}),
              SimulationField(ActorProtocolField{object, key, actor})}) {
            SCOPED_TRACE(name + " as " + field.debug_text());
            // Each wrapping must come back equal from both JSON and MessagePack.
            const std::string json = record::to_json(field).value();
            auto from_json = record::from_json<SimulationField>(json);
            ASSERT_TRUE(from_json.ok()) << from_json.error().text() << "\n" << json;
            EXPECT_EQ(*from_json, field);
            auto from_msgpack = record::from_msgpack<SimulationField>(record::to_msgpack(field));
            ASSERT_TRUE(from_msgpack.ok()) << from_msgpack.error().text();
            EXPECT_EQ(*from_msgpack, field);
        }
    }
}

TEST(StoredForms, ExactTexts) {
    EXPECT_EQ(record::to_json(parse("current_time")).value(),
              R"({"BaseField":{"field":{"GlobalField":"CurrentTime"}}})");
    EXPECT_EQ(
        record::to_json(parse("pool.total_holdings:{USDC}")).value(),
        R"({"ProtocolField":{"field":{"FieldUniswapV3":{"TotalHoldings":{"token":[0,null]}}},"protocol":"pool"}})");
    // With the optional token absent, the token member is still written, as null.
    EXPECT_EQ(record::to_json(parse("pool.total_fees")).value(),
              R"({"ProtocolField":{"field":{"FieldUniswapV3":{"TotalFees":{"token":null}}},"protocol":"pool"}})");
    EXPECT_EQ(
        record::to_json(parse("alice.pool.token_amount:{WETH}")).value(),
        R"({"ActorProtocolField":{"field":{"FieldActorUniswapV3":{"TokenAmount":{"token":[1,null],"position":null}}},)"
        R"("protocol":"pool","actor":"alice"}})");
    // json_of<TaggedField> writes the object's tagged envelope alone, with no SimulationField
    // around it. Here base WETH is index 1 and quote USDC is index 0.
    EXPECT_EQ(json_of<TaggedField>(parse("common.market_spot:{pair=\"WETH/USDC\"}").field().shared()),
              R"({"CommonField":{"MarketSpot":{"pair":{"base":[1,null],"quote":[0,null]}}}})");
    EXPECT_EQ(
        record::to_json(parse("bob.all.net_position")).value(),
        R"({"ActorProtocolField":{"field":{"ActorAnyProtocolField":"NetPosition"},"protocol":"all","actor":"bob"}})");
    // An actor variable is stored as its bare name under the "variables" protocol.
    EXPECT_EQ(record::to_json(parse("alice.variables.cash")).value(),
              R"({"ActorProtocolField":{"field":{"ActorVariable":"cash"},"protocol":"variables","actor":"alice"}})");
    // The token option is stored as a TokenId with its index, and the omitted position option is
    // written as "None".
    EXPECT_EQ(record::to_json(parse("alice.cfg.token_amount:{WETH}")).value(),
              R"({"ActorProtocolField":{"field":{"ConfigField":{"index":2,"options":[{"TokenId":[1,null]},"None"]}},)"
              R"("protocol":"cfg","actor":"alice"}})");

    // A pickled metric name: 0x81, "BaseField", a one-element array, then the field object's envelope.
    EXPECT_EQ(hex(record::to_msgpack(parse("current_time"))),
              "81a9" + hex({'B', 'a', 's', 'e', 'F', 'i', 'e', 'l', 'd'}) + "9181ab" +
                  hex({'G', 'l', 'o', 'b', 'a', 'l', 'F', 'i', 'e', 'l', 'd'}) + "ab" +
                  hex({'C', 'u', 'r', 'r', 'e', 'n', 't', 'T', 'i', 'm', 'e'}));
    // In MessagePack, ad is a 13-character string and 92 a two-element array (field, protocol). ae
    // is a 14-character string, and 81ab opens TotalVolume as a one-element array. 9201c0 is the
    // token index [1, nil] for WETH, and a4 "pool" is the protocol name.
    EXPECT_EQ(hex(record::to_msgpack(parse("pool.total_volume:{WETH}"))),
              "81ad" + hex({'P', 'r', 'o', 't', 'o', 'c', 'o', 'l', 'F', 'i', 'e', 'l', 'd'}) + "9281ae" +
                  hex({'F', 'i', 'e', 'l', 'd', 'U', 'n', 'i', 's', 'w', 'a', 'p', 'V', '3'}) + "81ab" +
                  hex({'T', 'o', 't', 'a', 'l', 'V', 'o', 'l', 'u', 'm', 'e'}) + "91" + "9201c0" + "a4" +
                  hex({'p', 'o', 'o', 'l'}));
}

TEST(StoredForms, SimulationFieldReaderFailures) {
    const std::string global = R"({"GlobalField":"CurrentTime"})";
    // The expected field tags are listed in alphabetical order.
    const std::string tags =
        "one of `ActorAnyProtocolField`, `ActorVariable`, `CommonField`, `ConfigField`, `FieldActorUniswapV3`, "
        "`FieldUniswapV3`, `GlobalField`";
    struct Case {
        std::string json;
        std::string message;
    };
    // The first case shows that unknown members such as "x" are skipped and that members may come
    // in any order. The second accepts the positional array form.
    const std::vector<Case> cases{
        {R"({"ProtocolField":{"protocol":"p","x":[1,{"y":2}],"field":)" + global + "}}", "ok"},
        {R"({"ProtocolField":[)" + global + R"(,"p"]})", "ok"},
        {R"({"baseField":{"field":)" + global + "}}",
         "unknown variant `baseField`, expected one of `BaseField`, `ProtocolField`, `ActorProtocolField`"},
        {R"("BaseField")", "invalid type: unit variant, expected struct variant"},
        {R"({"ProtocolField":[)" + global + "]}",
         "invalid length 1, expected struct variant SimulationField::ProtocolField with 2 elements"},
        {R"({"ActorProtocolField":{"field":)" + global + R"(,"actor":"a"}})", "missing field `protocol`"},
        {R"({"ActorProtocolField":{"actor":"a"}})", "missing field `field`"},
        {R"({"BaseField":{"field":)" + global + ",\"field\":" + global + "}}", "duplicate field `field`"},
        {R"({"BaseField":{"field":{"FieldUniswapV4":"DexSpot"}}})",
         "unknown variant `FieldUniswapV4`, expected " + tags},
        {R"({"BaseField":{"field":{}}})", "expected externally tagged dyn Field"},
        {R"({"BaseField":{"field":"GlobalField"}})", "invalid type: string \"GlobalField\", expected dyn Field"},
        {R"({"BaseField":{"field":{"GlobalField":"CurrentTime","x":1}}})", "trailing comma"},
        {R"({"ProtocolField":{"field":)" + global + R"(,"protocol":"0x12"}})",
         "The address 0x12 should be a valid crypto address (^0x[0-9a-fA-F]{40}$)"},
        {R"({"ActorProtocolField":{"field":)" + global + R"(,"protocol":"p","actor":"9a"}})",
         "[0]: does not match pattern /^[a-zA-Z_][a-zA-Z0-9_]*$/\n"},
        {R"({"BaseField":{"field":{"FieldUniswapV3":"TotalHoldings"}}})",
         "invalid type: unit variant, expected struct variant"},
        {R"({"BaseField":{"field":{"FieldUniswapV3":{"TotalHoldings":{}}}}})", "missing field `token`"},
        {R"({"BaseField":{"field":{"FieldUniswapV3":"dexSpot"}}})",
         "unknown variant `dexSpot`, expected one of `DexSpot`, `Liquidity`, `TotalVolumeNumeraire`, `TotalVolume`, "
         "`TotalHoldings`, `TotalFees`, `TotalValueLocked`, `CurrentTick`, `TickLiquidityNet`"},
        {R"({"BaseField":{"field":{"FieldUniswapV3":{"TickLiquidityNet":{"tick":-600}}}}})",
         "invalid type: integer `-600`, expected a string"},
        {R"({"BaseField":{"field":{"FieldUniswapV3":{"TotalVolume":{"token":[2]}}}}})",
         "invalid length 1, expected tuple struct WhitelistIndex with 2 elements"},
        {R"({"BaseField":{"field":{"FieldActorUniswapV3":{"Liquidity":{}}}}})", "missing field `position`"},
        {R"({"BaseField":{"field":{"FieldActorUniswapV3":{"TokenAmount":[]}}}})",
         "invalid length 0, expected struct variant FieldActorUniswapV3::TokenAmount with 2 elements"},
        // The positional form gives every member, none for an absent optional one.
        {R"({"BaseField":{"field":{"FieldActorUniswapV3":{"TokenAmount":[[0,null]]}}}})",
         "invalid length 1, expected struct variant FieldActorUniswapV3::TokenAmount with 2 elements"},
        {R"({"BaseField":{"field":{"FieldActorUniswapV3":{"TokenAmount":[[0,null],null]}}}})", "ok"},
        {R"({"BaseField":{"field":{"FieldActorUniswapV3":{"FeesCollected":[null]}}}})",
         "invalid length 1, expected struct variant FieldActorUniswapV3::FeesCollected with 2 elements"},
        {R"({"BaseField":{"field":{"FieldActorUniswapV3":{"FeesCollected":[null,null]}}}})", "ok"},
        {R"({"BaseField":{"field":{"FieldActorUniswapV3":{"ActiveLiquidity":[]}}}})",
         "invalid length 0, expected struct variant FieldActorUniswapV3::ActiveLiquidity with 1 element"},
        {R"({"BaseField":{"field":{"FieldActorUniswapV3":{"ActiveLiquidity":[null]}}}})", "ok"},
        {R"({"BaseField":{"field":{"FieldUniswapV3":{"TotalFees":[]}}}})",
         "invalid length 0, expected struct variant FieldUniswapV3::TotalFees with 1 element"},
        {R"({"BaseField":{"field":{"FieldUniswapV3":{"TotalFees":[null]}}}})", "ok"},
        {R"({"BaseField":{"field":{"FieldActorUniswapV3":{"InRange":{"position":"a","position":"b"}}}}})",
         "duplicate field `position`"},
        {R"({"BaseField":{"field":{"ActorAnyProtocolField":"WalletHoldings"}}})",
         "invalid type: unit variant, expected struct variant"},
        {R"({"BaseField":{"field":{"ActorAnyProtocolField":"netposition"}}})",
         "unknown variant `netposition`, expected one of `WalletHoldings`, `NetPosition`, `TotalHolding`, `Pnl`, "
         "`TotalFees`"},
        {R"({"BaseField":{"field":{"CommonField":{"MarketSpot":{"pair":{"base":[0,null]}}}}}})",
         "missing field `quote`"},
        {R"({"BaseField":{"field":{"ActorVariable":"1cash"}}})",
         "[0]: does not match pattern /^[a-zA-Z_][a-zA-Z0-9_]*$/\n"},
    };
    // Each case's JSON is traced, so a mismatch names the input that caused it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(read_error(c.json), c.message);
    }
}

TEST(StoredForms, OptionalMembersAndIndices) {
    // An empty TotalFees object is accepted and its token is absent. TotalHoldings, by contrast,
    // fails with "missing field `token`" in the cases above.
    auto fees = record::from_json<SimulationField>(R"({"BaseField":{"field":{"FieldUniswapV3":{"TotalFees":{}}}}})");
    ASSERT_TRUE(fees.ok());
    EXPECT_FALSE(fees->field().as<FieldUniswapV3>()->token().has_value());
    auto in_range = record::from_json<SimulationField>(
        R"({"BaseField":{"field":{"FieldActorUniswapV3":{"InRange":{"position":"","other":3}}}}})");
    ASSERT_TRUE(in_range.ok());
    EXPECT_EQ(in_range->field().as<FieldActorUniswapV3>()->position()->view(), "");

    // MessagePack names variants by index: 2 is ActorProtocolField, 3 is out of range.
    const auto with_variant = [](std::uint8_t index) {
        // 0x81 opens a one-entry map whose key is the variant index rather than its name. 0x93 is
        // a three-element array (field, protocol, actor), and 0x81 opens the field's own envelope.
        // The string data that follows gives each string its one-byte length prefix.
        record::Bytes bytes{0x81, index, 0x93, 0x81};
        for (char c : std::string_view("\xab"
                                       "GlobalField"
                                       "\xab"
                                       "CurrentTime"
                                       "\xa1"
                                       "p"
                                       "\xa1"
                                       "q"))
            bytes.push_back(static_cast<std::uint8_t>(c));
        return record::from_msgpack<SimulationField>(bytes);
    };
    // Index 2 with three elements reads as ActorProtocolField, whose actor is the last string,
    // "q".
    ASSERT_TRUE(with_variant(2).ok());
    EXPECT_EQ(with_variant(2)->actor()->text(), "q");
    // With three variants, the only valid indices are 0 to 2.
    EXPECT_EQ(with_variant(3).error().message, "invalid value: integer `3`, expected variant index 0 <= i < 3");
}

TEST(StoredForms, RegistryRoundTrip) {
    const auto& original = registry().registry();
    const std::string json = record::to_json(registry()).value();
    // The parsers in the order of their keys, whatever the order they were added in: addresses first.
    const std::string head =
        R"({"base_parser":{"GlobalFieldParser":{}},"actors":["alice","bob"],"parsers":{"0x5aaeb6053f3e94c9b9a09f33669435e7ef1beaed":)";
    // Keys sort by their text, and '0' comes before any letter, so the address key leads.
    EXPECT_EQ(json.substr(0, head.size()), head);
    EXPECT_LT(json.find(R"("all":)"), json.find(R"("common":)"));
    // The actor parser of "common" writes as null, and the whitelist keeps its stored order, USDC
    // then WETH.
    EXPECT_NE(
        json.find(
            R"("common":{"actor":{"EmptyFieldParser":null},"protocol":{"CommonFieldParser":{"whitelist":["USDC","WETH"]}}})"),
        std::string::npos);
    // The variable parser maps each actor to its variable names; bob has none.
    EXPECT_NE(
        json.find(
            R"("variables":{"actor":{"ActorVariableParser":{"variables":{"alice":["cash","inventory"],"bob":[]}}})"),
        std::string::npos);
    auto back = record::from_json<MetricRegistry>(json);
    ASSERT_TRUE(back.ok()) << back.error().text();
    // Registries are compared by their debug text after both the JSON and the MessagePack trips.
    EXPECT_EQ(back->debug_text(), registry().debug_text());
    auto packed = record::from_msgpack<MetricRegistry>(record::to_msgpack(registry()));
    ASSERT_TRUE(packed.ok()) << packed.error().text();
    EXPECT_EQ(packed->debug_text(), registry().debug_text());

    // Fields read back name the same metrics through the registry read back.
    for (const char* name :
         {"alice.cfg.token_amount:{token=\"USDC\",position=\"p1\"}", "common.market_spot:{pair=\"WETH/USDC\"}"}) {
        const auto field = *SimulationField::parse(original, name);
        EXPECT_EQ(*back->registry().metric_name(*record::from_json<SimulationField>(record::to_json(field).value())),
                  name);
    }
}

TEST(StoredForms, ParserReaderFailures) {
    // The parser JSON is placed as the base_parser of an otherwise empty registry, so the parser
    // reader runs through the registry reader.
    const auto parser_error = [](std::string_view json) {
        auto parser = record::from_json<SimulatorRegistry>(std::string(R"({"base_parser":)") + std::string(json) +
                                                           R"(,"actors":[],"parsers":{}})");
        return parser.ok() ? "ok" : parser.error().message;
    };
    struct Case {
        std::string json;
        std::string message;
    };
    const std::vector<Case> cases{
        {R"({"ConfigFieldParser":{"components":[]}})", "ok"},
        {R"({"ConfigFieldParser":[[]]})", "ok"},
        {R"({"ConfigFieldParser":[]})", "invalid length 0, expected struct ConfigFieldParser with 2 elements"},
        {R"({"ConfigFieldParser":{"fields":[]}})", "missing field `components`"},
        {R"({"ConfigFieldParser":{"components":[],"fields":[["m",[{"type":"Token","name":"token"}]]]}})",
         "missing field `positional`"},
        {R"({"ConfigFieldParser":{"components":[],"fields":[["m",[{"type":"token","name":"t","positional":true}]]]}})",
         "unknown variant `token`, expected one of `Token`, `Option<Token>`, `TokenPair`, `Option<TokenPair>`, "
         "`Identifier`, `Option<Identifier>`, `IdentifierOrAddress`, `Option<IdentifierOrAddress>`, `Address`, "
         "`Option<Address>`, `String`, `Option<String>`"},
        {R"({"UniswapV3Parser":{"whitelist":["USDC","a/b"]}})", "[0]: does not match pattern /^[^/]+$/\n"},
        {R"({"UniswapV3Parser":[]})", "invalid length 0, expected struct UniswapV3Parser with 1 element"},
        {R"({"EmptyFieldParser":1})", "invalid type: integer `1`, expected unit struct EmptyFieldParser"},
        {R"({"FieldParser":{}})",
         "unknown variant `FieldParser`, expected one of `ActorAnyProtocolFieldParser`, `ActorUniswapV3Parser`, "
         "`ActorVariableParser`, `CommonFieldParser`, `ConfigFieldParser`, `EmptyFieldParser`, `GlobalFieldParser`, "
         "`UniswapV3Parser`"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(parser_error(c.json), c.message);
    }
    // A ConfigFieldParser with one whitelist component and no metrics. It is written without a
    // "fields" key.
    const std::unique_ptr<FieldParser> no_fields = std::make_unique<ConfigFieldParser>(
        std::vector<ConfigFieldComponent>{{testing::usdc_weth()}}, std::vector<ConfigMetric>{});
    EXPECT_EQ(json_of<TaggedParser>(no_fields),
              R"({"ConfigFieldParser":{"components":[{"TokenWhitelist":["USDC","WETH"]}]}})");
    using T = ConfigFieldParameterType;
    const std::unique_ptr<FieldParser> config = std::make_unique<ConfigFieldParser>(
        std::vector<ConfigFieldComponent>{},
        std::vector<ConfigMetric>{
            {testing::identifier("token_amount"),
             {testing::option(T::Token, "token", true), testing::option(T::OptionalString, "position", false)}},
            {testing::identifier("pnl"), {}}});
    const std::string config_json =
        R"({"ConfigFieldParser":{"components":[],"fields":[["token_amount",[{"type":"Token","name":"token",)"
        R"("positional":true},{"type":"Option<String>","name":"position","positional":false}]],["pnl",[]]]}})";
    // Metrics are written as [name, parameters] pairs. An optional type is written as Option<...>,
    // and the empty "pnl" list is kept.
    EXPECT_EQ(json_of<TaggedParser>(config), config_json);
    record::JsonTextReader reader(config_json);
    // field_parser_types() reads the tagged form back into an equal parser, compared by debug
    // text.
    EXPECT_EQ(field_parser_types().read(reader).value()->debug_text(), config->debug_text());
}

}  // namespace
}  // namespace ombrelix::fields
