// Loss-versus-rebalancing of tracked positions through the pool's actions: each position's loss against a
// reference that accrues every position at every action (the collector's former way), the positions an
// action settles, and the positions a swap finds by their bounds.
#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ombrelix/record/record.hpp"
#include "ombrelix/simulator/simulation_clock.hpp"
#include "ombrelix/uniswap_v3/metrics/metrics_numbers.hpp"
#include "ombrelix/uniswap_v3/metrics/position_valuation.hpp"
#include "ombrelix/uniswap_v3/metrics/tracked_ranges.hpp"
#include "uniswap_v3_protocol/protocol_fixture.hpp"

namespace ombrelix::protocols::testing {
namespace {

using uniswap_v3::PositionLvr;
using uniswap_v3::PositionMetrics;
using uniswap_v3::UniswapV3MetricsCollector;
using PositionKey = std::pair<core::EthAddr, TickRange>;

bool holds(const TickRange& range, std::int32_t tick) { return range.lower <= tick && tick < range.upper; }

class LossAccrual : public PoolProtocol {
protected:
    void SetUp() override {
        PoolProtocol::SetUp();
        time = simulator::SimulationTime::make(0, 5000);
        bob = add_wallet("bob", {{"USDC", "1000000000000000000"}, {"WETH", "1000000000000000000"}});
    }

    const UniswapV3MetricsCollector& metrics() const { return state().metrics_collector; }
    const PositionMetrics& position(const core::EthAddr& owner, const TickRange& range) const {
        return metrics().positions.at(owner).at(range);
    }
    double settled_lvr(const PositionMetrics& m) const { return m.lvr.settled_lvr(metrics().lvr.growth); }

    // One transaction at `block`; the reference accrues every tracked position as the collector once did at
    // every pool action: the rate of the blocks since the pool's last update (none within a block) at the
    // active liquidity of the previous action, then the active liquidity after this one.
    Result<void, Error> act(std::uint64_t block, RawUniswapV3Action action, const core::EthAddr& sender) {
        const uniswap_v3::ProtocolLvr before = metrics().lvr;
        auto done =
            shared.execute_transaction(time, block,
                                       simulator::TxRequest{protocol_id("pool_a"), core::SharedStr("gen"), sender, 0.0,
                                                            simulator::make_payload(std::move(action))});
        if (!done.ok()) return done;
        const simulator::SimulationClock clock(time, block);
        uniswap_v3::LvrVarianceRun run;
        const std::optional<double> rate = before.accrual_rate(clock, block, run).value();
        const double scale = uniswap_v3::liquidity_scale(metrics().token_decimals);
        for (const auto& [owner, by_range] : metrics().positions) {
            for (const auto& [range, m] : by_range) {
                const bool in_range = holds(range, metrics().last_tick);
                reference[{owner, range}].accrue(rate, in_range ? uniswap_v3::uint_to_f64(m.liquidity) * scale : 0.0);
            }
        }
        return done;
    }

    void expect_as_reference() const {
        for (const auto& [key, expected] : reference) {
            const PositionMetrics& m = position(key.first, key.second);
            const double lvr = settled_lvr(m);
            EXPECT_LE(std::abs(lvr - expected.lvr), 1e-12 * std::max(std::abs(lvr), std::abs(expected.lvr)))
                << key.second.debug_text() << ": " << lvr << " against " << expected.lvr;
            EXPECT_EQ(m.lvr.active_liquidity, expected.active_liquidity) << key.second.debug_text();
        }
    }

