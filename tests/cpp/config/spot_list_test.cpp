// The spot list and the parameters of its processes, from configuration texts and from Python objects.
#include "ombrelix/config/spot_list.hpp"
#include "config_reading.hpp"
#include "ombrelix/core/debug_formatter.hpp"

using namespace configtest;
using namespace ombrelix::config;
using record::Value;

namespace {

// With an untagged enum, only this general message remains when no variant reads; the cause of
// each variant's failure is lost.
const std::string kUntaggedSpot = "data did not match any variant of untagged enum Spot";
const std::string kUntaggedNoise = "data did not match any variant of untagged enum WhiteGaussianNoise";

// The kind an entry reads as, or its error.
std::string kind_of(Source s, const std::string& entry) {
    auto spot = read_as<Spot>(s, entry);
    if (!spot.ok()) return spot.error().text();
    static const char* const kKinds[] = {"Wgn", "Gbm", "Ou", "Custom", "Historical"};
    return kKinds[spot->index()];
}

}  // namespace

TEST(SpotList, ListForms) {
    for (Source s : kSources) {
        // Three empty forms: a map, a positional array giving only the first field, and a map with
        // a null correlation plus an unknown key, which is ignored.
        for (const char* empty :
             {R"({"spot_list": []})", "[[]]", R"({"spot_list": [], "correlation": null, "other": 1})"}) {
            auto l = read_as<SpotList>(s, empty);
            ASSERT_TRUE(l.ok()) << empty << ": " << l.error().text();
            EXPECT_TRUE(l->spot_list.empty());
            EXPECT_FALSE(l->correlation.has_value());
        }
        // Rows are kept as written, with no check that they match in length, and the string "nan"
        // reads as NaN.
        auto ragged = read_as<SpotList>(s, R"({"spot_list": [], "correlation": [[1, 0.5], ["nan"]]})");
        ASSERT_TRUE(ragged.ok()) << ragged.error().text();
        ASSERT_EQ(ragged->correlation->rows.size(), 2u);
        EXPECT_EQ(ragged->correlation->rows[0].size(), 2u);
        EXPECT_EQ(ragged->correlation->rows[1].size(), 1u);
        EXPECT_EQ(ombrelix::core::debug_string(*ragged),
                  "SpotList { spot_list: [], correlation: Some(CorrelationMatrixConfig([[Normal(1), Normal(0.5)], "
                  "[NaN]])) }");
    }
    // A sequence that is too short and one that is too long produce different wordings. Duplicate
    // keys are rejected even when both values are equal. An entry whose name has no slash matches
    // no Spot variant.
    expect_errors<SpotList>({
        {"{}", "missing field `spot_list`"},
        {R"({"correlation": null})", "missing field `spot_list`"},
        {"[]", "invalid length 0, expected struct SpotList with 2 elements"},
        {"[[], null, 3]", "invalid length 3, expected 2 elements in sequence"},
        {R"({"spot_list": null})", "invalid type: {null}, expected a sequence"},
        {R"({"spot_list": [], "spot_list": []})", "duplicate field `spot_list`"},
        {R"({"spot_list": [], "correlation": null, "correlation": null})", "duplicate field `correlation`"},
        {R"({"spot_list": [], "correlation": [1]})", "invalid type: integer `1`, expected a sequence"},
        {R"({"spot_list": [], "correlation": [[true]]})",
         "invalid type: boolean `true`, expected a Decimal type representing a fixed-point number"},
        {R"({"spot_list": [{"name": "A"}]})", kUntaggedSpot},
        {R"("spots")", "invalid type: string \"spots\", expected struct SpotList"},
    });
    // Only YAML can give a non-string key; a float key is not a field identifier.
    EXPECT_EQ(error_of<SpotList>(Source::Yaml, "{spot_list: [], 1.5: x}"),
              "invalid type: floating point `1.5`, expected field identifier");
}

