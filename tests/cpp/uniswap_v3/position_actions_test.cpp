/*
 * Exercises mint, burn, modify_position and collect on a fresh pool, each writing through a
 * reference backed by a ChangeLog. Checks that log.empty() or log.size() confirm which refusals
 * happen before any write, and that the zero-amount paths write nothing. Burns are checked for fee
 * accrual and tick removal, and collect for how it caps payment at what is owed. Each test gets
 * its own fixture, so state and log start fresh every time.
 */
#include <gtest/gtest.h>

#include "ombrelix/uniswap_v3/math/tick_math.hpp"
#include "ombrelix/uniswap_v3/pool/collect.hpp"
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

// Fee 3000 with spacing 60, so every tick used below is a multiple of 60.
const PoolParameters kPool = PoolParameters::make(3000, 60).value();

class PositionActions : public ::testing::Test {
protected:
    // Each call wraps state with the same log, so every write from any call lands in one record
    // list.
    UniswapV3StateRef ref() { return log.ref(state); }
    // mint returns an Ok holding an optional MintResult that is empty for a zero amount. The
    // expectation checks both layers before the double dereference.
    MintResult mint_ok(const TickRange& range, const U128& amount, std::optional<core::EthAddr> owner = kAlice) {
        auto r = mint(ref(), kPool, owner, range, amount, kTime);
        EXPECT_TRUE(r.ok() && r->has_value()) << (r ? "no result" : r.error().text());
        return **r;
    }

    UniswapV3State state = fresh_pool();
    ChangeLog log;
};

// Each range breaks one bound: lower not below upper, lower one under the minimum tick, or upper
// one over the maximum. All three are refused before anything is logged.
TEST_F(PositionActions, TickChecksComeFirst) {
    struct Case {
        TickRange range;
        const char* text;
    };
    for (const Case& c : {Case{{10, 10}, "TLU"}, Case{{-887273, 0}, "TLM"}, Case{{0, 887273}, "TUM"}}) {
        EXPECT_EQ(modify_position(ref(), kPool, kAlice, c.range, I128(1), kTime).error().text(), c.text);
    }
    EXPECT_TRUE(log.empty());
}

// A zero amount gives Ok with no result, and neither the pool nor the log changes.
TEST_F(PositionActions, AMintOfNothingChangesNothing) {
    EXPECT_FALSE(mint(ref(), kPool, kAlice, {-60, 60}, U128(), kTime)->has_value());
    EXPECT_EQ(state, fresh_pool());
    EXPECT_TRUE(log.empty());
}

// An equal or descending range fails with "TLU" even at zero amount, so the range check runs
// before the zero-amount shortcut for both mint and burn.
TEST_F(PositionActions, ARangeThatIsNotAscendingIsRefusedWhateverTheAmount) {
    for (const TickRange range : {TickRange{60, 60}, TickRange{60, -60}}) {
        for (const U128& amount : {U128(5u), U128()}) {
            EXPECT_EQ(mint(ref(), kPool, kAlice, range, amount, kTime).error().text(), "TLU");
            EXPECT_EQ(burn(ref(), kPool, kAlice, range, amount, kTime).error().text(), "TLU");
        }
    }
    EXPECT_EQ(state, fresh_pool());
    EXPECT_TRUE(log.empty());
}

// Assuming the fresh pool's tick lies in [-60, 60), a range above it needs only token0 and a range
// below needs only token1. Only the range containing the price also raises active liquidity.
TEST_F(PositionActions, AmountsDependOnWhereTheRangeLies) {
    const MintResult above = mint_ok({60, 120}, u128("1000000000000000000"));
    EXPECT_FALSE(above.amount0.is_zero());
    EXPECT_TRUE(above.amount1.is_zero());
    const MintResult below = mint_ok({-120, -60}, u128("1000000000000000000"));
    EXPECT_TRUE(below.amount0.is_zero());
    EXPECT_FALSE(below.amount1.is_zero());
    EXPECT_TRUE(state.liquidity.is_zero());
    const MintResult inside = mint_ok({-60, 60}, u128("1000000000000000000"));
    EXPECT_FALSE(inside.amount0.is_zero());
    EXPECT_FALSE(inside.amount1.is_zero());
    EXPECT_EQ(state.liquidity, u128("1000000000000000000"));
}

// With no owner, mint still updates the pool's liquidity and the tick entries but records no
// position.
TEST_F(PositionActions, AnOwnerlessMintMovesTheTicksButHoldsNoPosition) {
    mint_ok({-60, 60}, U128(1000u), std::nullopt);
    EXPECT_EQ(state.liquidity, U128(1000u));
    EXPECT_EQ(state.ticks.get(-60).liquidity_gross, U128(1000u));
    EXPECT_TRUE(state.positions.empty());
}

