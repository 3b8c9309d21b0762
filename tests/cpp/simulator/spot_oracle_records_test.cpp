/*
 * Reads spot-oracle records from JSON and writes them back. The tests check that written text
 * survives a round trip byte for byte, and that reading accepts any key order, unknown keys and
 * the array form. They also check that each malformed input fails with the reader's exact message.
 * The JSON fixtures nest into one full oracle: kRng and kGbmConfig go into kGbm, kGbm into
 * kStochastic, kCache and kPool into kHistorical, and all of them into kOracle.
 */
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "ombrelix/record/record.hpp"
#include "ombrelix/simulator/spot/spot_oracle_form.hpp"
#include "simulator/spot_fixture.hpp"

namespace ombrelix::simulator {
namespace {

using namespace testing;

// Historical sources refer to the data library's client, loaded once per process from DALVORIN_CONFIG:
// the suite sets it to a small data-source file first, in a process of its own (test_deps.cmake), where no
// earlier test has loaded the client without it.
class SpotOracleRecords : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Writes a small data-source file to the temp directory and points the environment
        // variable at it. The third argument of setenv replaces any value already set.
        const auto path = std::filesystem::temp_directory_path() / "ombrelix_spot_records_data_source.toml";
        std::ofstream(path) << "[grpc]\nurl = \"http://127.0.0.1:1\"\n";
        setenv("DALVORIN_CONFIG", path.c_str(), 1);
    }
};

template <class T>
std::string read_error(std::string_view json) {
    // Returns the reader's message, or "no error", so tests can compare plain strings.
    auto read = record::from_json<T>(json);
    return read.ok() ? "no error" : read.error().message;
}

template <class T>
std::string rewritten(std::string_view json) {
    // Reads and then writes again, so equality with the input proves a round trip; a failed read
    // returns "error: " followed by the error text.
    auto read = record::from_json<T>(json);
    return read.ok() ? record::to_json(*read).value() : "error: " + read.error().text();
}

constexpr std::string_view kRng = R"({"state":1,"increment":3})";
constexpr std::string_view kGbmConfig = R"({"pair":"ETH/USDC","s0":2000.0,"mean":0.05,"vol":0.4})";
const std::string kGbm = std::string(R"({"rng":)") + std::string(kRng) + R"(,"config":)" + std::string(kGbmConfig) +
                         R"(,"current_timestamp":1438269973})";
const std::string kPool =
    R"({"tokens":"WETH/USDC","token_addresses":["0x00000000000000000000000000000000000000aa",)"
    R"("0x00000000000000000000000000000000000000bb"],"token_decimals":[18,6],)"
    R"("pool_address":"0x00000000000000000000000000000000000000cc","fee_tier":3000,"tvl":1500000.0,)"
    R"("calibration_param":"MaxTvl","reversed":true})";
const std::string kCache =
    R"({"ignore_past":true,"chunk_size":100,"max_cache":1000,"cached_up_to":120,)"
    R"("gen":{"data_source":"DalvorinDataSource","pool_address":"0x00000000000000000000000000000000000000cc"}})";
const std::string kHistorical =
    R"({"cache":)" + kCache +
    R"(,"rates":[[100,"2023-01-01T00:00:00.500Z",1800.5],[110,"2023-01-01T00:02:00Z",null]],)"
    R"("info":)" +
    kPool + R"(,"runtime":"StateRuntime"})";
// The Custom pool info uses the key tokens_decimals, unlike token_decimals in kPool; a refusal
// case below depends on that.
const std::string kStochastic = R"({"info":{"Custom":{"tokens":"ETH/USDC","tokens_decimals":[0,0]}},)"
                                R"("runtime":"StateRuntime","process":{"Gbm":)" +
                                kGbm + R"(},"normal_process":{"rng":)" + std::string(kRng) +
                                R"(,"config":{"mean":0.0,"std":1.0},"use_antithetic_variates":true}})";
// Joins the three kinds of source. The WBTC series includes a negative point and a null spot, and
// ETH/WBTC has a stored route through USDC.
const std::string kOracle = R"({"numeraire":"USDC","execution_mode":"Backtest","tokens":["ETH","USDC","WETH","WBTC"],)"
                            R"("processes":{"ETH/USDC":{"Stochastic":)" +
                            kStochastic +
                            R"(},"WBTC/USDC":{"Custom":{"tokens":"WBTC/USDC","spots_data":[[-5,1.5],[10,null]]}},)"
                            R"("WETH/USDC":{"Historical":)" +
                            kHistorical +
                            R"(}},)"
                            R"("paths":{"ETH/WBTC":["ETH","USDC","WBTC"]}})";