TEST(SpotList, EntryKinds) {
    // As the cases show, both lower and upper case keys select a process, but "Gbm" is not
    // recognised and the entry falls back to historical. An entry whose process fails to read also
    // falls back to historical, unless the historical reading fails too. With gbm and ou both
    // present, the entry reads as Gbm. A name that is missing, not a string, without a slash, or
    // with the same base and quote matches nothing.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"name": "ETH/USDC", "wgn": {"calibrate": true}})", "Wgn"},
        {R"({"name": "ETH/USDC", "WGN": {"s0": 1, "mean": 1, "vol": 0.2}})", "Wgn"},
        {R"({"name": "ETH/USDC", "gbm": {"s0": 1, "mu": 0.1, "vol": 0.2}})", "Gbm"},
        {R"({"name": "ETH/USDC", "GBM": [1.5, 0.1]})", "Gbm"},
        {R"({"name": "ETH/USDC", "Gbm": {}})", "Historical"},
        {R"({"name": "ETH/USDC", "ou": {}})", "Ou"},
        {R"({"name": "ETH/USDC", "OU": {"s0": 1, "mean": 2, "vol": 3}})", "Ou"},
        {R"({"name": "ETH/USDC", "custom": {"timestamps": [0, 60], "path": [1, 2, 3]}})", "Custom"},
        {R"({"name": "ETH/USDC", "historical": {"process_start_timestamp": 60}})", "Historical"},
        {R"({"name": "ETH/USDC", "historical": null})", "Historical"},
        {R"({"name": "ETH/USDC"})", "Historical"},
        {R"({"name": "ETH/USDC", "gbm": {"mean": 1}})", "Historical"},
        {R"({"name": "ETH/USDC", "gbm": {}, "ou": {}})", "Gbm"},
        {R"({"name": "ETH/USDC", "gbm": {}, "GBM": {}})", "Historical"},
        {R"({"name": "ETH/USDC", "wgn": {"s0": 1, "mean": 1}})", "Historical"},
        {R"({"name": "ETH/USDC", "gbm": {"mean": 1}, "historical": {"start": 1}})", kUntaggedSpot},
        {R"({"gbm": {}})", kUntaggedSpot},
        {R"({"name": 5, "gbm": {}})", kUntaggedSpot},
        {R"({"name": "ETH", "gbm": {}})", kUntaggedSpot},
        {R"({"name": "ETH/ETH", "gbm": {}})", kUntaggedSpot},
        {R"(["ETH/USDC", {}])", kUntaggedSpot},
        {"5", kUntaggedSpot},
    };
    for (Source s : kSources)
        for (const auto& [entry, kind] : cases) EXPECT_EQ(kind_of(s, entry), kind) << source_name(s) << ": " << entry;

    // A positional GBM gives s0 and mu, and the missing vol reads as 0. The name is split at the
    // slash into base and quote.
    auto gbm = read_as<Spot>(Source::Json, R"({"name": "ETH/USDC", "GBM": [1.5, 0.1]})");
    EXPECT_EQ(ombrelix::core::debug_string(*gbm),
              "Gbm { name: TokenSymbolPair { base: TokenSymbol(SharedStr(\"ETH\")), quote: "
              "TokenSymbol(SharedStr(\"USDC\")) }, "
              "gbm: SpotMuProps { s0: Normal(1.5), mu: Normal(0.1), vol: Normal(0) } }");
    // std::get throws if the entry did not read as GbmSpot, so this line also checks the kind.
    auto negative = read_as<Spot>(Source::Json, R"({"name": "A/B", "gbm": {"s0": -1}})");
    EXPECT_EQ(std::get<GbmSpot>(*negative).gbm.s0.to_string(), "-1");  // the ranges are checked by the validation
}

TEST(SpotParams, Records) {
    for (Source s : kSources) {
        // An empty map reads as the default record, with each parameter at its default.
        EXPECT_EQ(*read_as<SpotMuProps>(s, "{}"), SpotMuProps{});
        EXPECT_EQ(*read_as<SpotMeanProps>(s, "{}"), SpotMeanProps{});
        auto mu = read_as<SpotMuProps>(s, "[1.5, 0.1]");
        EXPECT_EQ(mu->s0.to_string(), "1.5");
        EXPECT_EQ(mu->mu.to_string(), "0.1");
        EXPECT_EQ(mu->vol.to_string(), "0");
        // The string "nan" reads as NaN, and underscores in a number are digit separators: "1_000"
        // gives 1000.
        EXPECT_TRUE(read_as<SpotMeanProps>(s, R"({"s0": "nan"})")->s0.is_nan());
        EXPECT_EQ(read_as<SpotMeanProps>(s, R"({"s0": "1_000"})")->s0.to_string(), "1000");
        // A null timestamp gives an empty optional. Negative timestamps are accepted.
        EXPECT_FALSE(read_as<HistoricalSpot>(s, R"({"process_start_timestamp": null})")->process_start_timestamp);
        EXPECT_EQ(
            read_as<HistoricalSpot>(s, R"({"process_start_timestamp": -86400})")->process_start_timestamp->seconds,
            -86400);
        EXPECT_EQ(read_as<HistoricalSpot>(s, "[60]")->process_start_timestamp->seconds, 60);
    }
    // The unknown-field message lists the accepted names in declaration order. A sequence longer
    // than the three fields is rejected.
    expect_errors<SpotMuProps>({
        {R"({"mean": 1})", "unknown field `mean`, expected one of `s0`, `mu`, `vol`"},
        {"[1, 2, 3, 4]", "invalid length 4, expected 3 elements in sequence"},
        {R"({"s0": 1, "s0": 2})", "duplicate field `s0`"},
        {"null", "invalid type: {null}, expected struct SpotMuProps"},
    });
    expect_errors<SpotMeanProps>({{R"({"mu": 1})", "unknown field `mu`, expected one of `s0`, `mean`, `vol`"}});
    // A timestamp must be an integer; a date string or a float is rejected with the same
    // expectation text.
    expect_errors<HistoricalSpot>({
        {R"({"process_start_timestamp": "2023-01-01"})",
         "invalid type: string \"2023-01-01\", expected a unix timestamp in seconds"},
        {R"({"process_start_timestamp": 1.5})",
         "invalid type: floating point `1.5`, expected a unix timestamp in seconds"},
        {R"({"start": 1})", "unknown field `start`, expected `process_start_timestamp`"},
        {"[1, 2]", "invalid length 2, expected 1 element in sequence"},
    });
    // "<ok>" marks a text that is expected to read. The largest 64-bit integer reads as an integer
    // but is refused as a timestamp with its own message.
    expect_errors<CustomSpotConfig>({
        {R"({"timestamps": [0, 60], "path": [1, 2, 3]})", "<ok>"},
        {R"({"timestamps": [0, 60]})", "missing field `path`"},
        {R"({"timestamps": [], "paths": []})", "unknown field `paths`, expected `timestamps` or `path`"},
        {"[[0]]", "invalid length 1, expected struct CustomSpotConfig with 2 elements"},
        {R"({"timestamps": [60.0], "path": []})",
         "invalid type: floating point `60.0`, expected a unix timestamp in seconds"},
        {R"({"timestamps": [null], "path": []})", "invalid type: {null}, expected a unix timestamp in seconds"},
        {R"({"timestamps": [9223372036854775807], "path": []})", "value is not a legal timestamp: 9223372036854775807"},
        {R"({"timestamps": 5, "path": []})", "invalid type: integer `5`, expected a sequence"},
    });
}

