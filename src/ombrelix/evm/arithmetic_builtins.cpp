// ADDMOD, MULMOD, EXP and KECCAK256.
#include "ombrelix/evm/builtin_frame.hpp"
#include "ombrelix/evm/keccak_memo.hpp"

using namespace ombrelix;
using namespace ombrelix::evm;

namespace {

// The digest of the empty input, given without touching memory, gas or the memo.
constexpr std::array<std::uint8_t, 32> empty_input_digest = {
    0xc5, 0xd2, 0x46, 0x01, 0x86, 0xf7, 0x23, 0x3c, 0x92, 0x7e, 0x7d, 0xb2, 0xdc, 0xc7, 0x03, 0xc0,
    0xe5, 0x00, 0xb6, 0x53, 0xca, 0x82, 0x27, 0x3b, 0x7b, 0xfa, 0xd8, 0x04, 0x5d, 0x85, 0xa4, 0x70};

// Operands N, b, a: the exact value of `combine(a, b)` (up to 512 bits) reduced modulo N.
template <class Combine>
void reduce_into_word0(StackWord* operands, Combine combine) {
    // operands[0] holds N and receives the result. For N = 0 the result is 0 and no division is
    // attempted.
    const num::U256 n = to_u256(operands[0]);
    if (n.is_zero()) {
        store(operands[0], std::uint64_t{0});
        return;
    }
    // Working in 512 bits keeps a + b and a * b from wrapping before the reduction. For example,
    // with ADDMOD, a = b = 2^255 and N = 3, the exact sum is 2^256, which leaves 1; a wrapped
    // 256-bit sum would be 0 and give 0.
    const num::Uint<512> exact = combine(to_u256(operands[2]), to_u256(operands[1]));
    store(operands[0], num::divmod(exact, n).second);
}

}  // namespace

extern "C" {

void __morvex_builtin_addmod(StackWord* operands) noexcept {
    reduce_into_word0(operands,
                      [](const num::U256& a, const num::U256& b) { return num::Uint<512>(a) + num::Uint<512>(b); });
}

void __morvex_builtin_mulmod(StackWord* operands) noexcept {
    reduce_into_word0(operands, [](const num::U256& a, const num::U256& b) { return num::widening_mul(a, b); });
}

BuiltinStatus __morvex_builtin_exp(BuiltinContext* ctx, StackWord* operands, ForkId fork) noexcept {
    // operands[0] holds the exponent and operands[1] the base, and the result overwrites
    // operands[0].
    const num::U256 exponent = to_u256(operands[0]);
    // The exponent's size is counted in bytes, rounded up. For example, exponent 256 has a bit
    // width of 9, which makes 2 bytes: 100 gas from Spurious Dragon on and 20 before it. An
    // exponent of 0 costs nothing.
    const std::uint64_t exponent_bytes = (exponent.bit_width() + 7) / 8;
    const std::uint64_t per_byte = fork >= MORVEX_SPURIOUS_DRAGON ? 50 : 10;
    // Gas is charged before any multiplication, so running out of gas skips the computation
    // entirely.
    if (!charge(*ctx->gas, per_byte * exponent_bytes)) return MORVEX_GAS_EXHAUSTED;
    num::U256 base = to_u256(operands[1]);
    num::U256 result = num::U256(1);
    // Square and multiply runs from the lowest bit. For example, exponent 5 (binary 101) gives
    // result b at bit 0, leaves result unchanged at bit 1, and gives b^5 at bit 2. An exponent of
    // 0 skips the loop and yields 1.
    for (unsigned bit = 0, n = exponent.bit_width(); bit < n; ++bit) {
        if (exponent.bit(bit)) result = result * base;
        base = base * base;
    }
    store(operands[0], result);
    return MORVEX_CONTINUE;
}

BuiltinStatus __morvex_builtin_keccak256(BuiltinContext* ctx, StackWord* operands) noexcept {
    const auto length = as_size(operands[0]);
    if (!length) return MORVEX_OPERAND_TOO_LARGE;
    // Zero length returns before gas is charged, before the offset is read and before memory
    // grows, so even an offset too large for as_size is not an error here.
    if (*length == 0) {
        operands[0] = word_from_be(empty_input_digest);
        return MORVEX_CONTINUE;
    }
    // The per-word charge comes before the offset check and before memory expansion.
    if (!charge(*ctx->gas, 6 * words(*length))) return MORVEX_GAS_EXHAUSTED;
    const auto offset = as_size(operands[1]);
    if (!offset) return MORVEX_OPERAND_TOO_LARGE;
    // Any status from memory expansion other than continue, such as running out of gas, is
    // returned as it is.
    if (auto s = expand_memory(*ctx, *offset, *length); s != MORVEX_CONTINUE) return s;
    const auto digest = keccak_memo().digest({memory_at(*ctx->memory, *offset), *length});
    operands[0] = word_from_be(digest);
    return MORVEX_CONTINUE;
}

}  // extern "C"
