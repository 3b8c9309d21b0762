// ADDMOD, MULMOD, EXP, KECCAK256 and the digest memo.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstring>

#include "evm/test_host.hpp"
#include "ombrelix/evm/builtin_frame.hpp"
#include "ombrelix/evm/keccak_memo.hpp"

using namespace ombrelix;
using namespace ombrelix::evm;
using namespace ombrelix::evm::testing;

namespace {

const num::U256 max256 = num::U256::max();

// w stores a U256 into a stack word and u reads it back. hex prints the word's 32 big-endian bytes
// as 64 lowercase digits, for comparison with known digests.
StackWord w(const num::U256& v) {
    StackWord out;
    store(out, v);
    return out;
}
num::U256 u(const StackWord& v) { return to_u256(v); }
std::string hex(const StackWord& v) {
    std::array<std::uint8_t, 32> be;
    word_to_be(v, be);
    std::string out;
    for (auto b : be) out += fmt::format("{:02x}", b);
    return out;
}

TEST(EvmArithmetic, AddmodAndMulmodReduceTheExactValue) {
    // The modulus is the first word, and the result overwrites that same word. The sum is reduced
    // at full width, so max plus max does not wrap before the mod.
    StackWord ops[3] = {word(7), w(max256), w(max256)};
    __morvex_builtin_addmod(ops);
    EXPECT_EQ(u(ops[0]), num::U256(2));  // (2^257 - 2) mod 7
    // A zero modulus gives zero for both ADDMOD and MULMOD, not a fault.
    StackWord zero_mod[3] = {word(0), word(5), word(6)};
    __morvex_builtin_addmod(zero_mod);
    EXPECT_TRUE(is_zero(zero_mod[0]));
    StackWord mul[3] = {word(0), word(5), word(6)};
    __morvex_builtin_mulmod(mul);
    EXPECT_TRUE(is_zero(mul[0]));
    StackWord big[3] = {w(max256 - num::U256(1)), w(max256), w(max256)};
    __morvex_builtin_mulmod(big);
    EXPECT_EQ(u(big[0]), num::U256(1));  // (m+1)^2 mod m with m = 2^256 - 2
    EXPECT_EQ(u(big[1]), max256);        // other words are left alone
}

// EXP charges per exponent byte: 50 from Spurious Dragon on, 10 before. 255 is one byte (50), 256
// is two bytes (100), 2^255 is thirty-two bytes (1600), and zero has no bytes.
TEST(EvmArithmetic, ExpCostsPerExponentByte) {
    struct Case {
        num::U256 exponent;
        std::uint64_t cost_from_spurious_dragon, cost_before;
    };
    const num::U256 two_255 = num::U256::power_of_two(255);
    for (const auto& c : {Case{num::U256(255), 50, 10}, Case{num::U256(256), 100, 20}, Case{two_255, 1600, 320},
                          Case{num::U256(0), 0, 0}}) {
        for (const ForkId fork : {ForkId(MORVEX_SPURIOUS_DRAGON), ForkId(MORVEX_TANGERINE_WHISTLE)}) {
            Frame f;
            StackWord ops[2] = {w(c.exponent), word(3)};
            ASSERT_EQ(__morvex_builtin_exp(&f.ctx, ops, fork), MORVEX_CONTINUE);
            // A frame starts with 1,000,000 gas. The builtin charges only the per-byte part, so a
            // zero exponent costs 0.
            EXPECT_EQ(1'000'000 - f.gas.remaining,
                      fork == MORVEX_SPURIOUS_DRAGON ? c.cost_from_spurious_dragon : c.cost_before)
                << c.exponent.to_string();
        }
    }
}

TEST(EvmArithmetic, ExpValues) {
    Frame f;
    // The exponent is the first word and the base the second: 0^0 is 1, 2^256 wraps to 0, and 3^5
    // is 243.
    StackWord zero_zero[2] = {word(0), word(0)};
    ASSERT_EQ(__morvex_builtin_exp(&f.ctx, zero_zero, MORVEX_LONDON), MORVEX_CONTINUE);
    EXPECT_EQ(u(zero_zero[0]), num::U256(1));
    StackWord wraps[2] = {word(256), word(2)};
    ASSERT_EQ(__morvex_builtin_exp(&f.ctx, wraps, MORVEX_LONDON), MORVEX_CONTINUE);
    EXPECT_TRUE(is_zero(wraps[0]));
    StackWord three[2] = {word(5), word(3)};
    ASSERT_EQ(__morvex_builtin_exp(&f.ctx, three, MORVEX_LONDON), MORVEX_CONTINUE);
    EXPECT_EQ(u(three[0]), num::U256(243));

    // With 49 gas, a one-byte exponent costing 50 cannot be paid. The call reports exhaustion and
    // leaves both the operand and the gas untouched.
    f.gas.remaining = 49;
    StackWord short_of_gas[2] = {word(255), word(3)};
    EXPECT_EQ(__morvex_builtin_exp(&f.ctx, short_of_gas, MORVEX_LONDON), MORVEX_GAS_EXHAUSTED);
    EXPECT_EQ(u(short_of_gas[0]), num::U256(255));
    EXPECT_EQ(f.gas.remaining, 49u);
}

TEST(EvmKeccak, EmptyInputTouchesNothing) {
    Frame f;
    // The operands are length then offset. A zero length returns the empty-input digest without
    // using the huge offset, charges nothing and leaves memory at size 0.
    StackWord ops[2] = {word(0), w(num::U256::power_of_two(200))};
    ASSERT_EQ(__morvex_builtin_keccak256(&f.ctx, ops), MORVEX_CONTINUE);
    EXPECT_EQ(hex(ops[0]), "c5d2460186f7233c927e7db2dcc703c0e500b653ca82273b7bfad8045d85a470");
    EXPECT_EQ(f.gas.remaining, 1'000'000u);
    EXPECT_EQ(__morvex_builtin_msize(&f.ctx), 0u);
}

TEST(EvmKeccak, HashesMemory) {
    Frame f;
    ASSERT_EQ(__morvex_builtin_resize_memory(&f.ctx, 32), MORVEX_CONTINUE);
    // Three bytes at offset 5, inside memory already sized to 32, cost 6 and need no expansion.
    std::memcpy(f.memory.bytes.data + 5, "abc", 3);
    StackWord ops[2] = {word(3), word(5)};
    const std::uint64_t before = f.gas.remaining;
    ASSERT_EQ(__morvex_builtin_keccak256(&f.ctx, ops), MORVEX_CONTINUE);
    EXPECT_EQ(hex(ops[0]), "4e03657aea45a94fc7d47ba826c8d667c0d1e6e33a64a036ec44f58fa12d6c45");
    EXPECT_EQ(before - f.gas.remaining, 6u);
}

TEST(EvmKeccak, WordCostThenOffset) {
    // The charge is 6 per started 32-byte word: 1 and 32 bytes are one word (6), 33 bytes are two
    // (12).
    for (const auto& [length, cost] : {std::pair{1, 6}, {32, 6}, {33, 12}}) {
        Frame f;
        ASSERT_EQ(__morvex_builtin_resize_memory(&f.ctx, 64), MORVEX_CONTINUE);
        const std::uint64_t before = f.gas.remaining;
        StackWord ops[2] = {word(length), word(0)};
        ASSERT_EQ(__morvex_builtin_keccak256(&f.ctx, ops), MORVEX_CONTINUE);
        EXPECT_EQ(before - f.gas.remaining, std::uint64_t(cost)) << length;
    }
    Frame f;
    // An offset with a nonzero second limb is refused as too large.
    StackWord ops[2] = {word(32), StackWord{{0, 1, 0, 0}}};
    EXPECT_EQ(__morvex_builtin_keccak256(&f.ctx, ops), MORVEX_OPERAND_TOO_LARGE);
    EXPECT_EQ(f.gas.remaining, 1'000'000u - 6);  // charged before the offset was read
}

// The second digest of the same bytes comes from the memo; computed() counts only real hash
// computations.
TEST(EvmKeccakMemo, RepeatIsFoundNotComputed) {
    KeccakMemo memo;
    const std::uint8_t input[] = {1, 2, 3};
    const auto first = memo.digest(input);
    const auto second = memo.digest(input);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first, util::keccak256(input));
    EXPECT_EQ(memo.computed(), 1u);
}