TEST(SpotParams, WhiteGaussianNoise) {
    for (Source s : kSources) {
        auto calibrated = read_as<WhiteGaussianNoise>(s, R"({"calibrate": true})");
        ASSERT_TRUE(calibrated.ok()) << calibrated.error().text();
        EXPECT_TRUE(std::get<CalibratedNoise>(*calibrated).calibrate);
        EXPECT_EQ(ombrelix::core::debug_string(*calibrated), "Calibrated { calibrate: true }");
        auto props = read_as<WhiteGaussianNoise>(s, R"({"s0": 1, "mean": 1, "vol": 0.2})");
        ASSERT_TRUE(props.ok()) << props.error().text();
        EXPECT_EQ(std::get<SpotMeanProps>(*props).vol.to_string(), "0.2");
        EXPECT_EQ(ombrelix::core::debug_string(*props),
                  "Props(SpotMeanProps { s0: Normal(1), mean: Normal(1), vol: Normal(0.2) })");
        // Within this enum, the map form needs s0, mean and vol, and "{}" fails, although
        // SpotMeanProps alone reads "{}" as defaults. Mixed calibrate and props keys, or a
        // non-boolean calibrate, also fail. Only the three-element array reads.
        for (const char* text : {R"({"calibrate": true, "s0": 1})", R"({"calibrate": "yes"})",
                                 R"({"s0": 1, "mean": 1})", "{}", "[true]", "[1, 1, 1]"})
            EXPECT_EQ(error_of<WhiteGaussianNoise>(s, text), text == std::string("[1, 1, 1]") ? "<ok>" : kUntaggedNoise)
                << text;
    }
}

TEST(SpotList, FromPythonObjects) {
    // Dereferences without a check; every input here is a literal that parses.
    const auto python = [](std::string_view json) { return *record::from_json<Value>(json); };
    auto l = spot_list_from_python(
        python(R"({"walet": 1, "spot_list": [{"name": "A/B", "gbm": {"s0": 2}}], "correlation": null})"));
    ASSERT_TRUE(l.ok()) << l.error().text();
    EXPECT_EQ(l->spot_list.at(0).name().text(), "A/B");

    Value int_key = python(R"({"spot_list": []})");
    // Adds an integer key beside the string key, which a Python dict can hold but this reader
    // refuses.
    int_key.push_entry(Value::u64(1), Value());
    EXPECT_EQ(spot_list_from_python(int_key).error().text(), "dict keys must have type str");
    EXPECT_EQ(spot_list_from_python(python(R"({"correlation": null})")).error().text(), "missing field `spot_list`");
    // A frozenset arrives as a sequence (an empty one: dicts, the entries, cannot be members of a set).
    Value frozenset = Value::map();
    frozenset.push_entry(Value::str("spot_list"), Value::seq());
    EXPECT_TRUE(spot_list_from_python(frozenset).ok());
    // A name with two slashes matches no Spot variant.
    EXPECT_EQ(spot_list_from_python(python(R"({"spot_list": [{"name": "A/B/C", "gbm": {}}]})")).error().text(),
              kUntaggedSpot);
    // A Python None is reported as "unit value", whereas a JSON null is reported as "{null}".
    EXPECT_EQ(spot_list_from_python(python(R"({"spot_list": null})")).error().text(),
              "invalid type: unit value, expected a sequence");
}