TEST_F(SpotOracleRecords, AWrittenStateReadsBackToTheSameText) {
    // The whole oracle comes back byte for byte, including the null rate and the fractional-second
    // timestamp.
    EXPECT_EQ(rewritten<SpotOracle>(kOracle), kOracle);
    const SpotOracle oracle = record::from_json<SpotOracle>(kOracle).value();
    EXPECT_EQ(oracle.execution_mode, ExecutionMode::Backtest);
    const auto& historical = std::get<HistoricalSpotOracle>(oracle.processes.at(pair("WETH/USDC")));
    // The null rate reads as NaN.
    EXPECT_TRUE(std::isnan(std::get<2>(historical.rates.entries[1])));
    ASSERT_NE(historical.cache.gen, nullptr);
    // Reading a historical cache creates its data client from the configured file.
    EXPECT_NE(historical.cache.gen->data_source.client, nullptr);
    // The runtime read is the process-wide shared one.
    EXPECT_EQ(historical.runtime.runtime, StateRuntime::shared().value().runtime);
    const auto& stochastic = std::get<StochasticSpotOracle>(oracle.processes.at(pair("ETH/USDC")));
    EXPECT_TRUE(stochastic.normal_process.use_antithetic_variates);

    // An empty oracle still writes every collection field.
    const SpotOracle empty{symbol("USDC"), ExecutionMode::Simulation, {}, {}, {}};
    EXPECT_EQ(record::to_json(empty).value(),
              R"({"numeraire":"USDC","execution_mode":"Simulation","tokens":[],"processes":{},"paths":{}})");
}

TEST_F(SpotOracleRecords, ReadsAnyKeyOrderUnknownKeysAndArrays) {
    const GBMProcess expected = record::from_json<GBMProcess>(kGbm).value();
    // Keys out of order, plus an unknown nested key, must read to the same value.
    const std::string shuffled = R"({"config":)" + std::string(kGbmConfig) + R"(,"note":{"a":[1,{"b":null}]},)" +
                                 R"("current_timestamp":1438269973,"rng":)" + std::string(kRng) + "}";
    EXPECT_EQ(record::from_json<GBMProcess>(shuffled).value(), expected);
    // The array form lists the fields in order: rng, config, current_timestamp.
    const std::string array = "[" + std::string(kRng) + "," + std::string(kGbmConfig) + ",1438269973]";
    EXPECT_EQ(record::from_json<GBMProcess>(array).value(), expected);
    // A Wgn process is written with the same keys.
    const WGNProcess wgn{expected.rng, WGNProcessConfigCalibrated{pair("ETH/USDC"), 2000.0, 0.05, 0.4}, 1438269973};
    // Writing a WGN process gives exactly kGbm, so the two kinds cannot be told apart by their
    // text alone.
    EXPECT_EQ(record::to_json(wgn).value(), kGbm);
    // An integer s0 reads as a float and is written as one.
    EXPECT_EQ(rewritten<GBMProcessConfigCalibrated>(R"({"pair":"A/B","s0":2,"mean":-1,"vol":1e-3})"),
              R"({"pair":"A/B","s0":2.0,"mean":-1.0,"vol":0.001})");
    // The timestamp is signed, so a negative value reads as it is.
    EXPECT_EQ(
        record::from_json<OUProcess>(R"({"config":{"pair":"A/B","s0":1,"mean":1,"vol":1},"current_timestamp":-7})")
            .value()
            .current_timestamp,
        -7);
}