// 2^127 is one past the largest I128, so minting it cannot become a positive delta, and burning
// 2^127 + 1 cannot be negated. Burning exactly 2^127 converts to the I128 minimum and then fails
// with "LS", since there is no liquidity to remove.
TEST_F(PositionActions, LiquidityLimitsOfTheSignedDelta) {
    const U128 half = U128::power_of_two(127);
    EXPECT_EQ(mint(ref(), kPool, kAlice, {-60, 60}, half, kTime).error().text(), "Cannot convert u128 to i128");
    EXPECT_EQ(burn(ref(), kPool, kAlice, {-60, 60}, half + U128(1u), kTime).error().text(),
              "Cannot convert u128 to i128");
    EXPECT_EQ(burn(ref(), kPool, kAlice, {-60, 60}, half, kTime).error().text(), "LS");
}

// A 10^6 token0 swap earns fees for the only position. A zero burn then credits those fees to
// tokens_owed, returns zero amounts and leaves every tick as it was.
TEST_F(PositionActions, BurnOfZeroAccruesFeesAndChangesNoTick) {
    mint_ok({-600, 600}, u128("1000000000000000000"));
    const SwapRequest request{true, I256(1000000), std::nullopt};
    ASSERT_TRUE(swap(ref(), kPool, request, kTime + 1).ok());
    const TicksMap ticks = state.ticks;
    const BurnResult burned = *burn(ref(), kPool, kAlice, {-600, 600}, U128(), kTime + 2);
    EXPECT_TRUE(burned.amount0.is_zero() && burned.amount1.is_zero());
    EXPECT_EQ(state.ticks, ticks);
    EXPECT_EQ(state.positions.find_position(kAlice, {-600, 600})->tokens_owed.first,
              U128(2999u));  // 0.3% of 10^6, less rounding
    // A zero delta on a position with zero liquidity is fine (no "NP").
    EXPECT_TRUE(burn(ref(), kPool, kAlice, {-60, 60}, U128(), kTime + 2).ok());
}

// Ticks -60 and 60 compress to -1 and 1, which live in bitmap words -1 and 0. A full burn clears
// both bits and both tick entries but keeps the position, with zero liquidity and the burned
// amounts owed.
TEST_F(PositionActions, BurningEverythingRemovesTheTicksAndKeepsThePosition) {
    mint_ok({-60, 60}, U128(5000u));
    const BurnResult burned = *burn(ref(), kPool, kAlice, {-60, 60}, U128(5000u), kTime);
    EXPECT_TRUE(state.ticks.empty());
    EXPECT_EQ(state.tick_bitmap.word(-1), U256());
    EXPECT_EQ(state.tick_bitmap.word(0), U256());
    const Position* position = state.positions.find_position(kAlice, {-60, 60});
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(position->liquidity, U128());
    // The burn amounts are wider integers, narrowed to 128 bits for comparison with tokens_owed.
    EXPECT_EQ(position->tokens_owed, (core::Pair<U128>{*burned.amount0.narrow<128>(), *burned.amount1.narrow<128>()}));
}

// Collect pays the smaller of the request and the owed amount for each token, then lowers
// tokens_owed by what it paid.
TEST_F(PositionActions, CollectPaysAtMostWhatIsOwed) {
    mint_ok({-60, 60}, U128(5000u));
    ASSERT_TRUE(burn(ref(), kPool, kAlice, {-60, 60}, U128(5000u), kTime).ok());
    const core::Pair<U128> owed = state.positions.find_position(kAlice, {-60, 60})->tokens_owed;
    const std::size_t records = log.size();
    EXPECT_EQ(*collect(ref(), kAlice, {-60, 60}, {U128(), U128()}), (core::Pair<U128>{}));
    EXPECT_EQ(log.size(), records + 1);  // written even when nothing is paid
    // Asking for the maximum of token0 pays all of owed.first; asking for 1 of token1 pays 1 and
    // leaves owed.second - 1.
    EXPECT_EQ(*collect(ref(), kAlice, {-60, 60}, {U128::max(), U128(1u)}), (core::Pair<U128>{owed.first, U128(1u)}));
    EXPECT_EQ(state.positions.find_position(kAlice, {-60, 60})->tokens_owed,
              (core::Pair<U128>{U128(), owed.second - U128(1u)}));
    // For a range Alice holds no position in, collect yields no value.
    EXPECT_FALSE(collect(ref(), kAlice, {-120, 60}, {U128::max(), U128::max()}).has_value());
}

}  // namespace
}  // namespace ombrelix::uniswap_v3
