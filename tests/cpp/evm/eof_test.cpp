// EOFCREATE, RETURNCONTRACT, the function return stack, the EOF layout and the CREATE2 address.
#include <gtest/gtest.h>

#include "evm/test_host.hpp"
#include "ombrelix/evm/builtin_frame.hpp"
#include "ombrelix/evm/create2_address.hpp"
#include "ombrelix/evm/eof_layout.hpp"
#include "ombrelix/util/eip55.hpp"

using namespace ombrelix;
using namespace ombrelix::evm;
using namespace ombrelix::evm::testing;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the low 16 bits of `v`, big-endian.
void put16(Bytes& out, std::size_t v) {
    out.push_back(std::uint8_t(v >> 8));
    out.push_back(std::uint8_t(v));
}

// A container with one 4-byte types section, code sections of the given sizes, the given subcontainers and
// `data`, declaring `declared_data` bytes of data.
Bytes eof_container(const std::vector<std::size_t>& code_sizes, const std::vector<Bytes>& containers, const Bytes& data,
                    std::size_t declared_data) {
    // Magic 0xef00, version 1, kind 1 types of size 4, then kind 2 with the code section count.
    // The fixed header is 13 bytes, plus 2 per code size, plus 3 + 2 per subcontainer when there
    // are any. A single 1-byte code section therefore gives 15.
    Bytes out = {0xef, 0x00, 0x01, 0x01, 0x00, 0x04, 0x02};
    put16(out, code_sizes.size());
    for (auto s : code_sizes) put16(out, s);
    if (!containers.empty()) {
        out.push_back(0x03);
        put16(out, containers.size());
        for (const auto& c : containers) put16(out, c.size());
    }
    // Data kind 0xff with its declared size, then the 0x00 terminator. The body may carry fewer
    // data bytes than declared.
    out.push_back(0xff);
    put16(out, declared_data);
    out.push_back(0x00);
    out.insert(out.end(), 4, 0);  // types
    for (auto s : code_sizes) out.insert(out.end(), s, 0xfe);
    for (const auto& c : containers) out.insert(out.end(), c.begin(), c.end());
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

TEST(EvmEofLayout, ReadsTheHeader) {
    const Bytes inner = eof_container({1}, {}, {}, 0);
    // The outer header is 13 + 2×2 for two code sizes + 3 + 2×2 for two subcontainers = 24 bytes.
    // It carries 2 of its 5 declared data bytes, so the data is not filled.
    const Bytes outer = eof_container({3, 2}, {inner, inner}, {7, 7}, 5);
    auto layout = read_eof_layout(outer);
    ASSERT_TRUE(layout.ok()) << text(layout.error());
    const EofHeader& h = layout.value().header;
    EXPECT_EQ(h.header_size, 13u + 2 * 2 + 3 + 2 * 2);
    EXPECT_EQ(h.types_size, 4u);
    EXPECT_EQ(h.code_size_sum, 5u);
    EXPECT_EQ(h.container_size_sum, 2 * inner.size());
    EXPECT_EQ(h.data_size, 5u);
    EXPECT_FALSE(layout.value().data_filled(outer));
    const auto second = layout.value().container_section(outer, 1);
    EXPECT_EQ(Bytes(second.begin(), second.end()), inner);
    EXPECT_EQ(read_eof_layout(inner).value().header.header_size, 15u);
}

TEST(EvmEofLayout, RefusesBrokenContainers) {
    const Bytes good = eof_container({1}, {}, {}, 0);
    struct Case {
        Bytes bytes;
        EofLayoutError error;
    };
    // Byte 1 breaks the magic, byte 2 the version, and byte 11 is the data kind 0xff turned into
    // 0x04. An extra byte makes the body too long, a removed byte too short, and a lone 0xef is
    // too short for any header.
    Bytes bad_magic = good, bad_version = good, no_data = good, trailing = good, short_body = good;
    bad_magic[1] = 0x01;
    bad_version[2] = 0x02;
    no_data[11] = 0x04;
    trailing.push_back(0);
    short_body.pop_back();
    for (const auto& c :
         {Case{bad_magic, EofLayoutError::InvalidMagic}, Case{bad_version, EofLayoutError::InvalidVersion},
          Case{no_data, EofLayoutError::MissingData}, Case{trailing, EofLayoutError::BodyTooLong},
          Case{short_body, EofLayoutError::BodyTooShort}, Case{Bytes{0xef}, EofLayoutError::TooShort}}) {
        auto layout = read_eof_layout(c.bytes);
        ASSERT_FALSE(layout.ok());
        EXPECT_EQ(layout.error(), c.error) << text(c.error);
    }
}

TEST(EvmCreate2Address, Eip1014Vectors) {
    // Zero deployer and zero salt, with init code of one zero byte and with empty init code.
    // eip55_text prints the resulting addresses in mixed-case checksummed hex.
    const std::array<std::uint8_t, 32> zero_salt{};
    const Address zero{};
    const std::uint8_t one_zero_byte[] = {0};
    EXPECT_EQ(util::eip55_text(core::EthAddr{create2_address(zero, zero_salt, one_zero_byte)}),
              "0x4D1A2e2bB4F88F0250f26Ffff098B0b30B26BF38");
    EXPECT_EQ(util::eip55_text(core::EthAddr{create2_address(zero, zero_salt, {})}),
              "0xE33C0C7F7df4809055C3ebA6c09CFe4BaF1BD9e0");
}

TEST(EvmFunctionStack, PushPopAndLimit) {
    Frame f;
    // A push saves the return point 7 and enters section 2. The pop returns 7 and restores the
    // caller's section 0.
    ASSERT_EQ(__morvex_builtin_func_stack_push(&f.ctx, 7, 2), MORVEX_CONTINUE);
    EXPECT_EQ(f.function_stack.current_section, 2u);
    EXPECT_EQ(__morvex_builtin_func_stack_pop(&f.ctx), 7u);
    EXPECT_EQ(f.function_stack.current_section, 0u);

    // 1,023 pushes plus the one below fill the 1,024 entries. The next push overflows, leaving
    // both length and section as they were.
    for (std::uint64_t i = 0; i < 1023; ++i) ASSERT_EQ(__morvex_builtin_func_stack_push(&f.ctx, i, 1), MORVEX_CONTINUE);
    f.function_stack.current_section = 5;
    ASSERT_EQ(__morvex_builtin_func_stack_push(&f.ctx, 1023, 6), MORVEX_CONTINUE);  // the 1,024th
    EXPECT_EQ(__morvex_builtin_func_stack_push(&f.ctx, 1024, 7), MORVEX_FUNCTION_STACK_OVERFLOW);
    EXPECT_EQ(f.function_stack.length, 1024u);
    EXPECT_EQ(f.function_stack.current_section, 6u);
}

TEST(EvmFunctionStack, GrowMakesRoomForOneMore) {
    EofFunctionStack stack{};
    // Growing an empty stack allocates room. A second grow with room to spare changes nothing, and
    // the test frees `frames` itself with std::free.
    __morvex_builtin_func_stack_grow(&stack);
    EXPECT_GT(stack.capacity, 0u);
    const auto capacity = stack.capacity;
    __morvex_builtin_func_stack_grow(&stack);  // room already: nothing changes
    EXPECT_EQ(stack.capacity, capacity);
    std::free(stack.frames);
}

TEST(EvmFunctionStackDeathTest, PopOfAnEmptyStack) {
    Frame f;
    EXPECT_DEATH(__morvex_builtin_func_stack_pop(&f.ctx), "RETF with empty return stack");
}

// An EOF frame whose container holds `subcontainers`, in EOF init code.
void run_eof(Frame& f, const std::vector<Bytes>& subcontainers) {
    // The frame runs a container with one 1-byte code section holding `subcontainers`. The init
    // flag marks it as EOF init code, where RETURNCONTRACT is allowed.
    f.set_code(eof_container({1}, subcontainers, {}, 0), MORVEX_CODE_EOF);
    f.ctx.in_eof_init = 1;
}

TEST(EvmReturnContract, AuxiliaryDataSizes) {
    // The deploy container declares 10 data bytes but holds 4, so at least 6 auxiliary bytes are
    // needed. Aux 5 is refused with no action. Aux 6 fills it exactly and the size stays 10. Aux 8
    // raises the declared size to 4 + 8 = 12.
    const Bytes deploy = eof_container({1}, {}, {1, 2, 3, 4}, 10);
    struct Case {
        std::uint64_t aux;
        BuiltinStatus status;
        std::uint64_t data_size;
    };
    for (const Case c : {Case{5, MORVEX_AUX_DATA_TOO_SMALL, 0}, Case{6, MORVEX_CONTRACT_RETURNED, 10},
                         Case{8, MORVEX_CONTRACT_RETURNED, 12}}) {
        Frame f;
        run_eof(f, {deploy});
        ASSERT_EQ(__morvex_builtin_resize_memory(&f.ctx, 32), MORVEX_CONTINUE);
        // Memory gets a recognizable pattern so that the appended aux bytes, read from offset 0,
        // can be told apart from the container.
        for (std::uint8_t i = 0; i < 32; ++i) f.memory.bytes.data[i] = 0x80 + i;
        StackWord ops[2] = {word(c.aux), word(0)};
        ASSERT_EQ(__morvex_builtin_return_contract(&f.ctx, ops, 0), c.status) << c.aux;
        if (c.status != MORVEX_CONTRACT_RETURNED) {
            EXPECT_EQ(f.action.tag, MORVEX_ACTION_NONE);
            continue;
        }
        const ReturnRecord& r = f.action.as.return_action;
        EXPECT_EQ(r.status, MORVEX_CONTRACT_RETURNED);
        ASSERT_EQ(r.output.length, deploy.size() + c.aux);
        // The 15-byte header ends with the 2-byte data size and the terminator, so the size sits
        // at bytes 12 and 13.
        const std::size_t size_at = 15 - 3;
        EXPECT_EQ(std::size_t(r.output.data[size_at] << 8 | r.output.data[size_at + 1]), c.data_size);
        EXPECT_EQ(r.output.data[deploy.size()], 0x80);
    }
}

TEST(EvmReturnContract, LimitsAndPreconditions) {
    const Bytes full = eof_container({1}, {}, {1, 2}, 2);
    Frame f;
    run_eof(f, {full});
    // Aux length 0 leaves the offset 9·2^192 unread, and the container's 2 declared data bytes are
    // already present.
    StackWord none[2] = {word(0), StackWord{{0, 0, 0, 9}}};
    ASSERT_EQ(__morvex_builtin_return_contract(&f.ctx, none, 0), MORVEX_CONTRACT_RETURNED);
    const ReturnRecord& r = f.action.as.return_action;
    EXPECT_EQ(Bytes(r.output.data, r.output.data + r.output.length), full);  // the same bytes

    // The data size field is 16 bits. 2 held bytes + 0xfffd aux = 0xffff fits, while 0xfffe makes
    // 0x10000 and overflows. The memory grown beforehand keeps the aux read from expanding it.
    ASSERT_EQ(__morvex_builtin_resize_memory(&f.ctx, 0x10000), MORVEX_CONTINUE);
    StackWord fits[2] = {word(0xffff - 2), word(0)};
    EXPECT_EQ(__morvex_builtin_return_contract(&f.ctx, fits, 0), MORVEX_CONTRACT_RETURNED);
    StackWord overflow[2] = {word(0xffff - 1), word(0)};
    EXPECT_EQ(__morvex_builtin_return_contract(&f.ctx, overflow, 0), MORVEX_AUX_DATA_OVERFLOW);

    f.ctx.in_eof_init = 0;
    // Both operands are 2^64 and would be too large. Outside init code the call is refused first,
    // so the init check precedes reading them.
    StackWord unread[2] = {StackWord{{0, 1, 0, 0}}, StackWord{{0, 1, 0, 0}}};
    EXPECT_EQ(__morvex_builtin_return_contract(&f.ctx, unread, 0), MORVEX_RETURN_CONTRACT_OUTSIDE_INIT);
}

TEST(EvmEofCreate, ChargesHashingAndLeavesTheRecord) {
    // A 1-byte-code container is 15 + 4 + 1 = 20 bytes, so the body is 80 bytes. A code section of
    // 81 then makes the container exactly 100 bytes, and code_size_sum = 100 - 15 - 4 = 81.
    const Bytes init = [] {
        Bytes c = eof_container({1}, {}, {}, 0);
        Bytes body(100 - c.size(), 0);
        return eof_container({1 + body.size()}, {}, {}, 0);
    }();
    ASSERT_EQ(init.size(), 100u);
    Frame f;
    run_eof(f, {init});
    // 32,000 base + 6 per word × 4 words of the 100-byte container = 32,024, leaving 64,000. The
    // callee gets 63,000 and 1,000 stays.
    f.gas.remaining = 32024 + 64000;
    // Input size 0 lets the 2^192 input offset pass unread; the salt is 0 and the value 5.
    StackWord ops[4] = {word(0), StackWord{{0, 0, 0, 1}}, word(0), word(5)};
    ASSERT_EQ(__morvex_builtin_eof_create(&f.ctx, ops, 0), MORVEX_CONTINUE);
    const EofCreateRecord& r = f.action.as.eof_create;
    EXPECT_EQ(f.action.tag, MORVEX_ACTION_EOF_CREATE);
    EXPECT_EQ(r.gas_limit, 63000u);
    EXPECT_EQ(f.gas.remaining, 1000u);
    EXPECT_EQ(r.value.limbs[0], 5u);
    EXPECT_EQ(r.init_container.raw.length, 100u);
    EXPECT_EQ(r.init_container.header.code_size_sum, init.size() - 15 - 4);
    EXPECT_EQ(r.input.length, 0u);
    const std::array<std::uint8_t, 32> salt{};
    // The address is derived from the running contract, the zero salt and the init container's
    // bytes.
    const Address expected = create2_address(to_address(f.contract.address), salt, init);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), r.created_address));
}

