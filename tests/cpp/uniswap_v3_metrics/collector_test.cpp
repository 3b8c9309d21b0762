// The collector through the pool's actions: volumes and fees of swaps, owned positions, labels, collects,
// and the undoing of everything a failed action wrote.
#include <gtest/gtest.h>

#include "ombrelix/core/change_log.hpp"
#include "ombrelix/protocols/uniswap_v3/pool_metrics_hook.hpp"
#include "ombrelix/record/record.hpp"
#include "ombrelix/simulator/simulation_clock.hpp"
#include "ombrelix/uniswap_v3/metrics/collector_updates.hpp"
#include "ombrelix/uniswap_v3/metrics/position_valuation.hpp"
#include "uniswap_v3_protocol/protocol_fixture.hpp"

namespace ombrelix::protocols::testing {
namespace {

using uniswap_v3::UniswapV3MetricsCollector;

// Builds a RawMint of one amount over the range with the given label; the tests then find the
// tracked position under alice.
RawUniswapV3Action labelled_mint(std::int32_t lower, std::int32_t upper, const char* amount, const char* label) {
    return uniswap_v3::RawMint{std::nullopt, {lower, upper}, {u128(amount)}, core::SharedStr(label)};
}

// metrics() reads the collector kept inside the pool state. position() looks up alice's entry for
// a range with at().
class Collector : public PoolProtocol {
protected:
    const UniswapV3MetricsCollector& metrics() const { return state().metrics_collector; }
    const uniswap_v3::PositionMetrics& position(std::int32_t lower, std::int32_t upper) const {
        return metrics().positions.at(alice).at(TickRange{lower, upper});
    }
};

// An owned, labelled mint opens one tranche and indexes the label to its range. It adds +1e9 net
// at the lower tick and -1e9 at the upper, and sets last_liquidity because the range holds the
// price.
TEST_F(Collector, AnOwnedMintIsTrackedWithItsTrancheAndNetLiquidity) {
    ASSERT_TRUE(run(labelled_mint(-60, 60, "1000000000", "p1")).ok());
    const auto& m = position(-60, 60);
    EXPECT_EQ(m.liquidity, u128("1000000000"));
    ASSERT_EQ(m.il_open_positions.size(), 1u);
    EXPECT_EQ(m.label, std::optional(core::SharedStr("p1")));
    EXPECT_EQ(metrics().labeled_positions.at(alice).at(core::SharedStr("p1")), (TickRange{-60, 60}));
    EXPECT_EQ(metrics().ticks_liquidity_net.at(-60).to_string(), "1000000000");
    EXPECT_EQ(metrics().ticks_liquidity_net.at(60).to_string(), "-1000000000");
    EXPECT_EQ(metrics().last_liquidity, u128("1000000000"));
}

// The range lies above the price, so net liquidity moves at tick 60 but last_liquidity stays zero.
TEST_F(Collector, AMintOutOfRangeMovesNetLiquidityOnly) {
    ASSERT_TRUE(run(raw_mint(60, 120, "1000")).ok());
    EXPECT_EQ(metrics().ticks_liquidity_net.at(60).to_string(), "1000");
    EXPECT_TRUE(metrics().last_liquidity.is_zero());
}

// With no price move between mint and burn, the burn closes the tranche with no profit or loss
// recorded.
TEST_F(Collector, MintThenBurnAtOnePriceRealisesNoLoss) {
    ASSERT_TRUE(run(raw_mint(-60, 60, "1000")).ok());
    ASSERT_TRUE(run(raw_burn(-60, 60, "1000")).ok());
    EXPECT_TRUE(position(-60, 60).il_open_positions.empty());
    EXPECT_EQ(position(-60, 60).abs_pl_num, 0.0);
}

TEST_F(Collector, FailingActionsLeaveTheStateAsBefore) {
    ASSERT_TRUE(run(labelled_mint(-60, 60, "1000", "p1")).ok());
    // The msgpack bytes of the whole state serve as the snapshot, so any leftover write from a
    // failed action shows up.
    const auto before = record::to_msgpack(state());
    const struct {
        RawUniswapV3Action action;
        const char* message;
    } cases[] = {
        {raw_burn(-120, 120, "1"), "LS"},
        {labelled_mint(0, 120, "1000", "p1"),
         "position p1 already exists and is not identical: is TickRange { lower: 0, upper: 120 }, was TickRange { "
         "lower: -60, upper: 60 }"},
    };
    // Burning liquidity Alice does not hold fails with "LS", and reusing label p1 for another
    // range fails with the label message. full_chain includes wrapped causes, so the message is
    // searched for rather than matched exactly.
    for (const auto& c : cases) {
        auto result = run(c.action);
        ASSERT_FALSE(result.ok());
        EXPECT_NE(result.error().full_chain().find(c.message), std::string::npos) << result.error().full_chain();
        EXPECT_EQ(record::to_msgpack(state()), before);
    }
}

// The same label on the same range is accepted and opens a second tranche.
TEST_F(Collector, AMintOfTheSameLabelAndRangeSucceeds) {
    ASSERT_TRUE(run(labelled_mint(-60, 60, "1000", "p1")).ok());
    ASSERT_TRUE(run(labelled_mint(-60, 60, "1000", "p1")).ok());
    EXPECT_EQ(position(-60, 60).il_open_positions.size(), 2u);
}

TEST_F(Collector, ASwapAddsItsVolumeAndFeeInTheInputToken) {
    ASSERT_TRUE(run(raw_mint(-600, 600, "1000000000000")).ok());
    ASSERT_TRUE(run(raw_swap(true, "1000000")).ok());
    // 1 USDC in at fee 0.3%: 0.997 swapped, 0.003 fee (6 decimals).
    EXPECT_NEAR(metrics().total_volume.first, 0.997, 1e-12);
    EXPECT_NEAR(metrics().total_fee.first, 0.003, 1e-12);
    // Volume and fee are counted only in the input token, so token1's volume stays zero.
    EXPECT_EQ(metrics().total_volume.second, 0.0);
    EXPECT_EQ(metrics().last_sqrt_price_x96, state().slot0.sqrt_price_x96);
    EXPECT_EQ(metrics().last_tick, state().slot0.tick);
}

// The -120..120 position is minted and fully burned, leaving it tracked with no liquidity. A
// token1-in swap that keeps the tick then refreshes only the position that still holds liquidity.
TEST_F(Collector, ASwapRefreshesThePositionsItMovedThatHoldLiquidity) {
    ASSERT_TRUE(run(raw_mint(-600, 600, "1000000000000")).ok());
    ASSERT_TRUE(run(raw_mint(-120, 120, "1000")).ok());
    ASSERT_TRUE(run(raw_burn(-120, 120, "1000")).ok());
    const auto emptied = position(-120, 120);
    const std::int32_t tick = state().slot0.tick;
    ASSERT_TRUE(run(raw_swap(false, "1000000")).ok());
    ASSERT_EQ(state().slot0.tick, tick);  // the swap keeps the tick
    const auto& pool_position = *state().positions.find_position(alice, {-600, 600});
    const auto& refreshed = position(-600, 600);
    EXPECT_FALSE(refreshed.fees_owed.second.is_zero());
    EXPECT_EQ(refreshed.tokens_owed, pool_position.tokens_owed);
    // The refreshed fee growth must match both the pool's position and a fresh
    // get_fee_growth_inside at the unchanged tick.
    EXPECT_EQ(refreshed.fee_growth_inside_last_x128, pool_position.fee_growth_inside_last_x128);
    EXPECT_EQ(refreshed.fee_growth_inside_last_x128,
              state().ticks.get_fee_growth_inside(-600, 600, tick, state().fee_growth_global_x128));
    EXPECT_EQ(position(-120, 120), emptied);  // no liquidity: not refreshed
}

// The metrics are seeded directly through const_cast. With 15 owed in total, of which 12 are fees,
// principal is 3. A collect of 10 pays those 3 first and 7 from fees, leaving 5 owed and 5 fees
// owed.
TEST_F(Collector, ACollectPaysPrincipalBeforeFees) {
    UniswapV3State& s = const_cast<UniswapV3State&>(state());
    uniswap_v3::PositionMetrics m;
    m.tokens_owed = {u128("15"), u128("0")};
    m.fees_owed = {u128("12"), u128("0")};
    s.metrics_collector.positions[alice][TickRange{-60, 60}] = m;
    uniswap_v3::testing::ChangeLog log;
    auto ref = log.ref(s);
    after_collect(ref, {u128("10"), u128("0")}, alice, {-60, 60});
    const auto& now = position(-60, 60);
    EXPECT_EQ(now.tokens_owed.first, u128("5"));
    EXPECT_EQ(now.fees_owed.first, u128("5"));
    EXPECT_EQ(now.fees_collected.first, u128("7"));
    EXPECT_EQ(now.tokens_collected.first, u128("3"));
    const auto untracked = metrics();
    // A collect on a range with no tracked metrics leaves the collector unchanged.
    after_collect(ref, {u128("10"), u128("0")}, alice, {-120, 120});
    EXPECT_EQ(metrics(), untracked);
}

// The collector with a labelled position must come back equal from both JSON and msgpack.
TEST_F(Collector, ACollectorWithPositionsRoundTrips) {
    ASSERT_TRUE(run(labelled_mint(-60, 60, "1000", "p1")).ok());
    const auto json = record::to_json(metrics()).value();
    EXPECT_EQ(record::from_json<UniswapV3MetricsCollector>(json).value(), metrics()) << json;
    const auto packed = record::to_msgpack(metrics());
    EXPECT_EQ(record::from_msgpack<UniswapV3MetricsCollector>(packed).value(), metrics());
}

// The variance run a reading carried on is a cache: the collector is the same value, text and stored form
// without it.
TEST_F(Collector, TheVarianceRunIsNoPartOfTheCollector) {
    ASSERT_TRUE(run(raw_mint(-600, 600, "1000000000000")).ok());
    const simulator::SimulationClock clock(time, 40);
    const uniswap_v3::ValuationInputs inputs{1.0, 1.0, 1e-12, 1.0, 0, metrics().lvr, *metrics().lvr_run, clock, 40};
    // Valuing loss versus rebalancing fills the variance run, so it has intervals before the
    // comparison.
    ASSERT_TRUE(uniswap_v3::position_value(uniswap_v3::PositionValue::LossVersusRebalancing, {-600, 600},
                                           position(-600, 600), inputs)
                    .ok());
    ASSERT_GT(metrics().lvr_run->intervals, 0u);
    // The copy with an emptied run still compares equal and prints and serializes identically, so
    // equality, debug text and JSON all leave the run out.
    UniswapV3MetricsCollector without = metrics();
    *without.lvr_run = {};
    EXPECT_EQ(without, metrics());
    EXPECT_EQ(without.debug_text(), metrics().debug_text());
    EXPECT_EQ(record::to_json(without).value(), record::to_json(metrics()).value());
}

// A clock that knows no time: neither the block's nor a first block's.
class ClockWithoutTimeBase final : public core::BlockClock {
public:
    std::uint64_t current_block() const override { return 11; }
    Result<record::UtcDateTime, Error> timestamp_at(std::uint64_t) const override {
        return err(Error("block before the first loaded block"));
    }
    Result<record::UtcDateTime, Error> first_block_time() const override { return err(Error("no block loaded")); }
    record::UtcDateTime start_time() const override { return {}; }
};

// Both a swap update and a loss valuation need the first block's time, so with this clock both
// fail with the same chained message.
TEST_F(Collector, AClockWithoutTimeBaseFailsSwapsAndLossObservations) {
    ASSERT_TRUE(run(raw_mint(-600, 600, "1000000000000")).ok());
    const char* expected = "Cannot get the timestamp at the first block: no block loaded";
    const ClockWithoutTimeBase clock;
    // The swap update writes into a copy with its own log, so the fixture's state and metrics stay
    // untouched for the valuation below.
    UniswapV3State copy = state();
    core::ChangeLog<uniswap_v3::UniswapV3StateChange> log;
    uniswap_v3::UniswapV3StateRef ref(copy, log.recorder());
    const auto swapped = uniswap_v3::collector_on_swap(
        ref, {true, num::U256(1000u), num::U256(3u), -1, u128("1"), copy.slot0.sqrt_price_x96}, clock, 11);
    ASSERT_FALSE(swapped.ok());
    EXPECT_EQ(swapped.error().full_chain(), expected);

    const auto& m = position(-600, 600);
    const uniswap_v3::ValuationInputs inputs{1.0, 1.0, 1e-12, 1.0, 0, metrics().lvr, *metrics().lvr_run, clock, 11};
    const auto loss =
        uniswap_v3::position_value(uniswap_v3::PositionValue::LossVersusRebalancing, {-600, 600}, m, inputs);
    ASSERT_FALSE(loss.ok());
    EXPECT_EQ(loss.error().full_chain(), expected);
}

}  // namespace
}  // namespace ombrelix::protocols::testing
