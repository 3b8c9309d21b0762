// Loss-versus-rebalancing over the synthetic clock (12 seconds a block) and over clocks with blocks without time.
#include <cmath>
#include <optional>

#include <gtest/gtest.h>

#include "ombrelix/simulator/simulation_clock.hpp"
#include "ombrelix/uniswap_v3/metrics/lvr.hpp"

namespace ombrelix::uniswap_v3 {
namespace {

TEST(Lvr, UpdatesInOneBlockMeasureAgainstThePreviousBlock) {
    const auto time = simulator::SimulationTime::make(0, 100);
    const simulator::SimulationClock clock(time, 11);
    ProtocolLvr lvr{core::BlockNumber{10}, 2000.0, 2000.0, 0.0, 0.0};
    ASSERT_TRUE(lvr.update_volatility(clock, 11, 2010.0).ok());
    ASSERT_TRUE(lvr.update_volatility(clock, 11, 2020.0).ok());
    EXPECT_NEAR(lvr.current_vol_delta, 262.80000000000047, 262.8 * 1e-12);
    ASSERT_TRUE(lvr.update_volatility(clock, 13, 2000.0).ok());
    EXPECT_NEAR(lvr.volatility, 14.821920000000038, 14.82 * 1e-12);
    EXPECT_NEAR(lvr.current_vol_delta, 257.6218017841393, 257.6 * 1e-12);
}

TEST(Lvr, AnUpdateAtBlockZeroKeepsTheRate) {
    const auto time = simulator::SimulationTime::make(0, 100);
    const simulator::SimulationClock clock(time, 0);
    ProtocolLvr lvr{core::BlockNumber{0}, 2000.0, 2000.0, 0.0, 0.0};
    ASSERT_TRUE(lvr.update_volatility(clock, 0, 2100.0).ok());
    EXPECT_EQ(lvr.current_vol_delta, 0.0);
}

TEST(Lvr, ASecondActionInABlockAccruesNothing) {
    const auto time = simulator::SimulationTime::make(0, 100);
    const simulator::SimulationClock clock(time, 5);
    const ProtocolLvr pool{core::BlockNumber{5}, 2000.0, 2000.0, 100.0, 10.0};
    PositionLvr position{1.0, 0.0, 0.0};
    position.accrue(pool.accrual_rate(clock, 5).value(), 3.0);
    EXPECT_EQ(position.lvr, 0.0);
    EXPECT_EQ(position.active_liquidity, 3.0);
    position.accrue(pool.accrual_rate(clock, 7).value(), 3.0);
    EXPECT_GT(position.lvr, 0.0);
}

// Rates far below the sum's last bit still count: what grew since a mark is their sum, exactly here.
TEST(Lvr, GrowthKeepsWhatALargeSumWouldRoundAway) {
    LvrGrowth growth;
    growth.add(std::ldexp(1.0, 40));
    const LvrGrowth mark = growth;
    for (int i = 0; i < 1000; ++i) growth.add(3 * std::ldexp(1.0, -30));
    EXPECT_EQ(growth.since(mark), 3000 * std::ldexp(1.0, -30));
    EXPECT_EQ(growth.since(growth), 0.0);
}

// A position that settles at the pool's growth accrues as if it had accrued each rate: here a sum of three.
TEST(Lvr, SettlingAccruesTheGrowthSinceTheLastSettlement) {
    LvrGrowth growth;
    PositionLvr settled;
    settled.settle(growth, 2.0);
    PositionLvr accrued = settled;
    for (const double rate : {0.5, 0.25, 0.125}) {
        growth.add(rate);
        accrued.accrue(rate, 2.0);
    }
    EXPECT_EQ(settled.settled_lvr(growth), accrued.lvr);
    settled.settle(growth, 4.0);
    EXPECT_EQ(settled.lvr, accrued.lvr);
    EXPECT_EQ(settled.active_liquidity, 4.0);
    settled.settle(growth, 5.0);  // nothing grew: nothing accrues
    EXPECT_EQ(settled.lvr, accrued.lvr);
}

// Blocks 10 and after at 12 seconds a block from 0; earlier blocks have no time, and the first block's
// time is `first` (none: no time base).
class LoadedClock final : public core::BlockClock {
public:
    explicit LoadedClock(std::optional<record::UtcDateTime> first) : first_(first) {}
    std::uint64_t current_block() const override { return 11; }
    Result<record::UtcDateTime, Error> timestamp_at(std::uint64_t block) const override {
        if (block < 10) return err(Error("block before the first loaded block"));
        return record::UtcDateTime{static_cast<std::int64_t>(12 * (block - 10)), 0};
    }
    Result<record::UtcDateTime, Error> first_block_time() const override {
        if (!first_) return err(Error("no block loaded"));
        return *first_;
    }
    record::UtcDateTime start_time() const override { return {}; }

private:
    std::optional<record::UtcDateTime> first_;
};

TEST(Lvr, ABlockWithoutTimeReadsTheFirstBlocksTime) {
    const LoadedClock clock(record::UtcDateTime{0, 0});
    ProtocolLvr lvr{core::BlockNumber{9}, 2000.0, 2000.0, 0.0, 0.0};
    // Block 9 has no time: the interval to block 10 is measured from the first block's time, 0 seconds.
    ASSERT_TRUE(lvr.update_volatility(clock, 10, 2010.0).ok());
    EXPECT_EQ(lvr.current_vol_delta, 0.0);
    ASSERT_TRUE(lvr.update_volatility(clock, 11, 2020.0).ok());
    EXPECT_GT(lvr.current_vol_delta, 0.0);
}

TEST(Lvr, AClockWithoutTimeBaseFailsAndChangesNothing) {
    const LoadedClock clock(std::nullopt);
    const ProtocolLvr before{core::BlockNumber{8}, 2000.0, 2000.0, 100.0, 10.0};
    ProtocolLvr lvr = before;
    const auto updated = lvr.update_volatility(clock, 9, 2010.0);
    ASSERT_FALSE(updated.ok());
    EXPECT_EQ(updated.error().full_chain(), "Cannot get the timestamp at the first block: no block loaded");
    EXPECT_EQ(lvr, before);

    EXPECT_FALSE(lvr.accrual_rate(clock, 9).ok());
    const PositionLvr position{1.0, 0.0, 0.5};
    EXPECT_FALSE(position.value_at(lvr, clock, 9).ok());
}

}  // namespace
}  // namespace ombrelix::uniswap_v3
