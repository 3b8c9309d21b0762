// Account, block and transaction queries, CODESIZE and the stack dump.
#include <gtest/gtest.h>

#include "evm/test_host.hpp"
#include "ombrelix/evm/builtin_frame.hpp"

using namespace ombrelix;
using namespace ombrelix::evm;
using namespace ombrelix::evm::testing;

namespace {

// Puts an address ending in `last` into a stack word, as the account queries expect.
StackWord address_word(std::uint8_t last) { return word_of_address(address_bytes(last)); }

// With 99 gas and a warm access cost of 100, the charge fails. The balance 777 has already
// replaced the address word, and the failed charge deducts nothing.
TEST(EvmEnvironment, BalanceWritesThenCharges) {
    Frame f;
    f.host.accounts[address_bytes(1)].balance = word(777);
    f.host.warm.insert(address_bytes(1));
    f.gas.remaining = 99;
    StackWord ops[1] = {address_word(1)};
    EXPECT_EQ(__morvex_builtin_balance(&f.ctx, ops, MORVEX_BERLIN), MORVEX_GAS_EXHAUSTED);
    EXPECT_EQ(ops[0].limbs[0], 777u);  // written before the charge failed
    EXPECT_EQ(f.gas.remaining, 99u);
}

// Each builtin is priced in a fresh frame, so every access is cold. For example, Berlin charges
// 2600 for all three queries, while Petersburg charges 400 for BALANCE and EXTCODEHASH but 700 for
// EXTCODESIZE.
TEST(EvmEnvironment, AccountQueryCostsByFork) {
    struct Case {
        ForkId fork;
        std::uint64_t balance, extcodesize, extcodehash;
    };
    for (const Case c : {Case{MORVEX_MUIR_GLACIER, 700, 700, 700}, Case{MORVEX_PETERSBURG, 400, 700, 400},
                         Case{MORVEX_FRONTIER, 20, 20, 400}, Case{MORVEX_BERLIN, 2600, 2600, 2600}}) {
        const auto cost = [&](auto builtin) {
            Frame f;  // a fresh frame: the account is cold each time
            StackWord ops[1] = {address_word(1)};
            EXPECT_EQ(builtin(&f.ctx, ops, c.fork), MORVEX_CONTINUE);
            return 1'000'000 - f.gas.remaining;
        };
        EXPECT_EQ(cost(__morvex_builtin_balance), c.balance) << int(c.fork);
        EXPECT_EQ(cost(__morvex_builtin_extcodesize), c.extcodesize) << int(c.fork);
        EXPECT_EQ(cost(__morvex_builtin_extcodehash), c.extcodehash) << int(c.fork);
    }
    // A warm account in London costs 100 for BALANCE.
    Frame warm;
    warm.host.warm.insert(address_bytes(1));
    StackWord ops[1] = {address_word(1)};
    ASSERT_EQ(__morvex_builtin_balance(&warm.ctx, ops, MORVEX_LONDON), MORVEX_CONTINUE);
    EXPECT_EQ(1'000'000 - warm.gas.remaining, 100u);
}

TEST(EvmEnvironment, CodeQueries) {
    Frame f;
    // Byte 31 of the hash is the least significant, so 0x42 shows up in limb 0 of the result.
    f.host.accounts[address_bytes(2)].code = {1, 2, 3, 4, 5};
    f.host.accounts[address_bytes(2)].code_hash[31] = 0x42;
    StackWord size[1] = {address_word(2)};
    ASSERT_EQ(__morvex_builtin_extcodesize(&f.ctx, size, MORVEX_LONDON), MORVEX_CONTINUE);
    EXPECT_EQ(size[0].limbs[0], 5u);
    StackWord hash[1] = {address_word(2)};
    ASSERT_EQ(__morvex_builtin_extcodehash(&f.ctx, hash, MORVEX_LONDON), MORVEX_CONTINUE);
    EXPECT_EQ(hash[0].limbs[0], 0x42u);

    // With the host answering nothing, both queries fail with HOST_FAILURE. The operand keeps the
    // address, whose low limb is 2.
    f.host.absent = true;
    StackWord unchanged[1] = {address_word(2)};
    EXPECT_EQ(__morvex_builtin_extcodesize(&f.ctx, unchanged, MORVEX_LONDON), MORVEX_HOST_FAILURE);
    EXPECT_EQ(__morvex_builtin_balance(&f.ctx, unchanged, MORVEX_LONDON), MORVEX_HOST_FAILURE);
    EXPECT_EQ(unchanged[0].limbs[0], 2u);
}

TEST(EvmEnvironment, SelfBalanceAndBlockHash) {
    Frame f;
    f.host.accounts[to_address(f.contract.address)].balance = word(31);
    StackWord slot{};
    // SELFBALANCE reads the running contract's own balance and charges no gas here.
    ASSERT_EQ(__morvex_builtin_self_balance(&f.ctx, &slot), MORVEX_CONTINUE);
    EXPECT_EQ(slot.limbs[0], 31u);
    EXPECT_EQ(f.gas.remaining, 1'000'000u);

    f.host.block_hashes[~std::uint64_t{0}][31] = 9;  // a number of 2^64 or more asks for 2^64 - 1
    StackWord number[1] = {StackWord{{0, 0, 1, 0}}};
    ASSERT_EQ(__morvex_builtin_blockhash(&f.ctx, number), MORVEX_CONTINUE);
    EXPECT_EQ(number[0].limbs[0], 9u);
    // An unknown block number makes the host fail rather than yield a zero hash.
    StackWord unknown[1] = {word(5)};
    EXPECT_EQ(__morvex_builtin_blockhash(&f.ctx, unknown), MORVEX_HOST_FAILURE);
}

TEST(EvmEnvironment, BlobHashes) {
    Frame f;
    // The second hash starts with byte 1 and the rest are zero. Index 1 selects it, and its first
    // byte lands in the top byte of limb 3.
    const std::uint8_t hashes[2][32] = {{0}, {1}};
    f.host.env.blob_hashes = hashes;
    f.host.env.blob_hash_count = 2;
    StackWord slot = word(1);
    __morvex_builtin_blob_hash(&f.ctx, &slot);
    EXPECT_EQ(slot.limbs[3], std::uint64_t{1} << 56);  // the first byte is the most significant
    // Index 2 equals the count and 2^64 does not fit in 64 bits; both yield zero.
    for (const StackWord index : {word(2), StackWord{{0, 1, 0, 0}}}) {
        StackWord s = index;
        __morvex_builtin_blob_hash(&f.ctx, &s);
        EXPECT_TRUE(is_zero(s));
    }
    // Without a blob gas price the fee is zero whatever the slot held. Once one is set, its first
    // two limbs are copied as given.
    StackWord fee = word(99);
    __morvex_builtin_blob_base_fee(&f.ctx, &fee);
    EXPECT_TRUE(is_zero(fee));
    f.host.env.has_blob_gas_price = 1;
    f.host.env.blob_gas_price[0] = 3;
    f.host.env.blob_gas_price[1] = 4;
    __morvex_builtin_blob_base_fee(&f.ctx, &fee);
    EXPECT_EQ(fee.limbs[0], 3u);
    EXPECT_EQ(fee.limbs[1], 4u);
}

TEST(EvmEnvironment, GasPrice) {
    Frame f;
    f.host.env.gas_price = word(50);
    f.host.env.base_fee = word(30);
    StackWord slot{};
    __morvex_builtin_gas_price(&f.ctx, &slot);
    EXPECT_EQ(slot.limbs[0], 50u);  // no priority fee: the price whatever the base fee
    // With a priority fee, the result matches the smaller of the gas price and base fee + priority
    // fee: 0 gives 30 + 0 = 30, and 40 gives min(50, 70) = 50.
    f.host.env.has_priority_fee = 1;
    f.host.env.priority_fee = word(0);
    __morvex_builtin_gas_price(&f.ctx, &slot);
    EXPECT_EQ(slot.limbs[0], 30u);
    f.host.env.priority_fee = word(40);
    __morvex_builtin_gas_price(&f.ctx, &slot);
    EXPECT_EQ(slot.limbs[0], 50u);
}

TEST(EvmEnvironment, DifficultyBecomesTheRandomValueAtTheMerge) {
    Frame f;
    f.host.env.difficulty = word(14);
    f.host.env.has_random = 1;
    f.host.env.random[31] = 15;
    StackWord slot{};
    // Before the Merge the block difficulty of 14 is returned. From the Merge the random value is
    // used (byte 31 is 15, so limb 0 is 15), and zero if the host has none.
    __morvex_builtin_difficulty(&f.ctx, &slot, MORVEX_GRAY_GLACIER);
    EXPECT_EQ(slot.limbs[0], 14u);
    __morvex_builtin_difficulty(&f.ctx, &slot, MORVEX_MERGE);
    EXPECT_EQ(slot.limbs[0], 15u);
    f.host.env.has_random = 0;
    __morvex_builtin_difficulty(&f.ctx, &slot, MORVEX_MERGE);
    EXPECT_TRUE(is_zero(slot));
}

TEST(EvmEnvironment, CodeSizeCountsTheCodeBytes) {
    Frame f;
    // For analysed legacy code CODESIZE reports the unpadded length, 33, not the 64 bytes held.
    // For EOF code it reports all 64.
    f.set_code(std::vector<std::uint8_t>(64, 0), MORVEX_CODE_ANALYSED);
    f.contract.unpadded_length = 33;
    EXPECT_EQ(__morvex_builtin_codesize(&f.ctx), 33u);
    f.contract.code_kind = MORVEX_CODE_EOF;
    EXPECT_EQ(__morvex_builtin_codesize(&f.ctx), 64u);
}

TEST(EvmEnvironment, StackDump) {
    const StackWord words[3] = {word(1), word(255), word(3)};
    ::testing::internal::CaptureStderr();
    // Each line is the number, " STACK: ", then each word from base up to top, each after a space.
    // An empty range prints only the prefix.
    __morvex_builtin_dumpstack(nullptr, 7, words, words + 2);
    __morvex_builtin_dumpstack(nullptr, 7, words, words);
    // A partial word at the end is dropped.
    __morvex_builtin_dumpstack(nullptr, -2, words,
                               reinterpret_cast<const StackWord*>(reinterpret_cast<const char*>(words) + 40));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "7 STACK:  1 255\n7 STACK: \n-2 STACK:  1\n");
}

TEST(EvmEnvironmentDeathTest, StackDumpBaseAboveTop) {
    const StackWord words[2] = {word(1), word(2)};
    // A base past the top trips the assertion instead of printing anything.
    EXPECT_DEATH(__morvex_builtin_dumpstack(nullptr, 7, words + 1, words), "assertion failed: base <= top");
}

}  // namespace