TEST(EvmEofCreate, FailuresComeInOrder) {
    const Bytes init = eof_container({1}, {}, {}, 0);
    Frame f;
    run_eof(f, {init});
    // Input size 2^64 cannot be read. The static check comes first, then the 32,000 charge fails
    // at 31,999 before the out-of-range container index 7 is looked at. Only with enough gas is
    // the size refused, still leaving no action.
    StackWord ops[4] = {StackWord{{0, 1, 0, 0}}, word(0), word(0), word(0)};
    f.ctx.is_static = 1;
    EXPECT_EQ(__morvex_builtin_eof_create(&f.ctx, ops, 0), MORVEX_STATE_CHANGE_IN_STATIC_CALL);
    f.ctx.is_static = 0;
    f.gas.remaining = 31999;
    EXPECT_EQ(__morvex_builtin_eof_create(&f.ctx, ops, 7), MORVEX_GAS_EXHAUSTED);  // before the container
    f.gas.remaining = 100'000;
    EXPECT_EQ(__morvex_builtin_eof_create(&f.ctx, ops, 0), MORVEX_OPERAND_TOO_LARGE);
    EXPECT_EQ(f.action.tag, MORVEX_ACTION_NONE);
}

TEST(EvmEofDeathTest, BrokenPreconditions) {
    Frame f;
    StackWord ops[4] = {};
    // Legacy code fails EOFCREATE's check that the code is EOF. Index 1 is past the only
    // subcontainer.
    f.set_code({0x60, 0x00});
    EXPECT_DEATH(__morvex_builtin_eof_create(&f.ctx, ops, 0), "EOF is set");
    run_eof(f, {eof_container({1}, {}, {}, 0)});
    EXPECT_DEATH(__morvex_builtin_eof_create(&f.ctx, ops, 1), "EOF is checked");
    Bytes not_eof(12, 0);
    // Twelve zero bytes have no magic, which kills EOFCREATE and RETURNCONTRACT alike.
    run_eof(f, {not_eof});
    EXPECT_DEATH(__morvex_builtin_eof_create(&f.ctx, ops, 0), "Subcontainer is verified: invalid magic");
    EXPECT_DEATH(__morvex_builtin_return_contract(&f.ctx, ops, 0), "valid EOF header: invalid magic");
    // The subcontainer holds 1 of its 3 declared data bytes, so EOFCREATE's data-filled assertion
    // fails.
    run_eof(f, {eof_container({1}, {}, {1}, 3)});
    EXPECT_DEATH(__morvex_builtin_eof_create(&f.ctx, ops, 0), "assertion failed: eof.body.is_data_filled");
}

}  // namespace
