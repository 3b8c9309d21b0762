/*
 * Checks the price processes built by SpotOracleBuilder: the value formulas of white noise,
 * geometric Brownian motion and Ornstein-Uhlenbeck, how a seed fixes the draws, starting
 * timestamps, parameter checks and recorded data sources. A helper builds one process and advances
 * it block by block. Further tests cover the normal source, the ordering of custom series,
 * white-noise calibration from daily prices and the texts of process errors.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "ombrelix/simulator/simulation_clock.hpp"
#include "ombrelix/simulator/spot/spot_oracle_builder.hpp"
#include "ombrelix/simulator/spot/wgn_calibration.hpp"
#include "simulator/spot_fixture.hpp"

namespace ombrelix::simulator {
namespace {

using namespace testing;

const SimulationTime kTime = SimulationTime::make(0, 1000);

// A lookup that knows one pool and fails for every other pair.
class OnePoolLookup final : public SpotPoolLookup {
public:
    // Only WETH/USDC has a pool; any other pair gives NoDataSourceForThisPair.
    Result<std::optional<HistoricalPoolInfo>, SimulatorError> find_pool(const core::TokenSymbolPair& p) const override {
        if (p == pair("WETH/USDC")) return std::optional(pool_info("WETH/USDC"));
        return err(SimulatorError::Spot{SpotOracleError::NoDataSourceForThisPair{p}});
    }
};

// Expects exactly one process and reads it as stochastic; std::get throws if it is not.
const StochasticSpotOracle& only_stochastic(const SpotOracleBuilder& builder) {
    EXPECT_EQ(builder.processes.size(), 1u);
    return std::get<StochasticSpotOracle>(builder.processes.front().source);
}

// The values of a process added with `add` and advanced over `blocks` blocks.
template <class Add>
std::vector<double> path(Add add, std::uint64_t seed, int blocks) {
    SpotOracleBuilder builder(symbol("USDC"));
    EXPECT_TRUE(
        (builder.*add)(kTime, pair("ETH/USDC"), ProcessParameters{seed, 100.0, 0.05, 0.4}, NoPoolLookup{}).ok());
    // Copied out of the builder, so each path starts from the freshly built state.
    StochasticSpotOracle source = only_stochastic(builder);
    std::vector<double> values;
    for (int b = 1; b <= blocks; ++b) values.push_back(source.next_value(SimulationClock(kTime, b), b));
    return values;
}

TEST(PriceProcess, ValueRules) {
    // White noise: mean × (1 + vol × z), whatever the time and the previous value.
    StochasticProcessKind wgn = WGNProcess{{}, WGNProcessConfigCalibrated{pair("A/B"), 7.0, 100.0, 0.1}, 0};
    // Mean 100, vol 0.1: z 0.5 gives 105, z −2 gives 80, and z −10 gives 100 × (1 − 1) = 0.
    for (const auto& [z, value] : {std::pair{0.5, 105.0}, {-2.0, 80.0}, {-10.0, 0.0}}) {
        EXPECT_DOUBLE_EQ(wgn.next_value(12, z), value) << z;
    }
    // The timestamp passed in is stored.
    EXPECT_EQ(std::get<WGNProcess>(wgn).current_timestamp, 12);
    // Brownian motion over one year: s0 × exp(mean − vol²/2 + vol × z).
    StochasticProcessKind gbm = GBMProcess{{}, GBMProcessConfigCalibrated{pair("A/B"), 100.0, 0.1, 0.2}, 0};
    // 31,536,000 seconds is one year, so 100 × exp(0.1 − 0.2²/2 + 0.2 × 0.5) = 100 × exp(0.18).
    EXPECT_DOUBLE_EQ(gbm.next_value(31'536'000, 0.5), 100.0 * std::exp(0.1 - 0.02 + 0.1));
    // Ornstein-Uhlenbeck over a quarter year: s0 + dt × mean × (mean − s0) + vol × √dt × z.
    StochasticProcessKind ou = OUProcess{OUProcessConfig{pair("A/B"), 1.0, 2.0, 0.4}, 0};
    // 7,884,000 s is a quarter of 31,536,000, so √dt = 0.5: 1 + 0.25 × 2 × 1 + 0.4 × 0.5 = 1.7,
    // which also becomes the current value.
    EXPECT_DOUBLE_EQ(ou.next_value(7'884'000, 1.0), 1.0 + 0.25 * 2.0 * 1.0 + 0.4 * 0.5);
    EXPECT_EQ(ou.current_value(), 1.0 + 0.25 * 2.0 * 1.0 + 0.4 * 0.5);
}

TEST(PriceProcess, WhiteNoiseWithoutVolatilityStaysAtItsMean) {
    SpotOracleBuilder builder(symbol("USDC"));
    ASSERT_TRUE(builder.add_wgn_process(kTime, pair("ETH/USDC"), {3, 50.0, 100.0, 0.0}, NoPoolLookup{}).ok());
    StochasticSpotOracle source = only_stochastic(builder);
    EXPECT_EQ(source.current_value(), 50.0);  // s0 until the first move
    // With vol 0 every block gives the mean, 100.
    for (std::uint64_t b = 1; b < 5; ++b) EXPECT_EQ(source.next_value(SimulationClock(kTime, b), b), 100.0);
}

TEST(PriceProcess, BrownianMotionMovedTwiceAtOneBlockKeepsItsValue) {
    SpotOracleBuilder builder(symbol("USDC"));
    ASSERT_TRUE(builder.add_gbm_process(kTime, pair("ETH/USDC"), {9, 100.0, 0.05, 0.4}, NoPoolLookup{}).ok());
    StochasticSpotOracle source = only_stochastic(builder);
    const double first = source.next_value(SimulationClock(kTime, 10), 10);
    // A second move at the same block returns the same value.
    EXPECT_EQ(source.next_value(SimulationClock(kTime, 10), 10), first);
}

TEST(PriceProcess, ProcessesStartAtTheBlockBeforeTheFirst) {
    // Start blocks 0 and 1 share a starting timestamp; start 100 gives a later one.
    for (const auto& [start, expected] : {std::pair{0u, 1438269973}, {1u, 1438269973}, {100u, 1438271161}}) {
        SpotOracleBuilder builder(symbol("USDC"));
        const SimulationTime time = SimulationTime::make(start, start + 10);
        ASSERT_TRUE(builder.add_ou_process(time, pair("ETH/USDC"), {0, 1, 1, 1}, NoPoolLookup{}).ok());
        EXPECT_EQ(std::get<OUProcess>(only_stochastic(builder).process).current_timestamp, expected) << start;
    }
}

TEST(PriceProcess, NegativeParametersAreRefusedExceptForOrnsteinUhlenbeck) {
    SpotOracleBuilder builder(symbol("USDC"));
    // Parameters are seed, s0, mean and vol, so here s0 is −1.
    const ProcessParameters negative{1, -1.0, 0.1, 0.2};
    auto gbm = builder.add_gbm_process(kTime, pair("ETH/USDC"), negative, NoPoolLookup{});
    ASSERT_FALSE(gbm.ok());
    EXPECT_EQ(gbm.error().text(),
              "Generic error: GBM process config calibrated error: InitializationError: negative values");
    auto wgn = builder.add_wgn_process(kTime, pair("ETH/USDC"), {1, 1.0, 1.0, -0.1}, NoPoolLookup{});
    EXPECT_EQ(wgn.error().text(),
              "Generic error: WGN process config calibrated error: InitializationError: negative values");
    // A NaN s0 is not refused.
    EXPECT_TRUE(builder.add_wgn_process(kTime, pair("ETH/USDC"), {1, NAN, 1.0, 1.0}, NoPoolLookup{}).ok());
    builder.processes.clear();
    // Ornstein-Uhlenbeck accepts the negative s0.
    EXPECT_TRUE(builder.add_ou_process(kTime, pair("ETH/USDC"), negative, NoPoolLookup{}).ok());
    EXPECT_EQ(builder.processes.size(), 1u);
}

TEST(PriceProcess, TheSourceRecordsThePoolOrThePairAlone) {
    SpotOracleBuilder builder(symbol("USDC"));
    ASSERT_TRUE(builder.add_gbm_process(kTime, pair("WETH/USDC"), {1, 1, 1, 1}, OnePoolLookup{}).ok());
    // When the lookup finds a pool, the source records its info.
    EXPECT_EQ(only_stochastic(builder).info, SpotDataSource(pool_info("WETH/USDC")));
    // A lookup failure ends the operation and leaves the builder as it was.
    auto failed = builder.add_gbm_process(kTime, pair("WBTC/USDC"), {1, 1, 1, 1}, OnePoolLookup{});
    EXPECT_EQ(failed.error().text(), "Spot error: No data source found for pair WBTC/USDC");
    // The failed add left the earlier process in place.
    EXPECT_EQ(builder.processes.size(), 1u);
    // Without a data source the pair stands alone.
    builder.processes.clear();
    ASSERT_TRUE(builder.add_ou_process(kTime, pair("WBTC/USDC"), {1, 1, 1, 1}, NoPoolLookup{}).ok());
    // With no lookup the source is a custom pool info holding the pair and {0, 0}.
    EXPECT_EQ(only_stochastic(builder).info, SpotDataSource(CustomPoolInfo{pair("WBTC/USDC"), {0, 0}}));
}

TEST(PriceProcess, TheSeedDecidesTheDraws) {
    // One seed per process: its normal source and its own generator both start from it.
    SpotOracleBuilder builder(symbol("USDC"));
    ASSERT_TRUE(builder.add_gbm_process(kTime, pair("ETH/USDC"), {77, 1, 1, 1}, NoPoolLookup{}).ok());
    const StochasticSpotOracle& source = only_stochastic(builder);
    // Both generators are seeded from 77 in the same way.
    EXPECT_EQ(source.normal_process.rng, util::PcgRng::seed_from_u64(77));
    EXPECT_EQ(std::get<GBMProcess>(source.process).rng, util::PcgRng::seed_from_u64(77));

    for (auto add : {&SpotOracleBuilder::add_wgn_process, &SpotOracleBuilder::add_gbm_process,
                     &SpotOracleBuilder::add_ou_process}) {
        // For each kind, the same seed repeats the path and a different seed changes it.
        EXPECT_EQ(path(add, 1, 5), path(add, 1, 5));
        EXPECT_NE(path(add, 1, 5), path(add, 2, 5));
    }
}

TEST(PriceProcess, NormalSource) {
    NormalProcess plain = NormalProcess::seeded(5);
    NormalProcess antithetic = plain;
    antithetic.use_antithetic_variates = true;
    antithetic.config.mean = 1.0;
    plain.config.mean = 1.0;
    // With mean 1, each antithetic draw mirrors the plain draw about the mean.
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(plain.draw() - 1.0, 1.0 - antithetic.draw());
    // A restored source whose deviation is not finite draws NaN, and nothing from its generator.
    NormalProcess broken = NormalProcess::seeded(5);
    broken.config.std = INFINITY;
    EXPECT_TRUE(std::isnan(broken.draw()));
    // The generator state is untouched.
    EXPECT_EQ(broken.rng, NormalProcess::seeded(5).rng);
}

TEST(PriceProcess, CustomSeries) {
    SpotOracleBuilder builder(symbol("USDC"));
    const auto t = [](std::int64_t s, std::uint32_t ns = 0) { return record::UtcDateTime{s, ns}; };
    auto unequal =
        builder.add_custom_process(pair("A/B"), {t(1), t(2), t(3)}, {num::Decimal::from_u64(1), std::nullopt});
    // Three timestamps against two values are refused, and the builder stays empty.
    EXPECT_EQ(unequal.error().text(), "Spot error: Timestamps length (3) and path length (2) do not match");
    EXPECT_TRUE(builder.processes.empty());
    // Sorted by whole seconds, ties in their given order; a missing value is NaN.
    ASSERT_TRUE(builder
                    .add_custom_process(
                        pair("A/B"), {t(30), t(10, 900'000'000), t(10), t(20)},
                        {num::Decimal::from_u64(3), num::Decimal::from_u64(1), num::Decimal::from_u64(2), std::nullopt})
                    .ok());
    const auto& series = std::get<CustomSpotOracle>(builder.processes.front().source).spots_data;
    ASSERT_EQ(series.size(), 4u);
    // 10.9 s counts as 10, so it ties with t(10) and stays first as given: values 1 then 2.
    EXPECT_EQ(series[0], (SpotPoint{10, 1.0}));
    EXPECT_EQ(series[1], (SpotPoint{10, 2.0}));
    EXPECT_EQ(series[2].first, 20);
    EXPECT_TRUE(std::isnan(series[2].second));
    EXPECT_EQ(series[3], (SpotPoint{30, 3.0}));
}

TEST(WgnCalibration, FromDailyPrices) {
    const double prices[] = {100.0, 102.0, 101.0};
    // s0 and mean both take the first price, 100.
    const auto config = calibrate_wgn_process(pair("ETH/USDC"), prices).value();
    EXPECT_EQ(config.s0, 100.0);
    EXPECT_EQ(config.mean, 100.0);
    // √2 (the deviation of 100 and 102) / √(one day in years).
    EXPECT_DOUBLE_EQ(config.vol, 27.018512172212596);
    EXPECT_NEAR(config.vol, std::sqrt(2.0) / std::sqrt(86400.0 / 31536000.0), 27.0 * 1e-12);

    const double flat[] = {5.0, 5.0, 5.0};
    // Flat prices give volatility 0.
    EXPECT_EQ(calibrate_wgn_process(pair("ETH/USDC"), flat).value().vol, 0.0);
    // Zero, one or two prices all fail calibration.
    for (std::size_t n : {0u, 1u, 2u}) {
        auto few = calibrate_wgn_process(pair("ETH/USDC"), std::span(prices, n));
        ASSERT_FALSE(few.ok());
        EXPECT_EQ(few.error().text(), "CalibrationError: no volatility computed");
    }
}

TEST(ProcessError, Texts) {
    const struct {
        ProcessError error;
        const char* text;
        const char* debug;
    } cases[] = {
        {ProcessError::InitializationError{"negative values"}, "InitializationError: negative values",
         "InitializationError(\"negative values\")"},
        {ProcessError::NotInitialized{}, "Not initialized", "NotInitialized"},
        {ProcessError::InvalidParameters{}, "Invalid parameters", "InvalidParameters"},
        {ProcessError::Weighted{util::WeightedError::AllWeightsZero},
         "WeightedError: All weights are zero in distribution", "WeightedError(AllWeightsZero)"},
        {ProcessError::WrongType{}, "Wrong type requested for the process", "WrongType"},
        {ProcessError::MetricsError{Error("Incompatible sampling")}, "MetricsError: Incompatible sampling",
         "MetricsError(Incompatible sampling)"},
    };
    // Each variant's text and debug text.
    for (const auto& c : cases) {
        EXPECT_EQ(c.error.text(), c.text);
        EXPECT_EQ(c.error.debug_text(), c.debug);
    }
}

}  // namespace
}  // namespace ombrelix::simulator
