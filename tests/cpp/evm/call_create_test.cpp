// CALL family, CREATE / CREATE2, the EXT family and panic: the records left for the runtime and their gas.
#include <gtest/gtest.h>

#include "evm/test_host.hpp"
#include "ombrelix/evm/builtin_frame.hpp"

using namespace ombrelix;
using namespace ombrelix::evm;
using namespace ombrelix::evm::testing;

namespace {

// All 64 bits set; used as an unbounded gas operand and as the value expected when a return offset
// cannot fit in 64 bits.
constexpr std::uint64_t max64 = ~std::uint64_t{0};
// Only limb 3 is set, so this word is 2^192, far beyond any 64-bit offset; it is paired with zero
// lengths to show that such offsets are never read.
const StackWord huge{{0, 0, 0, 1}};

// CALL / CALLCODE operands: output length, output offset, input length, input offset, value, address, gas.
struct CallOperands {
    // Stored in the order listed above. The DELEGATECALL and STATICCALL tests build six-word
    // arrays in the same order, with the value word left out.
    StackWord words[7];
    // Both lengths are zero and both offsets are `huge`, so a call built from these operands
    // expands no memory. The default gas operand of max64 asks for everything the callee may get.
    CallOperands(std::uint64_t value, std::uint8_t address, std::uint64_t gas = max64)
        : words{word(0), huge, word(0), huge, word(value), word_of_address(address_bytes(address)), word(gas)} {}
};

// In a static frame, a CALL carrying value 1 is refused even though its input length of 2^20 would
// have forced a memory expansion. The gas left untouched proves that the refusal comes before any
// memory charge.
TEST(EvmCall, StaticValueIsRefusedBeforeMemory) {
    Frame f;
    f.ctx.is_static = 1;
    StackWord ops[7] = {word(0), huge, word(1 << 20), word(0), word(1), word(0), word(0)};
    EXPECT_EQ(__morvex_builtin_call(&f.ctx, ops, MORVEX_BERLIN, MORVEX_CALL), MORVEX_VALUE_IN_STATIC_CALL);
    EXPECT_EQ(f.gas.remaining, 1'000'000u);
    // CALLCODE with value 1 still continues in the same static frame: only CALL is refused here.
    CallOperands callcode(1, 5);
    EXPECT_EQ(__morvex_builtin_call(&f.ctx, callcode.words, MORVEX_BERLIN, MORVEX_CALLCODE), MORVEX_CONTINUE);
}

// With both lengths zero, the `huge` offsets are kept only as a saturated return range. Both ends
// read max64, and msize stays 0, so no memory grows.
TEST(EvmCall, ZeroLengthsReadNoOffset) {
    Frame f;
    CallOperands ops(0, 5);
    ASSERT_EQ(__morvex_builtin_call(&f.ctx, ops.words, MORVEX_BERLIN, MORVEX_CALL), MORVEX_CONTINUE);
    const CallRecord& r = f.action.as.call;
    EXPECT_EQ(f.action.tag, MORVEX_ACTION_CALL);
    EXPECT_EQ(r.return_start, max64);
    EXPECT_EQ(r.return_end, max64);
    EXPECT_EQ(r.input.length, 0u);
    EXPECT_EQ(__morvex_builtin_msize(&f.ctx), 0u);

    // Word 2, the input length, is 2^64 (limb 1 set). A length above 64 bits is refused with
    // OPERAND_TOO_LARGE even at offset 0.
    StackWord too_long[7] = {word(0), word(0), StackWord{{0, 1, 0, 0}}, word(0), word(0), word(0), word(0)};
    EXPECT_EQ(__morvex_builtin_call(&f.ctx, too_long, MORVEX_BERLIN, MORVEX_CALL), MORVEX_OPERAND_TOO_LARGE);
}

// Each row is priced with a gas operand of 0, so the measured drop is the call cost alone. Berlin
// CALL with value to a cold, empty account is 2600 access + 9000 value + 25000 new account =
// 36600. With value 0 only the 2600 remains. A warm target with a cold delegation costs 100 +
// 2600, and a cold target with a warm delegation costs 2600 + 100. Homestead charges 40 + 25000
// for an empty account even without value, while Spurious Dragon does not. Istanbul CALLCODE adds
// 9000 for value but no new-account charge.
TEST(EvmCall, AccessValueAndNewAccountCosts) {
    struct Case {
        ForkId fork;
        CallKind kind;
        std::uint64_t value;
        bool empty;
        Delegation delegation;
        bool warm;
        std::uint64_t cost;
    };
    for (const Case c : {
             Case{MORVEX_BERLIN, MORVEX_CALL, 1, true, MORVEX_NOT_DELEGATED, false, 36600},
             Case{MORVEX_BERLIN, MORVEX_CALL, 0, true, MORVEX_NOT_DELEGATED, false, 2600},
             Case{MORVEX_BERLIN, MORVEX_DELEGATECALL, 0, true, MORVEX_NOT_DELEGATED, false, 2600},
             Case{MORVEX_BERLIN, MORVEX_CALL, 0, false, MORVEX_DELEGATED_COLD, true, 2700},
             Case{MORVEX_BERLIN, MORVEX_CALL, 0, false, MORVEX_DELEGATED_WARM, false, 2700},
             Case{MORVEX_HOMESTEAD, MORVEX_CALL, 0, true, MORVEX_NOT_DELEGATED, false, 40 + 25000},
             Case{MORVEX_SPURIOUS_DRAGON, MORVEX_CALL, 0, true, MORVEX_NOT_DELEGATED, false, 700},
             Case{MORVEX_ISTANBUL, MORVEX_CALLCODE, 1, true, MORVEX_NOT_DELEGATED, false, 700 + 9000},
         }) {
        Frame f;
        Account& target = f.host.accounts[address_bytes(5)];
        target.empty = c.empty;
        target.delegation = c.delegation;
        if (c.warm) f.host.warm.insert(address_bytes(5));
        CallOperands ops(c.value, 5, 0);
        StackWord* words = ops.words;
        // DELEGATECALL and STATICCALL take six operands: word 4, the value, is dropped and the
        // rest keep their order.
        StackWord no_value[6] = {words[0], words[1], words[2], words[3], words[5], words[6]};
        const bool has_value = c.kind == MORVEX_CALL || c.kind == MORVEX_CALLCODE;
        ASSERT_EQ(__morvex_builtin_call(&f.ctx, has_value ? words : no_value, c.fork, c.kind), MORVEX_CONTINUE);
        EXPECT_EQ(1'000'000 - f.gas.remaining, c.cost) << int(c.fork) << " kind " << int(c.kind);
    }
}

// Gas is set so that exactly 64,000 is left after the 100 warm access (and the 9000 value charge
// when value is 1). The callee gets 64,000 - 64,000/64 = 63,000, and 1,000 stays with the caller.
// With value the record shows 65,300: 2,300 more for the callee, while the caller still keeps
// 1,000, so the extra is not taken from the caller.
TEST(EvmCall, CalleeGasKeepsOneSixtyFourth) {
    for (const std::uint64_t value : {0, 1}) {
        Frame f;
        f.host.warm.insert(address_bytes(5));
        f.gas.remaining = 64'000 + 100 + (value ? 9000 : 0);
        CallOperands ops(value, 5);
        ASSERT_EQ(__morvex_builtin_call(&f.ctx, ops.words, MORVEX_BERLIN, MORVEX_CALL), MORVEX_CONTINUE);
        EXPECT_EQ(f.gas.remaining, 1000u);
        EXPECT_EQ(f.action.as.call.gas_limit, value ? 65'300u : 63'000u);
    }
    Frame f;  // before Tangerine Whistle the gas operand is charged whole
    f.gas.remaining = 1000;
    // The call costs 40 here, leaving 960. The requested 5000 is more than that, so the call fails
    // with no action recorded.
    CallOperands ops(0, 5, 5000);
    EXPECT_EQ(__morvex_builtin_call(&f.ctx, ops.words, MORVEX_HOMESTEAD, MORVEX_CALL), MORVEX_GAS_EXHAUSTED);
    EXPECT_EQ(f.gas.remaining, 960u);  // the call cost stays charged
    EXPECT_EQ(f.action.tag, MORVEX_ACTION_NONE);
}

// For DELEGATECALL the code comes from address 5, but target and caller carry over from the
// running frame. Its call value of 77 is recorded as apparent, not transferred. The return range
// is offset 8 plus length 4, giving 8..12.
TEST(EvmCall, RecordsWhoCallsWhom) {
    Frame f;
    f.contract.call_value = word(77);
    // Memory is grown to 32 bytes first so that the 2 input bytes at offset 0 exist and are copied
    // without a further expansion.
    ASSERT_EQ(__morvex_builtin_resize_memory(&f.ctx, 32), MORVEX_CONTINUE);
    f.memory.bytes.data[1] = 0x5a;
    // DELEGATECALL: output 4 at 8, input 2 at 0, address 5, gas 1000.
    StackWord ops[6] = {word(4), word(8), word(2), word(0), word_of_address(address_bytes(5)), word(1000)};
    ASSERT_EQ(__morvex_builtin_call(&f.ctx, ops, MORVEX_LONDON, MORVEX_DELEGATECALL), MORVEX_CONTINUE);
    const CallRecord& r = f.action.as.call;
    EXPECT_EQ(r.input.length, 2u);
    EXPECT_EQ(r.input.data[1], 0x5a);
    EXPECT_EQ(r.return_start, 8u);
    EXPECT_EQ(r.return_end, 12u);
    EXPECT_EQ(r.gas_limit, 1000u);
    EXPECT_EQ(r.code_address[19], 5);
    EXPECT_EQ(r.target_address[19], 0xaa);  // the executing account
    EXPECT_EQ(r.caller[19], 0xcc);          // the executing contract's caller
    EXPECT_EQ(r.value_kind, MORVEX_VALUE_APPARENT);
    EXPECT_EQ(r.value.limbs[0], 77u);
    EXPECT_EQ(r.kind, MORVEX_DELEGATECALL);
    EXPECT_FALSE(r.is_static);
    EXPECT_FALSE(r.is_eof);

    // STATICCALL to 6 sets is_static, and the running account 0xaa becomes the caller. Its value
    // kind is transfer even though no value operand exists.
    StackWord staticcall[6] = {word(0), word(0), word(0), word(0), word_of_address(address_bytes(6)), word(1)};
    ASSERT_EQ(__morvex_builtin_call(&f.ctx, staticcall, MORVEX_LONDON, MORVEX_STATICCALL), MORVEX_CONTINUE);
    EXPECT_TRUE(f.action.as.call.is_static);
    EXPECT_EQ(f.action.as.call.target_address[19], 6);
    EXPECT_EQ(f.action.as.call.caller[19], 0xaa);
    EXPECT_EQ(f.action.as.call.value_kind, MORVEX_VALUE_TRANSFER);
}

TEST(EvmCall, HostFailureLeavesNoAction) {
    Frame f;
    f.host.absent = true;
    // A 3-byte input is copied before the host lookup fails. The call then returns HOST_FAILURE
    // and must leave no action behind.
    StackWord ops[7] = {word(0), word(0), word(3), word(0), word(0), word(0), word(0)};
    EXPECT_EQ(__morvex_builtin_call(&f.ctx, ops, MORVEX_LONDON, MORVEX_CALL), MORVEX_HOST_FAILURE);
    EXPECT_EQ(f.action.tag, MORVEX_ACTION_NONE);  // the copied input is released (LeakSanitizer)
}

TEST(EvmCreate, InitCodeLimitAndCosts) {
    struct Case {
        CreateKind kind;
        ForkId fork;
        std::uint64_t length;
        BuiltinStatus status;
        std::uint64_t cost;
    };
    // 49,153 bytes is one over the Shanghai limit and is refused before any charge. At the limit
    // the cost is 32000 + 2 per word × 1536 words = 35072. CREATE2 of 33 bytes (2 words) adds 6
    // per word for hashing, giving 32012 in London. Shanghai adds another 2 per word, giving
    // 32016.
    for (const Case c : {Case{MORVEX_CREATE, MORVEX_SHANGHAI, 49153, MORVEX_INIT_CODE_TOO_LARGE, 0},
                         Case{MORVEX_CREATE, MORVEX_SHANGHAI, 49152, MORVEX_CONTINUE, 3072 + 32000},
                         Case{MORVEX_CREATE2, MORVEX_LONDON, 33, MORVEX_CONTINUE, 32012},
                         Case{MORVEX_CREATE2, MORVEX_SHANGHAI, 33, MORVEX_CONTINUE, 32016}}) {
        Frame f;
        f.gas.remaining = 10'000'000;
        // Memory is grown to the largest length up front, so the measured drop holds no expansion
        // cost. Subtracting the callee's gas limit then leaves the creation cost alone.
        ASSERT_EQ(__morvex_builtin_resize_memory(&f.ctx, 49152), MORVEX_CONTINUE);
        const std::uint64_t before = f.gas.remaining;
        StackWord create[3] = {word(c.length), word(0), word(0)};
        StackWord create2[4] = {word(1), word(c.length), word(0), word(0)};
        StackWord* ops = c.kind == MORVEX_CREATE ? create : create2;
        ASSERT_EQ(__morvex_builtin_create(&f.ctx, ops, c.fork, c.kind), c.status) << c.length;
        if (c.status != MORVEX_CONTINUE) continue;
        const std::uint64_t callee = f.action.as.create.gas_limit;
        EXPECT_EQ(before - f.gas.remaining - callee, c.cost) << c.length << " kind " << int(c.kind);
    }
}

TEST(EvmCreate, RecordAndGasLeft) {
    Frame f;
    f.gas.remaining = 32000 + 6400;
    // CREATE2 operands are salt 9, length 0, offset `huge` and value 3. A zero length lets the
    // huge offset pass unread.
    StackWord ops[4] = {word(9), word(0), huge, word(3)};  // CREATE2 with empty init code
    ASSERT_EQ(__morvex_builtin_create(&f.ctx, ops, MORVEX_LONDON, MORVEX_CREATE2), MORVEX_CONTINUE);
    const CreateRecord& r = f.action.as.create;
    // 38,400 - 32,000 leaves 6,400. The callee gets 6,400 - 6,400/64 = 6,300, and 100 stays with
    // the caller.
    EXPECT_EQ(r.gas_limit, 6300u);
    EXPECT_EQ(f.gas.remaining, 100u);
    EXPECT_EQ(r.scheme, MORVEX_CREATE2);
    EXPECT_EQ(r.salt.limbs[0], 9u);
    EXPECT_EQ(r.value.limbs[0], 3u);
    EXPECT_EQ(r.caller[19], 0xaa);
    f.ctx.is_static = 1;
    // The same operands as a CREATE in a static frame are refused with
    // STATE_CHANGE_IN_STATIC_CALL.
    EXPECT_EQ(__morvex_builtin_create(&f.ctx, ops, MORVEX_LONDON, MORVEX_CREATE), MORVEX_STATE_CHANGE_IN_STATIC_CALL);
}

TEST(EvmExtCall, TargetWordAboveTheAddress) {
    Frame f;
    // Bit 32 of limb 2 lies just above the 160-bit address (limbs 0, 1 and the low 32 bits of limb
    // 2). The target is refused before any gas is charged.
    StackWord ops[4] = {word(0), word(0), word(0), StackWord{{0, 0, std::uint64_t{1} << 32, 0}}};
    EXPECT_EQ(__morvex_builtin_ext_call(&f.ctx, ops, MORVEX_EXT_CALL, MORVEX_PRAGUE), MORVEX_INVALID_EXT_CALL_TARGET);
    EXPECT_EQ(f.gas.remaining, 1'000'000u);
}

TEST(EvmExtCall, LightFailureAndCalleeGas) {
    Frame f;
    f.host.warm.insert(address_bytes(5));
    const std::uint8_t old_return[3] = {1, 2, 3};
    f.ctx.return_data = old_return;
    f.ctx.return_data_length = 3;
    // After the 100 warm access, 7,200 is left for the callee side. That is too little, so the
    // call fails lightly: 1 is written to ops[1], return data is cleared, no action is recorded,
    // and only the access cost is charged.
    f.gas.remaining = 7200 + 100;
    StackWord ops[4] = {word(0), word(0), word(0), word_of_address(address_bytes(5))};
    ASSERT_EQ(__morvex_builtin_ext_call(&f.ctx, ops, MORVEX_EXT_CALL, MORVEX_PRAGUE), MORVEX_CONTINUE);
    EXPECT_EQ(ops[1].limbs[0], 1u);
    EXPECT_EQ(f.ctx.return_data_length, 0u);
    EXPECT_EQ(f.action.tag, MORVEX_ACTION_NONE);
    EXPECT_EQ(f.gas.remaining, 7200u);  // the call cost stays, the callee gas is not charged

    // With 640,000 left after the access, the callee gets 640,000 - 10,000 = 630,000.
    // EXTDELEGATECALL keeps the running account as target and records an empty return range.
    f.gas.remaining = 640'000 + 100;
    StackWord delegated[3] = {word(0), word(0), word_of_address(address_bytes(5))};
    ASSERT_EQ(__morvex_builtin_ext_call(&f.ctx, delegated, MORVEX_EXT_DELEGATECALL, MORVEX_PRAGUE), MORVEX_CONTINUE);
    const CallRecord& r = f.action.as.call;
    EXPECT_EQ(r.gas_limit, 630'000u);
    EXPECT_EQ(f.gas.remaining, 10'000u);
    EXPECT_EQ(r.kind, MORVEX_EXTDELEGATECALL);
    EXPECT_EQ(r.target_address[19], 0xaa);
    EXPECT_TRUE(r.is_eof);
    EXPECT_EQ(r.return_start, 0u);
    EXPECT_EQ(r.return_end, 0u);

    f.ctx.is_static = 1;
    // EXTCALL carries its value in word 0. A nonzero value in a static frame is refused.
    StackWord value[4] = {word(1), word(0), word(0), word_of_address(address_bytes(5))};
    EXPECT_EQ(__morvex_builtin_ext_call(&f.ctx, value, MORVEX_EXT_CALL, MORVEX_PRAGUE), MORVEX_VALUE_IN_STATIC_CALL);
}

TEST(EvmCallDeathTest, PanicAndUnknownKinds) {
    Frame f;
    StackWord ops[7] = {};
    const std::uint8_t text[] = {'b', 'o', 'o', 'm', '!'};
    // The length 4 keeps the '!' out. panic writes exactly "boom" and a newline to stderr before
    // the process dies.
    EXPECT_DEATH(__morvex_builtin_panic(text, 4), "^boom\n$");
    EXPECT_DEATH(__morvex_builtin_call(&f.ctx, ops, MORVEX_LONDON, 9), "invalid call kind 9");
    // ext_call takes the kind before the fork, unlike call and create. Unknown kinds abort with
    // the kind number in the message.
    EXPECT_DEATH(__morvex_builtin_ext_call(&f.ctx, ops, 3, MORVEX_LONDON), "invalid call kind 3");
    EXPECT_DEATH(__morvex_builtin_create(&f.ctx, ops, MORVEX_LONDON, 2), "invalid create kind 2");
}

}  // namespace