    core::EthAddr bob;
    std::map<PositionKey, PositionLvr> reference;
};

// The tracked positions with liquidity whose range meets the ticks from `a` to `b`, found by visiting all.
std::vector<PositionKey> meeting_by_scan(const UniswapV3MetricsCollector& c, std::int32_t a, std::int32_t b) {
    std::vector<PositionKey> found;
    for (const auto& [owner, by_range] : c.positions) {
        for (const auto& [range, m] : by_range) {
            if (!m.liquidity.is_zero() && range.lower <= std::max(a, b) && range.upper >= std::min(a, b)) {
                found.emplace_back(owner, range);
            }
        }
    }
    return found;
}

// Mints, burns and swaps of two owners over 40 to 120 blocks, several in some blocks, some failing; swaps
// cross the positions' bounds. After each: every position's loss (settled) and active liquidity as the
// reference's, and a swap refreshes exactly the positions it moved across (the others' pool positions
// untouched).
TEST_F(LossAccrual, EveryPositionAccruesAsIfEveryActionAccruedIt) {
    ASSERT_TRUE(act(1, raw_mint(-887220, 887220, "100000000000000"), bob).ok());
    std::mt19937_64 rng(53);
    const core::EthAddr owners[] = {alice, bob};
    std::vector<PositionKey> minted;
    std::uint64_t block = 1;
    int failed = 0;
    int pending = 0;
    for (int step = 0; step < 600; ++step) {
        if (rng() % 3 == 0) block += 1 + rng() % 3;
        const std::uint64_t kind = rng() % 8;
        const UniswapV3State before = state();
        const std::int32_t tick_before = metrics().last_tick;
        Result<void, Error> done;
        if (kind < 3 || minted.empty()) {
            const std::int32_t lower = 60 * (std::int32_t(rng() % 70) - 40);
            const TickRange range{lower, lower + 60 * std::int32_t(1 + rng() % 20)};
            const core::EthAddr owner = owners[rng() % 2];
            done = act(block, raw_mint(range.lower, range.upper, std::to_string(1000000000 * (1 + rng() % 10)).c_str()),
                       owner);
            if (done.ok()) minted.emplace_back(owner, range);
        } else if (kind == 3) {
            const auto& [owner, range] = minted[rng() % minted.size()];
            // Sometimes more than the position holds: the burn fails and is undone.
            const auto& m = position(owner, range);
            const num::U128 amount = rng() % 4 == 0 ? m.liquidity + num::U128(1u) : m.liquidity / num::U128(2u);
            done = act(block, raw_burn(range.lower, range.upper, amount.to_string().c_str()), owner);
        } else {
            std::string amount(9 + rng() % 5, '0');  // 10^8 to 10^12
            amount.front() = '1';
            done = act(block, raw_swap(rng() % 2 == 0, amount.c_str()), bob);
            if (done.ok()) {
                const std::vector<PositionKey> moved =
                    meeting_by_scan(before.metrics_collector, tick_before, metrics().last_tick);
                for (const auto& [owner, range] : meeting_by_scan(before.metrics_collector, -887272, 887272)) {
                    const auto* now = state().positions.find_position(owner, range);
                    const auto* then = before.positions.find_position(owner, range);
                    ASSERT_TRUE(now && then);
                    if (std::find(moved.begin(), moved.end(), PositionKey{owner, range}) == moved.end()) {
                        EXPECT_EQ(*now, *then) << range.debug_text();
                    } else {
                        EXPECT_EQ(now->fee_growth_inside_last_x128,
                                  state().ticks.get_fee_growth_inside(range.lower, range.upper, state().slot0.tick,
                                                                      state().fee_growth_global_x128))
                            << range.debug_text();
                    }
                }
            }
        }
        if (!done.ok()) ++failed;
        for (const auto& [owner, by_range] : metrics().positions) {
            for (const auto& [range, m] : by_range) pending += settled_lvr(m) != m.lvr.lvr;
        }
        expect_as_reference();
    }
    EXPECT_GT(failed, 0);
    EXPECT_GT(pending, 0);  // positions were observed between settlements
    EXPECT_GT(block, 40u);
    const auto json = record::to_json(metrics()).value();
    EXPECT_EQ(record::from_json<UniswapV3MetricsCollector>(json).value(), metrics());
}

// A swap settles the positions it moves within, a position change the position changed, nothing else; an
// unsettled position's loss shows settled when observed and written.
TEST_F(LossAccrual, AnActionSettlesOnlyThePositionsItTouches) {
    const TickRange in{-600, 600};
    const TickRange above{6000, 6600};
    ASSERT_TRUE(act(1, raw_mint(-887220, 887220, "100000000000000"), bob).ok());
    ASSERT_TRUE(act(1, raw_mint(in.lower, in.upper, "1000000000"), alice).ok());
    ASSERT_TRUE(act(1, raw_mint(above.lower, above.upper, "1000000000"), alice).ok());
    ASSERT_TRUE(act(2, raw_swap(true, "10000000000"), bob).ok());
    const PositionMetrics above_before = position(alice, above);
    ASSERT_TRUE(act(3, raw_swap(false, "1000000000"), bob).ok());
    EXPECT_EQ(position(alice, above), above_before);  // not reached: not even its growth mark moved
    const PositionMetrics in_settled = position(alice, in);
    EXPECT_EQ(in_settled.lvr.growth_last, metrics().lvr.growth);
    EXPECT_GT(in_settled.lvr.lvr, 0.0);

    // A later block with a mint elsewhere only: alice's in-range position accrues unsettled.
    ASSERT_TRUE(act(5, raw_mint(-1200, -600, "1000000000"), bob).ok());
    EXPECT_EQ(position(alice, in), in_settled);
    const double observed = settled_lvr(position(alice, in));
    EXPECT_GT(observed, in_settled.lvr.lvr);
    expect_as_reference();
    const auto json = record::to_json(metrics()).value();
    const auto read = record::from_json<UniswapV3MetricsCollector>(json).value();
    EXPECT_EQ(read.positions.at(alice).at(in).lvr.lvr, observed);
    EXPECT_EQ(read, metrics());

    // Observed: what settling now gives, plus the next block's interval.
    const simulator::SimulationClock clock(time, 5);
    const uniswap_v3::ValuationInputs inputs{1.0, 1.0, 1e-12, 1.0, 0, metrics().lvr, *metrics().lvr_run, clock, 5};
    uniswap_v3::LvrVarianceRun run;
    const double variance = metrics().lvr.integrated_variance(clock, 5, run).value();
    EXPECT_EQ(
        uniswap_v3::position_value(uniswap_v3::PositionValue::LossVersusRebalancing, in, position(alice, in), inputs)
            .value(),
        std::sqrt(metrics().lvr.last_price) * variance * position(alice, in).lvr.active_liquidity * 0.25 + observed);

    // A second action in the block accrues nothing; a burn settles the burnt position.
    const auto growth = metrics().lvr.growth;
    ASSERT_TRUE(act(5, raw_burn(in.lower, in.upper, "500000000"), alice).ok());
    EXPECT_EQ(metrics().lvr.growth, growth);
    EXPECT_EQ(position(alice, in).lvr.lvr, observed);
    EXPECT_EQ(position(alice, in).lvr.growth_last, growth);
    expect_as_reference();
}

// A failed mint of a new range leaves no trace among the positions a swap finds: the swap across its range
// refreshes only what is there.
TEST_F(LossAccrual, AFailedMintLeavesNothingForSwapsToFind) {
    ASSERT_TRUE(act(1, raw_mint(-887220, 887220, "100000000000000"), bob).ok());
    ASSERT_TRUE(
        act(1, uniswap_v3::RawMint{std::nullopt, {-60, 60}, {u128("1000000000")}, core::SharedStr("p1")}, alice).ok());
    ASSERT_TRUE(act(2, raw_swap(true, "1000000"), bob).ok());  // the swaps' lookup is built
    const auto refused =
        act(3, uniswap_v3::RawMint{std::nullopt, {-1200, -600}, {u128("1000000000")}, core::SharedStr("p1")}, alice);
    ASSERT_FALSE(refused.ok());
    ASSERT_TRUE(act(4, raw_swap(true, "10000000000000"), bob).ok());
    EXPECT_LT(state().slot0.tick, -1200);
    EXPECT_EQ(metrics().positions.at(alice).size(), 1u);
    expect_as_reference();
}

// The positions found by their bounds are those a scan of all finds, as positions come and go and the tick
// moves.
TEST(TrackedRanges, FindTheRangesAScanFinds) {
    std::mt19937_64 rng(7);
    const core::EthAddr owners[] = {core::EthAddr{{1}}, core::EthAddr{{2}}};
    std::map<PositionKey, bool> holding;
    std::int32_t tick = 0;
    uniswap_v3::TrackedRanges ranges(tick);
    for (int step = 0; step < 3000; ++step) {
        const std::int32_t lower = std::int32_t(rng() % 40) - 20;
        const PositionKey key{owners[rng() % 2], {lower, lower + 1 + std::int32_t(rng() % 10)}};
        const bool holds_liquidity = rng() % 3 != 0;
        holding[key] = holds_liquidity;
        ranges.set(key.first, key.second, holds_liquidity);
        const std::int32_t next = std::int32_t(rng() % 50) - 25;
        const std::int32_t low = std::min(tick, next);
        const std::int32_t high = std::max(tick, next);
        std::vector<PositionKey> scanned;
        for (const auto& [k, held] : holding) {
            if (held && k.second.lower <= high && k.second.upper >= low) scanned.push_back(k);
        }
        auto found = ranges.meeting(low, high, step % 2 == 0 ? tick : next);
        const auto by_range = [](const PositionKey& a, const PositionKey& b) {
            return std::tie(a.second, a.first) < std::tie(b.second, b.first);
        };
        std::sort(scanned.begin(), scanned.end(), by_range);
        ASSERT_EQ(found, scanned) << "step " << step;
        tick = next;
    }
}

}  // namespace
}  // namespace ombrelix::protocols::testing