TEST(EvmKeccakMemo, GenerationsRotateAtTheLimit) {
    // A limit of 3 retires a generation once it holds 3 entries. Lookups check the current and the
    // previous generation and copy a hit forward. Trace: a, b, c are computed (3); a is copied
    // (3); d and e fill a, d, e (5); f, g, h retire that generation (8); a is computed again (9).
    KeccakMemo memo(3);
    auto digest = [&](std::uint8_t b) {
        const std::uint8_t input[] = {b};
        return memo.digest(input);
    };
    digest('a'), digest('b'), digest('c');  // a full generation: retired
    ASSERT_EQ(memo.computed(), 3u);
    digest('a');  // found in the previous generation, copied forward
    EXPECT_EQ(memo.computed(), 3u);
    digest('d'), digest('e');               // the generation holding a is retired
    digest('f'), digest('g'), digest('h');  // and the one before it: a is gone
    EXPECT_EQ(memo.computed(), 8u);
    digest('a');
    EXPECT_EQ(memo.computed(), 9u);
}

TEST(EvmKeccakMemo, GenerationsRotateAtTheKeyBytes) {
    // The second argument caps a generation's key bytes. The eight-byte key fills it alone and
    // retires it, so the one-byte key starts a new generation, and the eight-byte key is then
    // found in the previous one.
    KeccakMemo memo(1'000'001, 8);
    const std::uint8_t eight[8] = {};
    const std::uint8_t one[1] = {1};
    memo.digest(eight);  // fills the generation's bytes: retired
    memo.digest(one);
    memo.digest(eight);  // from the previous generation
    EXPECT_EQ(memo.computed(), 2u);
}

TEST(EvmKeccakMemo, DefaultGenerationHoldsOneMillionAndOneEntries) {
    KeccakMemo memo;
    // The default limit is 1,000,001 entries: a million distinct keys leave the generation open,
    // and the next key retires it.
    for (std::uint64_t i = 0; i < 1'000'000; ++i) memo.digest({reinterpret_cast<const std::uint8_t*>(&i), sizeof i});
    EXPECT_EQ(memo.current_size(), 1'000'000u);
    const std::uint8_t last[] = {1};
    memo.digest(last);
    EXPECT_EQ(memo.current_size(), 0u);  // retired with its 1,000,001st entry
    const std::uint64_t first = 0;
    memo.digest({reinterpret_cast<const std::uint8_t*>(&first), sizeof first});
    EXPECT_EQ(memo.computed(), 1'000'001u);  // found in the previous generation
}

}  // namespace
