// Copies into memory, MSIZE, storage, transient storage, logs, RETURN / REVERT and SELFDESTRUCT.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

#include "evm/test_host.hpp"
#include "ombrelix/evm/builtin_frame.hpp"

using namespace ombrelix;
using namespace ombrelix::evm;
using namespace ombrelix::evm::testing;

namespace {

// With limbs ordered low to high, as `word` fills `limbs[0]`, bit 63 of the top limb makes this
// 2^255. It serves as an offset far beyond any memory, and the tests use it to show that a
// zero-length operation never reads its offsets.
const StackWord two_255{{0, 0, 0, std::uint64_t{1} << 63}};

// Returns n bytes counting up from `first` and wrapping at 256; for example, `iota_bytes(4, 1)` is
// 1, 2, 3, 4.
std::vector<std::uint8_t> iota_bytes(std::size_t n, std::uint8_t first) {
    std::vector<std::uint8_t> v(n);
    std::iota(v.begin(), v.end(), first);
    return v;
}

// Operands run length, source offset, destination offset. A length of 0 succeeds even with 2^255
// offsets, charges no gas and leaves MSIZE at 0.
TEST(EvmCopies, ZeroLengthReadsNoOffset) {
    Frame f;
    StackWord calldata[3] = {word(0), two_255, two_255};
    EXPECT_EQ(__morvex_builtin_calldatacopy(&f.ctx, calldata), MORVEX_CONTINUE);
    StackWord mcopy[3] = {word(0), two_255, two_255};
    EXPECT_EQ(__morvex_builtin_mcopy(&f.ctx, mcopy), MORVEX_CONTINUE);
    EXPECT_EQ(f.gas.remaining, 1'000'000u);
    EXPECT_EQ(__morvex_builtin_msize(&f.ctx), 0u);
}

TEST(EvmCopies, CalldataCopyZeroFillsBeyondTheInput) {
    Frame f;
    f.set_input(iota_bytes(32, 1));
    // Copies 40 bytes from input offset 30 to memory 0. Input bytes 31 and 32 land in memory[0]
    // and memory[1], and the remaining 38 bytes are zero. Memory grows to 40 bytes rounded up to
    // 64, which is two words.
    StackWord ops[3] = {word(40), word(30), word(0)};
    ASSERT_EQ(__morvex_builtin_calldatacopy(&f.ctx, ops), MORVEX_CONTINUE);
    const auto memory = f.memory_bytes();
    ASSERT_EQ(memory.size(), 64u);
    EXPECT_EQ(memory[0], 31);
    EXPECT_EQ(memory[1], 32);
    for (std::size_t i = 2; i < 64; ++i) EXPECT_EQ(memory[i], 0) << i;
    EXPECT_EQ(1'000'000 - f.gas.remaining, 2 * 3 + 6u);  // two words copied, two words of memory

    // Memory is already 64 bytes, so no expansion is charged. The bytes are set to 0xee first so
    // that a zero at index 3 shows the copy really wrote zeros.
    StackWord far[3] = {word(4), StackWord{{0, 1, 0, 0}}, word(0)};  // data offset of 2^64: zeros
    std::memset(f.memory.bytes.data, 0xee, 4);
    ASSERT_EQ(__morvex_builtin_calldatacopy(&f.ctx, far), MORVEX_CONTINUE);
    EXPECT_EQ(f.memory_bytes()[3], 0);
}

TEST(EvmCopies, CodeCopyReadsTheCountedCode) {
    Frame f;
    // Eight code bytes exist, but `unpadded_length` is cut to 4. Copying 6 bytes from offset 2
    // yields 3, 4 and then four zeros, so only the counted bytes are read.
    f.set_code(iota_bytes(8, 1), MORVEX_CODE_ANALYSED);
    f.contract.unpadded_length = 4;
    StackWord ops[3] = {word(6), word(2), word(0)};
    ASSERT_EQ(__morvex_builtin_codecopy(&f.ctx, ops), MORVEX_CONTINUE);
    const auto memory = f.memory_bytes();
    EXPECT_EQ(std::vector<std::uint8_t>(memory.begin(), memory.begin() + 6),
              (std::vector<std::uint8_t>{3, 4, 0, 0, 0, 0}));
}

TEST(EvmCopies, ExtCodeCopy) {
    Frame f;
    f.host.accounts[address_bytes(3)].code = {9, 8, 7};
    // Operands run length, code offset, memory offset, address. With length 0 the cold access
    // (2600) is the whole charge.
    StackWord empty[4] = {word(0), two_255, two_255, word_of_address(address_bytes(3))};
    ASSERT_EQ(__morvex_builtin_extcodecopy(&f.ctx, empty, MORVEX_BERLIN), MORVEX_CONTINUE);
    EXPECT_EQ(1'000'000 - f.gas.remaining, 2600u);  // cold access alone, no memory
    EXPECT_EQ(__morvex_builtin_msize(&f.ctx), 0u);

    // The address is warm now, so the access costs 100. Add 3 for copying one word and 3 for one
    // word of memory expansion.
    StackWord ops[4] = {word(4), word(1), word(0), word_of_address(address_bytes(3))};
    ASSERT_EQ(__morvex_builtin_extcodecopy(&f.ctx, ops, MORVEX_BERLIN), MORVEX_CONTINUE);
    EXPECT_EQ(1'000'000 - f.gas.remaining, 2600u + 100 + 3 + 3);
    const auto memory = f.memory_bytes();
    EXPECT_EQ(std::vector<std::uint8_t>(memory.begin(), memory.begin() + 4), (std::vector<std::uint8_t>{8, 7, 0, 0}));

    // Once the host gives no answer for code, the builtin stops with a host failure.
    f.host.absent = true;
    EXPECT_EQ(__morvex_builtin_extcodecopy(&f.ctx, ops, MORVEX_BERLIN), MORVEX_HOST_FAILURE);
}

// The return data is 1 through 10. Offset plus length must stay within 10, even when the length is
// 0: 0 at 10 passes, while 0 at 11 fails. An offset that overflows 64 bits when the length is
// added also fails.
TEST(EvmCopies, ReturnDataBounds) {
    Frame f;
    const auto data = iota_bytes(10, 1);
    f.ctx.return_data = data.data();
    f.ctx.return_data_length = data.size();
    struct Case {
        std::uint64_t length, offset;
        BuiltinStatus status;
    };
    for (const Case c :
         {Case{0, 11, MORVEX_RETURN_DATA_OUT_OF_BOUNDS}, Case{0, 10, MORVEX_CONTINUE}, Case{4, 6, MORVEX_CONTINUE},
          Case{5, 6, MORVEX_RETURN_DATA_OUT_OF_BOUNDS}, Case{2, ~std::uint64_t{0}, MORVEX_RETURN_DATA_OUT_OF_BOUNDS}}) {
        StackWord ops[3] = {word(c.length), word(c.offset), word(0)};
        EXPECT_EQ(__morvex_builtin_returndatacopy(&f.ctx, ops), c.status) << c.length << " at " << c.offset;
    }
    // The last copy that wrote anything was 4 bytes from offset 6, so memory[0] holds the 7th
    // byte, 7.
    EXPECT_EQ(f.memory_bytes()[0], 7);
}

TEST(EvmCopies, McopyOverlapsLikeACopyThroughATemporary) {
    // Copies 20 bytes forward (0 to 5) and then backward (5 to 0). The expected bytes are built
    // through a temporary, so either direction must match a copy that reads all sources before
    // writing.
    for (const auto& [source, destination] : {std::pair{0, 5}, {5, 0}}) {
        Frame f;
        ASSERT_EQ(__morvex_builtin_resize_memory(&f.ctx, 32), MORVEX_CONTINUE);
        for (std::uint8_t i = 0; i < 32; ++i) f.memory.bytes.data[i] = i;
        std::vector<std::uint8_t> expected = f.memory_bytes();
        const std::vector<std::uint8_t> temporary(expected.begin() + source, expected.begin() + source + 20);
        std::copy(temporary.begin(), temporary.end(), expected.begin() + destination);
        StackWord ops[3] = {word(20), word(source), word(destination)};
        ASSERT_EQ(__morvex_builtin_mcopy(&f.ctx, ops), MORVEX_CONTINUE);
        EXPECT_EQ(f.memory_bytes(), expected);
    }
}

TEST(EvmStorage, SloadCostsAndHostFailure) {
    Frame f;
    // Storage keys are WordKeys with the low limb first, so `{5, 0, 0, 0}` is slot 5.
    f.host.accounts[to_address(f.contract.address)].storage[{5, 0, 0, 0}] = word(55);
    StackWord ops[1] = {word(5)};
    // The first read of the slot is cold, and under Berlin rules it costs 2100.
    ASSERT_EQ(__morvex_builtin_sload(&f.ctx, ops, MORVEX_BERLIN), MORVEX_CONTINUE);
    EXPECT_EQ(ops[0].limbs[0], 55u);
    EXPECT_EQ(1'000'000 - f.gas.remaining, 2100u);
    // A warm read costs 100, so 99 gas is not enough. The operand keeps the key instead of being
    // overwritten with the value.
    f.gas.remaining = 99;
    StackWord again[1] = {word(5)};
    EXPECT_EQ(__morvex_builtin_sload(&f.ctx, again, MORVEX_BERLIN), MORVEX_GAS_EXHAUSTED);
    EXPECT_EQ(again[0].limbs[0], 5u);  // still the key
    f.host.absent = true;
    EXPECT_EQ(__morvex_builtin_sload(&f.ctx, again, MORVEX_BERLIN), MORVEX_OPERAND_TOO_LARGE);
}

// A slot's value at the start of the transaction, its present value, the value to write, whether
// the slot starts cold, and the expected charge and refund counter.
struct SstoreCase {
    ForkId fork;
    std::uint64_t original, present, new_value;
    bool cold;
    std::uint64_t cost;
    std::int64_t refund;
};

TEST(EvmStorage, SstoreCostsAndRefunds) {
    for (const SstoreCase c : {
             SstoreCase{MORVEX_LONDON, 0, 0, 1, false, 20000, 0},
             SstoreCase{MORVEX_LONDON, 1, 1, 0, true, 5000, 4800},
             SstoreCase{MORVEX_LONDON, 1, 0, 1, false, 100, -2000},
             SstoreCase{MORVEX_LONDON, 0, 1, 0, false, 100, 19900},
             SstoreCase{MORVEX_BERLIN, 1, 1, 0, false, 2900, 15000},
             SstoreCase{MORVEX_ISTANBUL, 1, 1, 2, false, 5000, 0},
             SstoreCase{MORVEX_ISTANBUL, 0, 1, 0, false, 800, 19200},
             SstoreCase{MORVEX_PETERSBURG, 5, 5, 0, false, 5000, 15000},
             SstoreCase{MORVEX_PETERSBURG, 0, 0, 3, false, 20000, 0},
         }) {
        Frame f;
        Account& account = f.host.accounts[to_address(f.contract.address)];
        account.original[{7, 0, 0, 0}] = word(c.original);
        account.storage[{7, 0, 0, 0}] = word(c.present);
        if (!c.cold) f.host.warm_slots.insert({to_address(f.contract.address), {7, 0, 0, 0}});
        // Operands run value first, then key.
        StackWord ops[2] = {word(c.new_value), word(7)};
        ASSERT_EQ(__morvex_builtin_sstore(&f.ctx, ops, c.fork), MORVEX_CONTINUE);
        const std::string name = fmt::format("fork {} ({}, {}, {})", int(c.fork), c.original, c.present, c.new_value);
        EXPECT_EQ(1'000'000 - f.gas.remaining, c.cost) << name;
        EXPECT_EQ(f.gas.refunded, c.refund) << name;
    }
}

TEST(EvmStorage, SstoreStipendStaticAndHostFailure) {
    Frame f;
    StackWord ops[2] = {word(1), word(7)};
    // With no more than 2300 gas left, the write is refused before anything is charged.
    f.gas.remaining = 2300;
    EXPECT_EQ(__morvex_builtin_sstore(&f.ctx, ops, MORVEX_ISTANBUL), MORVEX_GAS_EXHAUSTED);
    EXPECT_EQ(f.gas.remaining, 2300u);
    f.gas.remaining = 2301;
    f.host.warm_slots.insert({to_address(f.contract.address), {7, 0, 0, 0}});
    EXPECT_EQ(__morvex_builtin_sstore(&f.ctx, ops, MORVEX_ISTANBUL), MORVEX_CONTINUE);  // new = present: 800
    // In a static call both persistent and transient stores are refused.
    f.ctx.is_static = 1;
    EXPECT_EQ(__morvex_builtin_sstore(&f.ctx, ops, MORVEX_ISTANBUL), MORVEX_STATE_CHANGE_IN_STATIC_CALL);
    EXPECT_EQ(__morvex_builtin_tstore(&f.ctx, ops), MORVEX_STATE_CHANGE_IN_STATIC_CALL);
    // `is_static` is cleared again, so that the next failure can only come from the host refusing
    // to answer.
    f.ctx.is_static = 0;
    f.host.absent = true;
    EXPECT_EQ(__morvex_builtin_sstore(&f.ctx, ops, MORVEX_ISTANBUL), MORVEX_OPERAND_TOO_LARGE);
}

TEST(EvmStorage, TransientStorage) {
    Frame f;
    StackWord ops[2] = {word(99), word(4)};
    // The transient store and load charge nothing in these builtins, so `remaining` stays at
    // 1,000,000.
    ASSERT_EQ(__morvex_builtin_tstore(&f.ctx, ops), MORVEX_CONTINUE);
    StackWord slot = word(4);
    // TLOAD works in place: the key word is replaced by the stored value.
    __morvex_builtin_tload(&f.ctx, &slot);
    EXPECT_EQ(slot.limbs[0], 99u);
    EXPECT_EQ(f.gas.remaining, 1'000'000u);
}

TEST(EvmLog, TopicsInOrderAndDataCost) {
    Frame f;
    ASSERT_EQ(__morvex_builtin_resize_memory(&f.ctx, 32), MORVEX_CONTINUE);
    std::memcpy(f.memory.bytes.data, "hello", 5);
    const std::uint64_t before = f.gas.remaining;
    StackWord ops[4] = {word(0xb), word(0xa), word(5), word(0)};  // LOG2: topics below the length
    ASSERT_EQ(__morvex_builtin_log(&f.ctx, ops, 2), MORVEX_CONTINUE);
    // Five data bytes at 8 gas each make 40. Nothing else is charged by this builtin.
    EXPECT_EQ(before - f.gas.remaining, 40u);
    ASSERT_EQ(f.host.logs.size(), 1u);
    const LoggedEvent& e = f.host.logs[0];
    ASSERT_EQ(e.topics.size(), 2u);
    // Topics are stored as 32 big-endian bytes, so the low value sits in byte 31. The word just
    // below the length becomes the first topic.
    EXPECT_EQ(e.topics[0][31], 0xa);  // word 1 first
    EXPECT_EQ(e.topics[1][31], 0xb);
    EXPECT_EQ(std::string(e.data.begin(), e.data.end()), "hello");
    // The log carries the executing contract's address, whose last byte the Frame set to 0xaa.
    EXPECT_EQ(e.address[19], 0xaa);
}

TEST(EvmLog, Failures) {
    Frame f;
    // At 8 gas per byte, a length of 2^61 costs 2^64, which overflows. Even the maximal gas budget
    // is therefore exhausted.
    StackWord huge[2] = {word(std::uint64_t{1} << 61), word(0)};
    f.gas.remaining = ~std::uint64_t{0};
    EXPECT_EQ(__morvex_builtin_log(&f.ctx, huge, 0), MORVEX_GAS_EXHAUSTED);
    // A 1-byte log at memory offset 2^64 fails on the offset only after its 8 gas of data cost has
    // been taken.
    StackWord bad_offset[2] = {word(1), StackWord{{0, 1, 0, 0}}};
    EXPECT_EQ(__morvex_builtin_log(&f.ctx, bad_offset, 0), MORVEX_OPERAND_TOO_LARGE);
    EXPECT_EQ(f.gas.remaining, ~std::uint64_t{0} - 8);  // the data cost stays charged
    f.ctx.is_static = 1;
    // Nine topics would otherwise be fatal, so the static check must come before the topic-count
    // check.
    EXPECT_EQ(__morvex_builtin_log(&f.ctx, bad_offset, 9), MORVEX_STATE_CHANGE_IN_STATIC_CALL);
    EXPECT_TRUE(f.host.logs.empty());
}

TEST(EvmLogDeathTest, MoreThanFourTopics) {
    Frame f;
    // Seven words: five topics, the length and the offset.
    StackWord ops[7] = {};
    EXPECT_DEATH(__morvex_builtin_log(&f.ctx, ops, 5), "too many topics");
}

TEST(EvmReturn, LeavesTheOutputAndTheGas) {
    Frame f;
    // Operands run length, then offset. A zero length never reads the high offset.
    StackWord empty[2] = {word(0), StackWord{{0, 1 << 4, 0, 0}}};  // offset 2^100 is not read
    // The status argument is stored unchanged in the return action.
    ASSERT_EQ(__morvex_builtin_do_return(&f.ctx, empty, 7), MORVEX_CONTINUE);
    EXPECT_EQ(f.action.tag, MORVEX_ACTION_RETURN);
    EXPECT_EQ(f.action.as.return_action.output.length, 0u);
    EXPECT_EQ(f.action.as.return_action.status, 7);

    // Returning 3 bytes at offset 40 grows memory to 64 bytes, two words, for a cost of 6.
    StackWord ops[2] = {word(3), word(40)};
    ASSERT_EQ(__morvex_builtin_do_return(&f.ctx, ops, 9), MORVEX_CONTINUE);
    const ReturnRecord& r = f.action.as.return_action;
    EXPECT_EQ(r.output.length, 3u);
    EXPECT_EQ(r.gas.remaining, f.gas.remaining);  // taken after the expansion charge
    EXPECT_EQ(f.gas.remaining, 1'000'000u - 6);
}

TEST(EvmSelfDestruct, CostsAndRefunds) {
    struct Case {
        ForkId fork;
        bool had_value, beneficiary_exists;
        std::uint64_t cost;
        std::int64_t refund;
    };
    for (const Case c :
         {Case{MORVEX_HOMESTEAD, true, false, 0, 24000}, Case{MORVEX_TANGERINE_WHISTLE, false, false, 30000, 24000},
          Case{MORVEX_SPURIOUS_DRAGON, false, false, 5000, 24000},
          Case{MORVEX_SPURIOUS_DRAGON, true, false, 30000, 24000}, Case{MORVEX_LONDON, true, true, 5000 + 2600, 0}}) {
        Frame f;
        f.host.accounts[to_address(f.contract.address)].balance = word(c.had_value ? 1 : 0);
        if (c.beneficiary_exists) f.host.accounts[address_bytes(4)].balance = word(1);
        StackWord ops[1] = {word_of_address(address_bytes(4))};
        ASSERT_EQ(__morvex_builtin_selfdestruct(&f.ctx, ops, c.fork), MORVEX_CONTINUE);
        EXPECT_EQ(1'000'000 - f.gas.remaining, c.cost) << int(c.fork);
        EXPECT_EQ(f.gas.refunded, c.refund) << int(c.fork);
    }
    Frame f;
    StackWord ops[1] = {word_of_address(address_bytes(4))};
    // 10 gas cannot cover the 5000 base charge. The host has still recorded the contract as
    // destroyed, and the refund was added before the charge failed.
    f.gas.remaining = 10;
    EXPECT_EQ(__morvex_builtin_selfdestruct(&f.ctx, ops, MORVEX_TANGERINE_WHISTLE), MORVEX_GAS_EXHAUSTED);
    EXPECT_EQ(f.gas.refunded, 24000);  // the refund comes first and stays
    EXPECT_EQ(__morvex_builtin_selfdestruct(&f.ctx, ops, MORVEX_HOMESTEAD), MORVEX_CONTINUE);
    EXPECT_EQ(f.gas.refunded, 24000);  // destroyed before in this transaction: no second refund
}

}  // namespace
