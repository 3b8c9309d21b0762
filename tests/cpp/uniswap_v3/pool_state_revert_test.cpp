// Undoing a transaction's change log, newest record first, gives back the state at its checkpoint.
#include <gtest/gtest.h>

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

const PoolParameters kPool = PoolParameters::make(10, 1).value();

// The mint fails with "LA" after it has already written Alice's position, so only undoing the log
// can remove that owner again.
TEST(PoolStateRevert, AFailedMintLeavesNoOwnerBehind) {
    UniswapV3State state = fresh_pool();
    ChangeLog log;
    // The position is created before the pool's liquidity overflows.
    state.liquidity = U128::max();
    // The snapshot is taken after liquidity is set to the maximum, so the comparison covers only
    // what mint wrote.
    const UniswapV3State before = state;
    EXPECT_EQ(mint(log.ref(state), kPool, kAlice, {-10, 10}, U128(1u), kTime).error().text(), "LA");
    // This confirms the failed mint really left a position behind; without it the later
    // empty-check would prove nothing about undo.
    ASSERT_EQ(state.positions.count(kAlice), 1u);
    log.undo_all(state);
    EXPECT_EQ(state, before);
    EXPECT_TRUE(state.positions.empty());
}

// The mint is committed first, so undo_all reverses only the burn, which erased both ticks of the
// range.
TEST(PoolStateRevert, ABurnThatRemovedTicksIsUndone) {
    UniswapV3State state = fresh_pool();
    ChangeLog log;
    ASSERT_TRUE(mint(log.ref(state), kPool, kAlice, {-10, 10}, U128(500u), kTime).ok());
    log.commit();
    const UniswapV3State before = state;
    ASSERT_TRUE(burn(log.ref(state), kPool, kAlice, {-10, 10}, U128(500u), kTime + 1).ok());
    ASSERT_TRUE(state.ticks.empty());
    log.undo_all(state);
    EXPECT_EQ(state, before);
}

// Three nested ranges at ±10, ±20 and ±30, each with 10^12 liquidity. The swap ends below every
// lower tick, so its records span several tick crossings.
TEST(PoolStateRevert, ASwapAcrossSeveralTicksIsUndone) {
    UniswapV3State state = fresh_pool();
    ChangeLog log;
    for (std::int32_t lower : {-30, -20, -10}) {
        ASSERT_TRUE(mint(log.ref(state), kPool, kAlice, {lower, -lower}, u128("1000000000000"), kTime).ok());
    }
    log.commit();
    const UniswapV3State before = state;
    // The fields are zero_for_one, a positive exact-input amount, and no price limit, so the swap
    // runs on until the amount is spent.
    const SwapRequest request{true, *I256::parse("1000000000000000"), std::nullopt};
    ASSERT_TRUE(swap(log.ref(state), kPool, request, kTime + 5).ok());
    ASSERT_LT(state.slot0.tick, -30);
    log.undo_all(state);
    EXPECT_EQ(state, before);
}

// A change type with its own type_name, so boxing it gives something that is not a
// UniswapV3StateChange.
struct OtherChange {
    static constexpr std::string_view type_name = "other::Change";
};

// revert applies a boxed change directly to the state. A Liquidity change sets liquidity to its
// value. A box of any other type throws InternalFault and leaves the state as it was.
TEST(PoolStateRevert, BoxedChanges) {
    UniswapV3State state = fresh_pool();
    state.revert(core::BoxedChange::box(UniswapV3StateChange{UniswapV3StateChange::Liquidity{U128(7u)}}));
    EXPECT_EQ(state.liquidity, U128(7u));
    try {
        state.revert(core::BoxedChange::box(OtherChange{}));
        // This is reached only if revert returned instead of throwing.
        ADD_FAILURE() << "a change of another type was reverted";
    } catch (const InternalFault& fault) {
        EXPECT_EQ(fault.text(),
                  "internal error: entered unreachable code: failed to revert, expected change of type "
                  "uniswap_v3_native::protocol::UniswapV3StateChange, this should be unreachable, there is a big "
                  "problem somewhere");
    }
    EXPECT_EQ(state.liquidity, U128(7u));
}

// Undoing with no records must leave the pool equal to a fresh one.
TEST(PoolStateRevert, AnEmptyLogChangesNothing) {
    UniswapV3State state = fresh_pool();
    ChangeLog log;
    log.undo_all(state);
    EXPECT_EQ(state, fresh_pool());
}

}  // namespace
}  // namespace ombrelix::uniswap_v3
