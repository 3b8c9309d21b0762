/*
 * Tests how SpotOracle prices one token in another. The cases are a token in itself, a source read
 * in either direction giving the reciprocal, and custom series interpolated between points and
 * held after the last. They also cover historical rates that hold from their block, routes that
 * chain direct prices, and stochastic sources that change only when the oracle is advanced. The
 * building tests check that SpotOracleBuilder refuses graphs it cannot price. For a good graph
 * they check that it sorts the tokens and finds a route for each ordered pair that has no source.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "ombrelix/simulator/spot/spot_oracle_builder.hpp"
#include "simulator/spot_fixture.hpp"

namespace ombrelix::simulator {
namespace {

using namespace testing;

// Shared by every test; block n reads as second n, so series points given in seconds line up with
// the block asked for.
const SecondsClock kClock;

HistoricalSpotOracle historical(std::string_view tokens, std::vector<ExchangeRate> rates) {
    // The cache is left default and the pool comes from pool_info; each rate holds from its block.
    return HistoricalSpotOracle{{}, ExchangeRates{std::move(rates)}, pool_info(tokens), StateRuntime::shared().value()};
}

// An oracle over A, B, C with the sources given, numeraire B.
SpotOracle oracle_with(std::vector<std::pair<std::string_view, SpotProcessKind>> sources) {
    // Paths start empty, so each test adds its own routes.
    SpotOracle oracle{symbol("B"), ExecutionMode::Simulation, {symbol("A"), symbol("B"), symbol("C")}, {}, {}};
    for (auto& [key, source] : sources) oracle.processes.emplace(pair(key), std::move(source));
    return oracle;
}

TEST(SpotOracle, ATokenInItselfIsWorthOne) {
    const SpotOracle oracle = oracle_with({});
    // A token priced in itself is 1 even when the oracle does not know it; A/C has neither a
    // source nor a route.
    EXPECT_EQ(oracle.get_price(symbol("ZZZ"), symbol("ZZZ"), kClock, 0).value(), 1.0);
    EXPECT_EQ(error_text(oracle.get_price(symbol("A"), symbol("C"), kClock, 0)),
              "Spot error: No data source found for pair A/C");
}

TEST(SpotOracle, AReverseSourceGivesTheReciprocal) {
    const SpotOracle oracle =
        oracle_with({{"A/B", custom_series("A/B", {{0, 4.0}})}, {"C/B", custom_series("C/B", {{0, 0.0}})}});
    // B in A has only the A/B source of 4, so the result is its reciprocal 1/4 = 0.25. A zero C
    // price gives infinity, not an error.
    EXPECT_EQ(oracle.get_price(symbol("B"), symbol("A"), kClock, 10).value(), 0.25);
    EXPECT_EQ(oracle.get_price(symbol("B"), symbol("C"), kClock, 10).value(), std::numeric_limits<double>::infinity());
}

TEST(SpotOracle, CustomSeriesInterpolatesAndHoldsItsLastValue) {
    const SpotOracle oracle = oracle_with({{"A/B", custom_series("A/B", {{100, 1.0}, {200, 3.0}})}});
    const struct {
        std::uint64_t second;
        double value;
    } cases[] = {{100, 1.0}, {150, 2.0}, {200, 3.0}, {1000, 3.0}};
    for (const auto& c : cases) {
        EXPECT_EQ(oracle.get_direct_price(symbol("A"), symbol("B"), kClock, c.second).value(), c.value) << c.second;
    }
    // Before the first point there is no price (the line is not continued backwards).
    EXPECT_EQ(error_text(oracle.get_direct_price(symbol("A"), symbol("B"), kClock, 50)),
              "Spot error: Timestamp out of bounds for interpolation");
}

TEST(SpotOracle, AnEmptySeriesFailsDirectlyAndThenHasNoSource) {
    const SpotOracle oracle = oracle_with({{"A/B", custom_series("A/B", {})}});
    // The empty series fails at the source itself, while get_price reports "no source" instead of
    // the interpolation failure.
    EXPECT_EQ(error_text(oracle.get_direct_price(symbol("A"), symbol("B"), kClock, 0)),
              "Spot error: Timestamp out of bounds for interpolation");
    EXPECT_EQ(error_text(oracle.get_price(symbol("A"), symbol("B"), kClock, 0)),
              "Spot error: No data source found for pair A/B");
}

TEST(SpotOracle, HistoricalRatesHoldFromTheirBlockOn) {
    const SpotOracle oracle =
        oracle_with({{"A/B", historical("A/B", {{10, record::UtcDateTime{}, 2.0}, {20, record::UtcDateTime{}, 4.0}})}});
    const struct {
        std::uint64_t block;
        double rate;
    } cases[] = {{10, 2.0}, {15, 2.0}, {20, 4.0}, {25, 4.0}};
    for (const auto& c : cases) {
        EXPECT_EQ(oracle.get_direct_price(symbol("A"), symbol("B"), kClock, c.block).value(), c.rate) << c.block;
    }
    // Before the first rate, the failure names the pool's own pair.
    const SpotOracle reversed = oracle_with({{"A/B", historical("B/A", {{10, record::UtcDateTime{}, 2.0}})}});
    // The failure names the pool's pair B/A, not the requested A/B.
    EXPECT_EQ(error_text(reversed.get_direct_price(symbol("A"), symbol("B"), kClock, 5)),
              "Spot error: No data source found for pair B/A");
    const SpotOracle empty = oracle_with({{"A/B", historical("A/B", {})}});
    // An empty rate list fails the same way.
    EXPECT_EQ(error_text(empty.get_direct_price(symbol("A"), symbol("B"), kClock, 5)),
              "Spot error: No data source found for pair A/B");
}

TEST(SpotOracle, AHistoricalPoolListingTheQuoteFirstPricesTheInverse) {
    // WETH/USDC over the USDC/WETH pool: the pool's rate is WETH per USDC.
    const struct {
        std::string_view pool;
        double price;
    } cases[] = {{"A/B", 4.0}, {"B/A", 0.25}, {"b/A", 0.25}, {"a/b", 4.0}, {"C/A", 4.0}};
    for (const auto& c : cases) {
        const SpotOracle oracle = oracle_with({{"A/B", historical(c.pool, {{0, record::UtcDateTime{}, 4.0}})}});
        EXPECT_EQ(oracle.get_direct_price(symbol("A"), symbol("B"), kClock, 1).value(), c.price) << c.pool;
        // The opposite direction always gives the reciprocal of the first.
        EXPECT_EQ(oracle.get_direct_price(symbol("B"), symbol("A"), kClock, 1).value(), 1 / c.price) << c.pool;
    }
}

TEST(SpotOracle, RoutesChainDirectPricesEitherWay) {
    SpotOracle oracle =
        oracle_with({{"A/B", custom_series("A/B", {{0, 2.0}})}, {"C/B", custom_series("C/B", {{0, 4.0}})}});
    oracle.paths.emplace(pair("A/C"), std::vector{symbol("A"), symbol("B"), symbol("C")});
    // A in C along A, B, C: A/B is 2, and B in C is 1/(C/B 4) = 0.25, so 2 × 0.25 = 0.5.
    EXPECT_EQ(oracle.get_price(symbol("A"), symbol("C"), kClock, 1).value(), 0.5);

    SpotOracle backwards = oracle;
    backwards.paths.clear();
    backwards.paths.emplace(pair("C/A"), std::vector{symbol("C"), symbol("B"), symbol("A")});
    // Only a route stored under C/A exists, and it is walked backwards to give the same 0.5.
    EXPECT_EQ(backwards.get_price(symbol("A"), symbol("C"), kClock, 1).value(), 0.5);

    // A hop that fails ends the lookup with its own failure.
    oracle.processes.insert_or_assign(pair("C/B"), custom_series("C/B", {{100, 4.0}}));
    // C/B now starts at second 100, so block 1 falls before its first point.
    EXPECT_EQ(error_text(oracle.get_price(symbol("A"), symbol("C"), kClock, 1)),
              "Spot error: Timestamp out of bounds for interpolation");
}

TEST(SpotOracle, StochasticSourcesMoveOnlyWhenTheOracleIsAdvanced) {
    SpotOracle oracle = oracle_with({{"A/B", stochastic(GBMProcessConfigCalibrated{pair("A/B"), 100.0, 0.1, 0.5})}});
    // Before any advance, the price is s0 at every block asked.
    EXPECT_EQ(oracle.get_spot_price(symbol("A"), kClock, 0).value(), 100.0);
    EXPECT_EQ(oracle.get_spot_price(symbol("A"), kClock, 999).value(), 100.0);
    const SimulationTime time = SimulationTime::make(0, 100'000);
    // Advancing the oracle steps the process; after that, the price no longer depends on the block
    // asked.
    ASSERT_TRUE(oracle.ensure_loaded_for_block(SimulationClock(time, 86'400), 86'400).ok());
    const double moved = oracle.get_spot_price(symbol("A"), kClock, 0).value();
    EXPECT_NE(moved, 100.0);
    EXPECT_EQ(oracle.get_spot_price(symbol("A"), kClock, 5).value(), moved);
}

// ---- building

SpotOracleBuilder builder_with(std::string_view numeraire, std::vector<std::string_view> pairs) {
    SpotOracleBuilder builder(symbol(numeraire));
    for (std::string_view p : pairs) {
        // Each pair gets a one-point custom series of value 2 at the epoch; a refused add fails
        // the test.
        EXPECT_TRUE(builder.add_custom_process(pair(p), {record::UtcDateTime{}}, {num::Decimal::from_u64(2)}).ok());
    }
    return builder;
}

std::string build_error(const SpotOracleBuilder& builder) {
    auto built = builder.build();
    // Build failures are compared by their debug text.
    return built.ok() ? "no error" : built.error().debug_text();
}

TEST(SpotOracleBuilder, RefusesWhatCannotBePriced) {
    // The triangle A/B, B/C, A/C is refused as BadGraph.
    EXPECT_EQ(build_error(builder_with("A", {"A/B", "B/C", "A/C"})), "BadGraph");
    EXPECT_EQ(build_error(builder_with("X", {"A/B"})), "BadGraph");  // not linked to the numeraire
    // A pair and its reverse count as duplicates, and the list gives B/A first.
    EXPECT_EQ(build_error(builder_with("A", {"A/B", "B/A"})),
              "DuplicateProcesses([" + pair("B/A").debug_text() + ", " + pair("A/B").debug_text() + "])");
    SpotOracleBuilder mandatory = builder_with("A", {"A/B"});
    mandatory.mandatory_tokens = {symbol("A"), symbol("B"), symbol("WETH")};
    // WETH has no source, so the build fails on it.
    EXPECT_EQ(mandatory.build().error().text(), "Missing mandatory token WETH");
}

TEST(SpotOracleBuilder, BuildsTokensAndRoutes) {
    const SpotOracle empty = builder_with("USDC", {}).build().value();
    // With no sources, the tokens are only the numeraire.
    EXPECT_EQ(empty.tokens, std::vector{symbol("USDC")});
    EXPECT_TRUE(empty.processes.empty() && empty.paths.empty());

    const SpotOracle oracle = builder_with("B", {"C/B", "A/B", "D/C"}).build().value();
    // The tokens come out sorted, whatever order the pairs were added in.
    EXPECT_EQ(oracle.tokens, (std::vector{symbol("A"), symbol("B"), symbol("C"), symbol("D")}));
    EXPECT_EQ(oracle.numeraire, symbol("B"));
    EXPECT_EQ(oracle.processes.size(), 3u);
    // Every ordered pair without a source of its own has its route; A/D runs A, B, C, D.
    EXPECT_EQ(oracle.paths.size(), 6u);
    EXPECT_EQ(oracle.paths.at(pair("A/D")), (std::vector{symbol("A"), symbol("B"), symbol("C"), symbol("D")}));
    EXPECT_EQ(oracle.paths.at(pair("D/A")), (std::vector{symbol("D"), symbol("C"), symbol("B"), symbol("A")}));
    // B/A gets no route, because its reverse A/B is a source of its own.
    EXPECT_FALSE(oracle.paths.contains(pair("B/A")));
    // C/B 2, A/B 2, D/C 2: D in A is 2 × 2 × (1 / 2).
    EXPECT_EQ(oracle.get_price(symbol("D"), symbol("A"), kClock, 0).value(), 2.0);
}

}  // namespace
}  // namespace ombrelix::simulator
