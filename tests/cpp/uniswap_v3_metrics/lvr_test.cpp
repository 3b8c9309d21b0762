// Loss-versus-rebalancing over the synthetic clock (12 seconds a block).
#include <gtest/gtest.h>

#include "ombrelix/simulator/simulation_clock.hpp"
#include "ombrelix/uniswap_v3/metrics/lvr.hpp"

namespace ombrelix::uniswap_v3 {
namespace {

TEST(Lvr, UpdatesInOneBlockMeasureAgainstThePreviousBlock) {
    const auto time = simulator::SimulationTime::make(0, 100);
    const simulator::SimulationClock clock(time, 11);
    ProtocolLvr lvr{core::BlockNumber{10}, 2000.0, 2000.0, 0.0, 0.0};
    lvr.update_volatility(clock, 11, 2010.0);
    lvr.update_volatility(clock, 11, 2020.0);
    EXPECT_NEAR(lvr.current_vol_delta, 262.80000000000047, 262.8 * 1e-12);
    lvr.update_volatility(clock, 13, 2000.0);
    EXPECT_NEAR(lvr.volatility, 14.821920000000038, 14.82 * 1e-12);
    EXPECT_NEAR(lvr.current_vol_delta, 257.6218017841393, 257.6 * 1e-12);
}

TEST(Lvr, AnUpdateAtBlockZeroKeepsTheRate) {
    const auto time = simulator::SimulationTime::make(0, 100);
    const simulator::SimulationClock clock(time, 0);
    ProtocolLvr lvr{core::BlockNumber{0}, 2000.0, 2000.0, 0.0, 0.0};
    lvr.update_volatility(clock, 0, 2100.0);
    EXPECT_EQ(lvr.current_vol_delta, 0.0);
}

TEST(Lvr, ASecondActionInABlockAccruesNothing) {
    const auto time = simulator::SimulationTime::make(0, 100);
    const simulator::SimulationClock clock(time, 5);
    const ProtocolLvr pool{core::BlockNumber{5}, 2000.0, 2000.0, 100.0, 10.0};
    PositionLvr position{1.0, 0.0, 0.0};
    position.accrue(pool, clock, 5, 3.0);
    EXPECT_EQ(position.lvr, 0.0);
    EXPECT_EQ(position.active_liquidity, 3.0);
    position.accrue(pool, clock, 7, 3.0);
    EXPECT_GT(position.lvr, 0.0);
}

}  // namespace
}  // namespace ombrelix::uniswap_v3
