/*
 * Tests swap against a pool whose SetUp adds two positions of 10^18 liquidity over [-600, 600] and
 * [-1200, 1200], then commits them. Each test's log therefore holds only its own swap records.
 * run() parses the amount text into an I256: a positive amount means exact input and a negative
 * one exact output. The tests cover refusals before any write, result signs, running to the price
 * bound, stopping on a tick, protocol fee shares and block times that do not fit 32 bits.
 */
#include <gtest/gtest.h>

#include "ombrelix/uniswap_v3/math/tick_math.hpp"
#include "ombrelix/uniswap_v3/pool/modify_position.hpp"
#include "ombrelix/uniswap_v3/pool/swap.hpp"
#include "pool_fixture.hpp"

namespace ombrelix::uniswap_v3 {
namespace {

using testing::ChangeLog;
using testing::fresh_pool;
using testing::kAlice;
using testing::kTime;
using testing::u128;

const PoolParameters kPool = PoolParameters::make(3000, 60).value();

class Swap : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mint(ref(), kPool, kAlice, {-600, 600}, u128("1000000000000000000"), kTime).ok());
        ASSERT_TRUE(mint(ref(), kPool, kAlice, {-1200, 1200}, u128("1000000000000000000"), kTime).ok());
        // Committing makes the mints part of the checkpoint, so a later undo_all rolls back only
        // swaps.
        log.commit();
    }
    UniswapV3StateRef ref() { return log.ref(state); }
    // The default time is 12 after the mints, so swaps always run later than the positions were
    // created.
    Result<SwapOutcome, PoolError> run(bool zero_for_one, const char* amount, std::optional<U160> limit = std::nullopt,
                                       std::int64_t time = kTime + 12) {
        return swap(ref(), kPool, SwapRequest{zero_for_one, *I256::parse(amount), limit}, time);
    }

    UniswapV3State state = fresh_pool();
    ChangeLog log;
};

// A zero amount gives "AS". A limit at the current price, at the outer bound, or on the wrong side
// of the price for the direction gives "SPL". Examples: price - 1 for a token1-in swap, or
// MIN_SQRT_RATIO for a token0-in swap.
TEST_F(Swap, RefusalsBeforeAnyWrite) {
    const U160 price = state.slot0.sqrt_price_x96;
    struct Case {
        bool zero_for_one;
        const char* amount;
        std::optional<U160> limit;
        const char* text;
    };
    const Case cases[] = {
        {true, "0", std::nullopt, "AS"}, {true, "10", price, "SPL"},           {true, "10", MIN_SQRT_RATIO, "SPL"},
        {false, "10", price, "SPL"},     {false, "10", MAX_SQRT_RATIO, "SPL"}, {false, "10", price - U160(1u), "SPL"},
    };
    for (const Case& c : cases) EXPECT_EQ(run(c.zero_for_one, c.amount, c.limit).error().text(), c.text) << c.amount;
    // With the pool locked, a zero amount still reports "AS", so the amount check comes before the
    // lock check. Only a nonzero amount reaches "LOK".
    state.slot0.unlocked = false;
    EXPECT_EQ(run(true, "0").error().text(), "AS");
    EXPECT_EQ(run(true, "10").error().text(), "LOK");
    EXPECT_TRUE(log.empty());
}

// With exact input, amount0 is the whole 10^6 paid in and amount1 is negative (paid out). With
// exact output, amount1 is exactly -10^6 and amount0 is what was paid.
TEST_F(Swap, ExactInputAndExactOutputSigns) {
    const SwapOutcome in = *run(true, "1000000");
    EXPECT_EQ(in.amount0, I256(1000000));
    EXPECT_TRUE(in.amount1.is_negative());
    const SwapOutcome out = *run(true, "-1000000");
    EXPECT_EQ(out.amount1, I256(-1000000));
    EXPECT_FALSE(out.amount0.is_negative());
    EXPECT_TRUE(state.slot0.unlocked);
}

// 10^26 token0 with no limit pushes through both positions' lower ticks and stops one above
// MIN_SQRT_RATIO, at MIN_TICK, with no liquidity left.
TEST_F(Swap, WithoutALimitItRunsToTheEdgeOfThePrices) {
    const SwapOutcome outcome = *run(true, "100000000000000000000000000");
    EXPECT_EQ(outcome.sqrt_price_x96, MIN_SQRT_RATIO_PLUS_ONE);
    EXPECT_EQ(state.slot0.tick, MIN_TICK);
    EXPECT_TRUE(state.liquidity.is_zero());
    // A partial fill: only what was used is paid.
    EXPECT_LT(outcome.amount0, *I256::parse("100000000000000000000000000"));
}

// The limit equals tick -600's price, so the swap stops exactly on that tick, and slot0.tick reads
// -601 because -600 was crossed going down. Going up to tick 600's price instead leaves the tick
// at 600 itself.
TEST_F(Swap, EndingExactlyOnATickLeavesTheTickBelowItGoingDown) {
    const U160 at_minus_600 = *get_sqrt_ratio_at_tick(-600);
    ASSERT_TRUE(run(true, "100000000000000000000", at_minus_600).ok());
    EXPECT_EQ(state.slot0.sqrt_price_x96, at_minus_600);
    EXPECT_EQ(state.slot0.tick, -601);
    EXPECT_EQ(state.liquidity, u128("1000000000000000000"));  // crossed -600 on the way down
    const U160 at_600 = *get_sqrt_ratio_at_tick(600);
    ASSERT_TRUE(run(false, "100000000000000000000", at_600).ok());
    EXPECT_EQ(state.slot0.tick, 600);
}

TEST_F(Swap, ProtocolFeeShareByDirection) {
    state.slot0.fee_protocol = 0x54;  // 1/4 of token0 fees, 1/5 of token1 fees
    ASSERT_TRUE(run(true, "1000000").ok());
    // 10^6 in at fee 3000 makes a fee of 3000 in token0, and a quarter of that is 750.
    EXPECT_EQ(state.protocol_fees, (core::Pair<U128>{U128(750u), U128()}));  // fee 3000, a quarter
    ASSERT_TRUE(run(false, "1000000").ok());
    // The token1-in swap makes a fee of 3000 in token1, and a fifth of that is 600; token0's 750
    // is unchanged.
    EXPECT_EQ(state.protocol_fees, (core::Pair<U128>{U128(750u), U128(600u)}));
}

TEST_F(Swap, BlockTimeOutsideThirtyTwoBits) {
    EXPECT_EQ(run(true, "10", std::nullopt, -1).error().text(),
              "Uint conversion error: Negative values cannot be represented as Uint<32>");
    // A failed swap leaves the pool locked until its transaction is undone.
    EXPECT_EQ(run(true, "10").error().text(), "LOK");
    // Undo unlocks the pool again, so the next call fails on the time conversion instead of "LOK".
    log.undo_all(state);
    EXPECT_EQ(run(true, "10", std::nullopt, std::int64_t(1) << 32).error().text(),
              "Uint conversion error: Value is too large for Uint<32>");
}

}  // namespace
}  // namespace ombrelix::uniswap_v3
