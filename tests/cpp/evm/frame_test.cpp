// What every host function shares: memory expansion and its cost, resize_memory, the pending action.
#include <gtest/gtest.h>

#include "evm/test_host.hpp"

extern "C" size_t morvex_c_sizeof_context(void);
extern "C" void morvex_c_addmod(StackWord* operands);

using namespace ombrelix::evm::testing;

namespace {

// KECCAK256 of `length` bytes at `offset`: the simplest function that expands memory.
BuiltinStatus touch_memory(Frame& f, std::uint64_t offset, std::uint64_t length) {
    StackWord ops[2] = {word(length), word(offset)};
    return __morvex_builtin_keccak256(&f.ctx, ops);
}

TEST(EvmFrame, HeaderAgreesBetweenCAndCpp) {
    EXPECT_EQ(morvex_c_sizeof_context(), sizeof(BuiltinContext));
    StackWord ops[3] = {word(7), word(5), word(4)};
    morvex_c_addmod(ops);
    EXPECT_EQ(ops[0].limbs[0], 2u);
}

TEST(EvmFrame, ExpansionCosts) {
    struct Case {
        std::uint64_t from_bytes, to_bytes, cost;
    };
    // 0 -> 32 B; 0 -> 1,024 B (32 words); 32 -> 33 words.
    for (const Case c : {Case{0, 32, 3}, Case{0, 1024, 98}, Case{1024, 1056, 3}}) {
        Frame f;
        if (c.from_bytes > 0) {
            ASSERT_EQ(__morvex_builtin_resize_memory(&f.ctx, c.from_bytes), MORVEX_CONTINUE);
        }
        const std::uint64_t before = f.gas.remaining;
        ASSERT_EQ(__morvex_builtin_resize_memory(&f.ctx, c.to_bytes), MORVEX_CONTINUE);
        EXPECT_EQ(before - f.gas.remaining, c.cost) << c.from_bytes << " -> " << c.to_bytes;
        EXPECT_EQ(__morvex_builtin_msize(&f.ctx), c.to_bytes);
    }
}

TEST(EvmFrame, RangeEndingAtTheSizeIsFree) {
    Frame f;
    ASSERT_EQ(__morvex_builtin_resize_memory(&f.ctx, 64), MORVEX_CONTINUE);
    f.gas.remaining = 6;  // the word cost of one KECCAK256 word, nothing for memory
    EXPECT_EQ(touch_memory(f, 32, 32), MORVEX_CONTINUE);
    EXPECT_EQ(f.gas.remaining, 0u);
    EXPECT_EQ(__morvex_builtin_msize(&f.ctx), 64u);
}

TEST(EvmFrame, OverflowingEndCostsTheSaturatedExpansion) {
    Frame f;
    f.gas.remaining = 1'765'411'053'929'234'428 - 1;
    const std::uint64_t after_word_cost = f.gas.remaining - 6;
    EXPECT_EQ(touch_memory(f, ~std::uint64_t{0} - 5, 10), MORVEX_MEMORY_GAS_EXHAUSTED);
    EXPECT_EQ(f.gas.remaining, after_word_cost);
    EXPECT_EQ(__morvex_builtin_msize(&f.ctx), 0u);

    // Enough gas for it, but no process can hold 2^64 bytes: refused the same way, nothing charged for memory.
    f.gas.remaining = 1'765'411'053'929'234'428 + 6;
    EXPECT_EQ(touch_memory(f, ~std::uint64_t{0} - 5, 10), MORVEX_MEMORY_GAS_EXHAUSTED);
    EXPECT_EQ(f.gas.remaining, 1'765'411'053'929'234'428u);
}

TEST(EvmFrame, CostEqualToRemainingLeavesZero) {
    Frame f;
    f.gas.remaining = 3;
    EXPECT_EQ(__morvex_builtin_resize_memory(&f.ctx, 32), MORVEX_CONTINUE);
    EXPECT_EQ(f.gas.remaining, 0u);
}

TEST(EvmFrame, SizeOfTwoTo64IsTooLarge) {
    Frame f;
    StackWord ops[2] = {StackWord{{0, 1, 0, 0}}, word(0)};
    EXPECT_EQ(__morvex_builtin_keccak256(&f.ctx, ops), MORVEX_OPERAND_TOO_LARGE);
    EXPECT_EQ(f.gas.remaining, 1'000'000u);
}

TEST(EvmFrame, ResizeMemoryEdges) {
    Frame f;
    ASSERT_EQ(__morvex_builtin_resize_memory(&f.ctx, 64), MORVEX_CONTINUE);
    const std::uint64_t gas = f.gas.remaining;
    EXPECT_EQ(__morvex_builtin_resize_memory(&f.ctx, 64), MORVEX_CONTINUE);              // the current size
    EXPECT_EQ(__morvex_builtin_resize_memory(&f.ctx, 40), MORVEX_CONTINUE);              // within the current words
    EXPECT_EQ(__morvex_builtin_resize_memory(&f.ctx, 32), MORVEX_MEMORY_GAS_EXHAUSTED);  // never a shrink
    EXPECT_EQ(f.gas.remaining, gas);
    EXPECT_EQ(__morvex_builtin_msize(&f.ctx), 64u);

    // 2^60 bytes would cost 2^57 - 1, payable here, but no process gets that memory: refused, unpaid.
    f.gas.remaining = ~std::uint64_t{0};
    EXPECT_EQ(__morvex_builtin_resize_memory(&f.ctx, std::uint64_t{1} << 60), MORVEX_MEMORY_GAS_EXHAUSTED);
    EXPECT_EQ(f.gas.remaining, ~std::uint64_t{0});
    EXPECT_EQ(__morvex_builtin_msize(&f.ctx), 64u);
}

TEST(EvmFrame, MemoryStartsAtTheLastCheckpoint) {
    Frame f;
    ASSERT_EQ(__morvex_builtin_resize_memory(&f.ctx, 64), MORVEX_CONTINUE);
    f.memory.last_checkpoint = 64;  // a nested call's memory begins after its caller's
    EXPECT_EQ(__morvex_builtin_msize(&f.ctx), 0u);
    ASSERT_EQ(__morvex_builtin_resize_memory(&f.ctx, 32), MORVEX_CONTINUE);
    EXPECT_EQ(f.memory.bytes.length, 96u);
}

TEST(EvmFrame, ReplacingAnActionReleasesTheOldOne) {
    Frame f;
    ASSERT_EQ(__morvex_builtin_resize_memory(&f.ctx, 64), MORVEX_CONTINUE);
    StackWord ops[2] = {word(32), word(0)};
    ASSERT_EQ(__morvex_builtin_do_return(&f.ctx, ops, 1), MORVEX_CONTINUE);
    StackWord again[2] = {word(16), word(8)};
    ASSERT_EQ(__morvex_builtin_do_return(&f.ctx, again, 2), MORVEX_CONTINUE);  // LeakSanitizer checks the first
    EXPECT_EQ(f.action.tag, MORVEX_ACTION_RETURN);
    EXPECT_EQ(f.action.as.return_action.status, 2);
    EXPECT_EQ(f.action.as.return_action.output.length, 16u);
}

}  // namespace