TEST_F(SpotOracleRecords, RefusesWithTheReadersMessages) {
    // Each case gives an input, the exact expected message and the reader to apply.
    const struct {
        std::string json;
        std::string message;
        std::string (*read)(std::string_view);
    } cases[] = {
        {"[" + std::string(kRng) + "," + std::string(kGbmConfig) + "]",
         "invalid length 2, expected struct GBMProcess with 3 elements", &read_error<GBMProcess>},
        {"[" + std::string(kRng) + "," + std::string(kGbmConfig) + ",1,2]", "trailing characters",
         &read_error<GBMProcess>},
        {R"({"rng":{"state":1,"increment":1},"rng":{"state":1,"increment":1}})", "duplicate field `rng`",
         &read_error<GBMProcess>},
        {R"({"current_timestamp":1})", "missing field `rng`", &read_error<GBMProcess>},
        {R"({"config":{"pair":"A/B","s0":1,"mean":1,"vol":1},"current_timestamp":1.0})",
         "invalid type: floating point `1.0`, expected i64", &read_error<OUProcess>},
        {R"("simulation")", "unknown variant `simulation`, expected `Simulation` or `Backtest`",
         &read_error<ExecutionMode>},
        {R"("Stochastic")", "invalid type: unit variant, expected newtype variant", &read_error<SpotProcessKind>},
        {R"({"Random":{}})", "unknown variant `Random`, expected one of `Custom`, `Historical`, `Stochastic`",
         &read_error<SpotProcessKind>},
        {R"({"Brownian":{}})", "unknown variant `Brownian`, expected one of `Wgn`, `Gbm`, `OU`",
         &read_error<StochasticProcessKind>},
        {R"("Custom")", "invalid type: unit variant, expected newtype variant", &read_error<SpotDataSource>},
        {R"({"tokens":"A/B","token_decimals":[1,2]})", "missing field `tokens_decimals`", &read_error<CustomPoolInfo>},
        {R"({"tokens":"A/B","tokens_decimals":[1]})", "invalid length 1, expected tuple struct Pair with 2 elements",
         &read_error<CustomPoolInfo>},
        {R"({"tokens":"A/B","tokens_decimals":[1,256]})", "invalid value: integer `256`, expected u8",
         &read_error<CustomPoolInfo>},
        {R"("MinTvl")", "unknown variant `MinTvl`, expected `MaxTvl`", &read_error<PoolCalibrationParam>},
        {R"([[1,"2023-01-01T00:00:00Z"]])", "invalid length 2, expected a tuple of size 3", &read_error<ExchangeRates>},
        {R"([[1.5,"2023-01-01T00:00:00Z",1.0]])",
         "invalid type: floating point `1.5`, expected integer with support for saturating semantics",
         &read_error<ExchangeRates>},
        {R"({"tokens":"A/B","spots_data":[[1]]})", "invalid length 1, expected a tuple of size 2",
         &read_error<CustomSpotOracle>},
        {R"({"numeraire":"USDC","execution_mode":"Simulation","tokens":[],"processes":{}})", "missing field `paths`",
         &read_error<SpotOracle>},
        {R"({"numeraire":"USDC","execution_mode":"Simulation","tokens":"USDC","processes":{},"paths":{}})",
         "invalid type: string \"USDC\", expected a sequence", &read_error<SpotOracle>},
        {R"({"numeraire":"USDC","execution_mode":"Simulation","tokens":[],"processes":[],"paths":{}})",
         "invalid type: sequence, expected a map", &read_error<SpotOracle>},
        {R"({"pool_address":"0x00000000000000000000000000000000000000cc","data_source":1})",
         "invalid type: integer `1`, expected a string", &read_error<HistoricalFetcher>},
        {R"({"data_source":"x"})", "missing field `pool_address`", &read_error<HistoricalFetcher>},
        {R"([true,1,2,3])", "invalid length 4, expected struct Cache with 5 elements",
         &read_error<Cache<HistoricalFetcher>>},
        {R"({"ignore_past":true,"max_cache":1,"max_cache":1})", "duplicate field `max_cache`",
         &read_error<Cache<HistoricalFetcher>>},
        {R"({"ignore_past":true,"max_cache":1,"cached_up_to":5})", "missing field `chunk_size`",
         &read_error<Cache<HistoricalFetcher>>},
        {R"({"cache":{},"rates":[],"info":{}})", "missing field `ignore_past`", &read_error<HistoricalSpotOracle>},
    };
    // The input is printed on failure so the failing case can be identified.
    for (const auto& c : cases) EXPECT_EQ(c.read(c.json), c.message) << c.json;

    // A pool information array of nine values has one too many; a pair of one token twice is no pair.
    auto nine = record::from_json<HistoricalPoolInfo>(
        R"(["A/B",["0x00000000000000000000000000000000000000aa","0x00000000000000000000000000000000000000bb"],[1,2],)"
        R"("0x00000000000000000000000000000000000000cc",3000,1.0,"MaxTvl",false,1])");
    EXPECT_EQ(nine.error().message, "trailing characters");
    // Only the failure is checked here, not its message.
    EXPECT_NE(
        read_error<SpotOracle>(R"({"numeraire":"USDC","execution_mode":"Simulation","tokens":[],)"
                               R"("processes":{"USDC/USDC":{"Custom":{"tokens":"A/B","spots_data":[]}}},"paths":{}})"),
        "no error");
}

