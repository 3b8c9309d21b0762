// The swap's fee taken from the pool's own steps against the replay over the collector's tick map, over
// random pools whose burns leave ticks in the collector that the pool has dropped.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ombrelix/uniswap_v3/math/tick_math.hpp"
#include "ombrelix/uniswap_v3/metrics/fees_calculator.hpp"
#include "ombrelix/uniswap_v3/metrics/swap_fee_tally.hpp"
#include "uniswap_v3_protocol/protocol_fixture.hpp"

namespace ombrelix::protocols::testing {
namespace {

using num::I256;
using num::U160;
using num::U256;
using uniswap_v3::FeesCalculator;
using uniswap_v3::SwapFeeTally;

// Liquidity and swaps of an address without a wallet: nothing is paid, nothing tracked.
const core::EthAddr kNobody{{0xee, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}};

// The fee total of the swap's steps as they were taken.
struct StepFees final : uniswap_v3::SwapStepObserver {
    void step_taken(const uniswap_v3::SwapStepTaken& step) override { total = total + step.fee_amount; }
    U256 total;
};

std::string text_of(const Result<U256, uniswap_v3::PoolError>& fee) {
    return fee.ok() ? fee.value().to_string() : "error " + fee.error().text();
}

struct FeeCheck {
    Result<U256, uniswap_v3::PoolError> tallied = U256();
    Result<U256, uniswap_v3::PoolError> replayed = U256();
    bool followed = false;
    U256 steps_total;
};

class SwapFees : public PoolProtocol {
protected:
    const UniswapV3& pool() const {
        return static_cast<const UniswapV3Native&>(*shared.protocols().begin()->second).pool();
    }

    // The swap run on a copy of the pool: the tally's fee and the replay's over the collector before it; none
    // when the pool refuses the swap.
    std::optional<FeeCheck> check(bool zero_for_one, const I256& amount, std::optional<U160> limit) const {
        FeeCheck out;
        const uniswap_v3::SwapRequest request{zero_for_one, amount, limit};
        const std::int64_t block_time = time.timestamp_at(10)->seconds;
        UniswapV3State copy = state();
        uniswap_v3::testing::ChangeLog log;
        SwapFeeTally tally(copy.metrics_collector, copy, pool().parameters(), zero_for_one);
        const auto outcome = uniswap_v3::swap(log.ref(copy), pool().parameters(), request, block_time, &tally);
        if (!outcome) return std::nullopt;
        out.tallied = tally.fee(amount, outcome->sqrt_price_limit_x96);
        out.followed = tally.follows_replay();
        out.replayed = FeesCalculator::compute_fees(state().metrics_collector, zero_for_one, amount,
                                                    outcome->sqrt_price_limit_x96);
        UniswapV3State bare = state();
        StepFees steps;
        EXPECT_TRUE(uniswap_v3::swap(log.ref(bare), pool().parameters(), request, block_time, &steps).ok());
        out.steps_total = steps.total;
        return out;
    }

    // How many swaps of a random pool took the fee from their steps, and how many from the replay.
    struct Swaps {
        int from_steps = 0;
        int replayed = 0;
    };

    // Random mints, burns (whole or part, when `burns`) and swaps (either direction, exact input or output,
    // with or without a limit). Before each swap, the fee of the same swap on a copy of the pool, taken from
    // its steps, must be the replay's.
    Swaps random_pool(std::uint64_t seed, bool burns) {
        std::mt19937_64 random(seed);
        const auto pick = [&](std::int64_t low, std::int64_t high) {
            return std::uniform_int_distribution<std::int64_t>(low, high)(random);
        };
        std::vector<std::pair<TickRange, std::int64_t>> held;
        Swaps swaps;
        for (int action = 0; action < 400; ++action) {
            const std::int64_t kind = pick(0, 9);
            if (kind < 3 || held.empty()) {
                const std::int32_t lower = std::int32_t(60 * pick(-60, 59));
                const TickRange range{lower, lower + std::int32_t(60 * pick(1, 30))};
                const std::int64_t liquidity = pick(1, 1'000'000) * 1'000'000;
                EXPECT_TRUE(run(raw_mint(range.lower, range.upper, std::to_string(liquidity).c_str(), kNobody)).ok());
                held.emplace_back(range, liquidity);
            } else if (kind < 5 && burns) {
                const auto index = std::size_t(pick(0, std::int64_t(held.size()) - 1));
                auto& [range, liquidity] = held[index];
                const std::int64_t burned = pick(0, 1) == 0 ? liquidity : pick(1, liquidity);
                EXPECT_TRUE(run(raw_burn(range.lower, range.upper, std::to_string(burned).c_str(), kNobody)).ok());
                liquidity -= burned;
                if (liquidity == 0) held.erase(held.begin() + std::ptrdiff_t(index));
            } else {
                const bool zero_for_one = pick(0, 1) == 0;
                const std::int64_t magnitude = pick(1, 1'000'000) * pick(1, 10'000'000);
                const I256 amount(pick(0, 3) == 0 ? -magnitude : magnitude);
                std::optional<U160> limit;
                if (pick(0, 2) == 0)
                    limit = uniswap_v3::get_sqrt_ratio_at_tick(std::int32_t(pick(-4000, 4000))).value();
                if (const auto c = check(zero_for_one, amount, limit)) {
                    EXPECT_EQ(text_of(c->tallied), text_of(c->replayed)) << "seed " << seed << ", action " << action;
                    (c->followed ? swaps.from_steps : swaps.replayed) += 1;
                }
                // Refused ("SPL") when the limit is not beyond the price, as on the copy.
                (void)run(raw_swap(zero_for_one, amount.to_string().c_str(), limit, kNobody));
            }
        }
        return swaps;
    }
};

TEST_F(SwapFees, AStepAtADroppedTickIsTheReplaysNotTheSwaps) {
    ASSERT_TRUE(run(raw_mint(-1200, 1200, "1000000000000"), kNobody).ok());
    ASSERT_TRUE(run(raw_mint(-60, 60, "1000000000000"), kNobody).ok());
    ASSERT_TRUE(run(raw_burn(-60, 60, "1000000000000"), kNobody).ok());
    ASSERT_FALSE(state().ticks.contains(-60));
    ASSERT_TRUE(state().metrics_collector.ticks_liquidity_net.contains(-60));
    // Through -60 or 60, where only the replay stops and rounds once more: the fee is the replay's (30000001
    // and 30394214), not the sum of the swap's own steps (30000000 and 30394213).
    for (const std::int64_t amount : {9'999'999'999LL, -9'999'999'999LL}) {
        for (const bool zero_for_one : {true, false}) {
            const FeeCheck c = check(zero_for_one, I256(amount), std::nullopt).value();
            EXPECT_FALSE(c.followed);
            EXPECT_EQ(text_of(c.tallied), text_of(c.replayed));
            EXPECT_NE(text_of(c.tallied), c.steps_total.to_string());
        }
    }
}

class RandomSwapFees : public SwapFees, public ::testing::WithParamInterface<std::uint64_t> {};

TEST_P(RandomSwapFees, AreTheReplays) {
    const Swaps swaps = random_pool(GetParam(), true);
    // Both ways were taken: the ticks the burns dropped sent some swaps to the replay.
    EXPECT_GT(swaps.from_steps, 0);
    EXPECT_GT(swaps.replayed, 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomSwapFees, ::testing::Values(1, 2, 3, 4));

TEST_F(SwapFees, WithoutBurnsEverySwapTakesItsStepsFees) { EXPECT_EQ(random_pool(7, false).replayed, 0); }

}  // namespace
}  // namespace ombrelix::protocols::testing
