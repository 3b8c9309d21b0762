// Loss-versus-rebalancing over the synthetic clock (12 seconds a block) and over clocks with blocks without time.
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>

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
    LvrVarianceRun run;
    position.accrue(pool.accrual_rate(clock, 5, run).value(), 3.0);
    EXPECT_EQ(position.lvr, 0.0);
    EXPECT_EQ(position.active_liquidity, 3.0);
    position.accrue(pool.accrual_rate(clock, 7, run).value(), 3.0);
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

    LvrVarianceRun run;
    EXPECT_FALSE(lvr.accrual_rate(clock, 9, run).ok());
    const PositionLvr position{1.0, 0.0, 0.5};
    EXPECT_FALSE(position.value_at(lvr, run, clock, 9).ok());
}

// Fetched blocks from 100 on, some numbers skipped, 0 to 40 seconds apart (a block past a gap in the numbers
// reads 12 s a block after the one before, the blocks before 100 the first block's time).
simulator::SimulationTime irregular_time() {
    std::mt19937_64 draw(7);
    simulator::DalvorinBlockProvider blocks;
    record::UtcDateTime time{1'700'000'000, 0};
    for (std::uint64_t block = 100; block < 4000; block += 1 + draw() % 3 / 2) {
        time.seconds += static_cast<std::int64_t>(draw() % 41);
        blocks.cache.emplace_back(block, time);
    }
    return simulator::SimulationTime{core::BlockNumber{100}, core::BlockNumber{5000}, std::move(blocks)};
}

// The integrated variance as a reading from the pool's last update sums it, interval after interval.
double variance_from_scratch(const ProtocolLvr& lvr, const core::BlockClock& clock, std::uint64_t block) {
    const std::uint64_t c = lvr.last_block.value;
    const std::uint64_t n = block > c ? block - c : c - block;
    double v = lvr.volatility;
    double sum = 0.0;
    std::int64_t t = clock.time_or_first(c).value().seconds;
    for (std::uint64_t i = 0; i <= n; ++i) {
        v = 0.94 * v + (i == 0 ? (1.0 - 0.94) * lvr.current_vol_delta : 0.0);
        const std::int64_t next = clock.time_or_first(c + i + 1).value().seconds;
        sum += static_cast<double>(next > t ? next - t : t - next) / 31536000.0 * v;
        t = next;
    }
    return sum;
}

std::uint64_t bits(double value) { return std::bit_cast<std::uint64_t>(value); }

// A clock over `time` that counts the block times it gives.
class CountingClock final : public core::BlockClock {
public:
    explicit CountingClock(const simulator::SimulationTime& time) : clock_(time, 0) {}
    std::uint64_t current_block() const override { return 0; }
    Result<record::UtcDateTime, Error> timestamp_at(std::uint64_t block) const override {
        ++reads;
        return clock_.timestamp_at(block);
    }
    Result<record::UtcDateTime, Error> first_block_time() const override { return clock_.first_block_time(); }
    record::UtcDateTime start_time() const override { return clock_.start_time(); }
    std::optional<std::uint64_t> times_stamp() const override { return clock_.times_stamp(); }

    mutable std::uint64_t reads = 0;

private:
    simulator::SimulationClock clock_;
};

// Readings at later and later blocks, several at one block (every position of a pool at an observation), give
// the sum from scratch bit for bit, over regular and irregular block times and over blocks without a time.
TEST(Lvr, ACarriedOnVarianceIsTheSumFromScratch) {
    const simulator::SimulationTime regular = simulator::SimulationTime::make(0, 5000);
    const simulator::SimulationTime irregular = irregular_time();
    for (const simulator::SimulationTime* time : {&regular, &irregular}) {
        const simulator::SimulationClock clock(*time, 0);
        const ProtocolLvr lvr{core::BlockNumber{95}, 2000.0, 1990.0, 37.5, 12.25};
        LvrVarianceRun run;
        std::mt19937_64 draw(11);
        for (std::uint64_t block = 95; block < 3500; block += draw() % 14) {
            for (int reading = 0; reading < 3; ++reading) {
                ASSERT_EQ(bits(lvr.integrated_variance(clock, block, run).value()),
                          bits(variance_from_scratch(lvr, clock, block)))
                    << "block " << block << " of " << time->block_provider.debug_text().substr(0, 40);
            }
        }
    }
}

TEST(Lvr, AReadingAtALaterBlockSumsOnlyTheBlocksSinceTheLastOne) {
    const simulator::SimulationTime time = irregular_time();
    const CountingClock clock(time);
    const ProtocolLvr lvr{core::BlockNumber{200}, 2000.0, 1990.0, 37.5, 12.25};
    LvrVarianceRun run;
    ASSERT_TRUE(lvr.integrated_variance(clock, 2200, run).ok());
    clock.reads = 0;
    ASSERT_TRUE(lvr.integrated_variance(clock, 2210, run).ok());
    EXPECT_EQ(clock.reads, 10u);
    ASSERT_TRUE(lvr.integrated_variance(clock, 2210, run).ok());
    EXPECT_EQ(clock.reads, 10u);
}

// What the run carried on from no longer applies: the reading sums from the pool's last update again.
TEST(Lvr, AVarianceRunStartsAgainFromAnotherStart) {
    std::optional<simulator::SimulationTime> time = irregular_time();
    LvrVarianceRun run;
    ProtocolLvr lvr{core::BlockNumber{300}, 2000.0, 1990.0, 37.5, 12.25};
    const auto expect_from_scratch = [&](const core::BlockClock& clock, std::uint64_t block, const char* after) {
        EXPECT_EQ(bits(lvr.integrated_variance(clock, block, run).value()),
                  bits(variance_from_scratch(lvr, clock, block)))
            << after;
    };
    const ProtocolLvr before = lvr;
    {
        const simulator::SimulationClock clock(*time, 0);
        expect_from_scratch(clock, 900, "a first reading");
        expect_from_scratch(clock, 700, "a reading at an earlier block");
        ASSERT_TRUE(lvr.update_volatility(clock, 950, 2100.0).ok());
        expect_from_scratch(clock, 1200, "a price change");
        lvr = before;
        expect_from_scratch(clock, 1300, "an undone price change");
        const LoadedClock without_stamp(record::UtcDateTime{1'700'000'000, 0});
        expect_from_scratch(without_stamp, 1400, "a clock without times stamp");
        expect_from_scratch(clock, 1500, "a clock without times stamp, then the clock again");
    }
    // Another time in the storage of the first: a clock at the same address that reads other times.
    time.emplace(simulator::SimulationTime::make(0, 5000));
    const simulator::SimulationClock clock(*time, 0);
    expect_from_scratch(clock, 1600, "another time at the same address");
}

}  // namespace
}  // namespace ombrelix::uniswap_v3