TEST_F(SpotOracleRecords, KeepsWhatTheBuilderWouldRefuse) {
    // A pair key given twice keeps the later value; unsorted tokens and odd routes are kept as written.
    const SpotOracle oracle =
        record::from_json<SpotOracle>(
            R"({"numeraire":"USDC","execution_mode":{"Backtest":null},"tokens":["B","A","A"],"processes":{)"
            R"("A/B":{"Custom":{"tokens":"A/B","spots_data":[[1,1.0]]}},"A/B":{"Custom":{"tokens":"A/B","spots_data":[[2,2.0]]}}},)"
            R"("paths":{"A/C":["X"]}})")
            .value();
    // The execution mode also reads in map form with a null value.
    EXPECT_EQ(oracle.execution_mode, ExecutionMode::Backtest);
    EXPECT_EQ(oracle.tokens, (std::vector{symbol("B"), symbol("A"), symbol("A")}));
    EXPECT_EQ(std::get<CustomSpotOracle>(oracle.processes.at(pair("A/B"))).spots_data,
              (std::vector<SpotPoint>{{2, 2.0}}));
    // A route naming a token that is not a pair member is kept as written.
    EXPECT_EQ(oracle.paths.at(pair("A/C")), std::vector{symbol("X")});
    // Unsorted series and rates stay in their stored order; a negative block reads as 0.
    EXPECT_EQ(rewritten<ExchangeRates>(R"([[9,"2023-01-01T00:00:00Z",1],[-5,"2023-01-01T01:00:00+01:00",2]])"),
              R"([[9,"2023-01-01T00:00:00Z",1.0],[0,"2023-01-01T00:00:00Z",2.0]])");
}

TEST_F(SpotOracleRecords, MarkersAndSpecialValuesWriteBackInTheirOwnForm) {
    // Any string reads as the runtime marker, and it is written back as its own name.
    EXPECT_EQ(rewritten<StateRuntime>(R"("")"), R"("StateRuntime")");
    // The data-source name is ignored and written as the fixed name. An address without "0x" and
    // in upper case is written with "0x" and in lower case.
    EXPECT_EQ(rewritten<HistoricalFetcher>(
                  R"({"data_source":"anything","pool_address":"00000000000000000000000000000000000000CC"})"),
              R"({"data_source":"DalvorinDataSource","pool_address":"0x00000000000000000000000000000000000000cc"})");
    // The marker must be a string; a number is refused.
    EXPECT_EQ(read_error<StateRuntime>("1"), "invalid type: integer `1`, expected a string");
    // Keys of a cache in any order, a stored task skipped; a NaN TVL is null and reads back as NaN.
    const std::string reordered =
        R"({"gen":{"data_source":"","pool_address":"0x00000000000000000000000000000000000000cc"},"current_task":{"x":1},)"
        R"("cached_up_to":120,"max_cache":1000,"chunk_size":100,"ignore_past":true})";
    // The unknown current_task key is dropped, and the keys come back in kCache's order.
    EXPECT_EQ(rewritten<Cache<HistoricalFetcher>>(reordered), kCache);
    HistoricalPoolInfo info = record::from_json<HistoricalPoolInfo>(kPool).value();
    info.tvl = NAN;
    // The NaN TVL is written as null.
    const std::string with_null = record::to_json(info).value();
    EXPECT_NE(with_null.find(R"("tvl":null)"), std::string::npos);
    EXPECT_TRUE(std::isnan(record::from_json<HistoricalPoolInfo>(with_null).value().tvl));
}

// Run as a process of its own (a second ctest entry): the client's failure lasts for the process.
TEST(SpotOracleRecordsWithoutDataConfig, HistoricalSourcesNeedTheDataLibrary) {
    unsetenv("DALVORIN_CONFIG");
    // With the variable unset, both historical readers fail with the same message.
    EXPECT_EQ(read_error<HistoricalSpotOracle>(kHistorical), "DALVORIN_CONFIG environment variable not set");
    EXPECT_EQ(read_error<HistoricalFetcher>(
                  R"({"data_source":"","pool_address":"0x00000000000000000000000000000000000000cc"})"),
              "DALVORIN_CONFIG environment variable not set");
    // Stochastic and custom sources need nothing of it.
    EXPECT_EQ(rewritten<StochasticSpotOracle>(kStochastic), kStochastic);
}

}  // namespace
}  // namespace ombrelix::simulator
