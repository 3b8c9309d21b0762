// Copies into EVM memory (CALLDATACOPY, CODECOPY, EXTCODECOPY, RETURNDATACOPY, MCOPY), MSIZE, and memory
// growth requested by compiled code.
#include <cstdlib>
#include <cstring>

#include "ombrelix/evm/builtin_frame.hpp"
#include "ombrelix/evm/gas_schedule.hpp"

using namespace ombrelix;
using namespace ombrelix::evm;

namespace {

// Operands length, data offset, memory offset: copy from `source` with zero fill.
BuiltinStatus copy_from(BuiltinContext& ctx, StackWord* operands, std::span<const std::uint8_t> source) {
    const auto length = as_size(operands[0]);
    if (!length) return MORVEX_OPERAND_TOO_LARGE;
    // A zero-length copy returns before any charge, and its memory offset is never read.
    if (*length == 0) return MORVEX_CONTINUE;
    if (!charge(*ctx.gas, copy_cost(words(*length)))) return MORVEX_GAS_EXHAUSTED;
    const auto memory_offset = as_size(operands[2]);
    if (!memory_offset) return MORVEX_OPERAND_TOO_LARGE;
    if (auto s = expand_memory(ctx, *memory_offset, *length); s != MORVEX_CONTINUE) return s;
    // The data offset is never rejected: saturated gives a 64-bit value instead of failing, and
    // copy_with_zero_fill fills the part past the source with zeros.
    copy_with_zero_fill(ctx, *memory_offset, *length, source, saturated(operands[1]));
    return MORVEX_CONTINUE;
}

// EXTCODECOPY once the host gave the code: operands length, code offset, memory offset, address.
BuiltinStatus copy_external_code(BuiltinContext& ctx, StackWord* operands, std::span<const std::uint8_t> code,
                                 ForkId fork, bool is_cold) {
    const auto length = as_size(operands[0]);
    if (!length) return MORVEX_OPERAND_TOO_LARGE;
    // Unlike copy_from, the account access is charged together with the copy, so a zero-length
    // EXTCODECOPY still pays it.
    if (!charge(*ctx.gas, extcode_access_cost(fork, is_cold) + copy_cost(words(*length)))) {
        return MORVEX_GAS_EXHAUSTED;
    }
    if (*length == 0) return MORVEX_CONTINUE;
    const auto memory_offset = as_size(operands[2]);
    if (!memory_offset) return MORVEX_OPERAND_TOO_LARGE;
    // The offset is clamped to the code length, so an offset past the end copies only zeros.
    const std::uint64_t code_offset = std::min<std::uint64_t>(saturated(operands[1]), code.size());
    if (auto s = expand_memory(ctx, *memory_offset, *length); s != MORVEX_CONTINUE) return s;
    copy_with_zero_fill(ctx, *memory_offset, *length, code, code_offset);
    return MORVEX_CONTINUE;
}

}  // namespace

extern "C" {

BuiltinStatus __morvex_builtin_calldatacopy(BuiltinContext* ctx, StackWord* operands) noexcept {
    return copy_from(*ctx, operands, {ctx->contract->input, ctx->contract->input_length});
}

BuiltinStatus __morvex_builtin_codecopy(BuiltinContext* ctx, StackWord* operands) noexcept {
    return copy_from(*ctx, operands, executing_code(*ctx->contract));
}

BuiltinStatus __morvex_builtin_extcodecopy(BuiltinContext* ctx, StackWord* operands, ForkId fork) noexcept {
    MorvexBytes code;
    bool is_cold = false;
    // The address is the fourth operand; if the host gives no code, no copy is attempted.
    if (!host_code(*ctx, address_of(operands[3]), code, is_cold)) return MORVEX_HOST_FAILURE;
    // The status is kept so the host's code buffer is freed on every path out of the copy.
    const BuiltinStatus status = copy_external_code(*ctx, operands, {code.data, code.length}, fork, is_cold);
    std::free(code.data);
    return status;
}

BuiltinStatus __morvex_builtin_returndatacopy(BuiltinContext* ctx, StackWord* operands) noexcept {
    const auto length = as_size(operands[0]);
    if (!length) return MORVEX_OPERAND_TOO_LARGE;
    if (!charge(*ctx->gas, copy_cost(words(*length)))) return MORVEX_GAS_EXHAUSTED;
    const std::uint64_t data_offset = saturated(operands[1]);
    // This check runs even when length is 0. With 32 bytes of return data, offset 32 and length 0
    // passes, offset 33 fails, and offset 30 with length 4 reaches 34, past the end. The first
    // clause keeps the sum from wrapping.
    if (data_offset > max_u64 - *length || data_offset + *length > ctx->return_data_length) {
        return MORVEX_RETURN_DATA_OUT_OF_BOUNDS;
    }
    if (*length == 0) return MORVEX_CONTINUE;
    const auto memory_offset = as_size(operands[2]);
    if (!memory_offset) return MORVEX_OPERAND_TOO_LARGE;
    if (auto s = expand_memory(*ctx, *memory_offset, *length); s != MORVEX_CONTINUE) return s;
    // No zero fill is needed here, because the check above keeps the whole range inside the return
    // data.
    std::memcpy(memory_at(*ctx->memory, *memory_offset), ctx->return_data + data_offset, *length);
    return MORVEX_CONTINUE;
}

BuiltinStatus __morvex_builtin_mcopy(BuiltinContext* ctx, StackWord* operands) noexcept {
    const auto length = as_size(operands[0]);
    if (!length) return MORVEX_OPERAND_TOO_LARGE;
    if (!charge(*ctx->gas, copy_cost(words(*length)))) return MORVEX_GAS_EXHAUSTED;
    if (*length == 0) return MORVEX_CONTINUE;
    const auto destination = as_size(operands[2]);
    const auto source = as_size(operands[1]);
    if (!destination || !source) return MORVEX_OPERAND_TOO_LARGE;
    // Both ranges have the same length, so expanding to the larger offset covers source and
    // destination; memmove lets them overlap.
    if (auto s = expand_memory(*ctx, std::max(*destination, *source), *length); s != MORVEX_CONTINUE) return s;
    std::memmove(memory_at(*ctx->memory, *destination), memory_at(*ctx->memory, *source), *length);
    return MORVEX_CONTINUE;
}

std::uint64_t __morvex_builtin_msize(BuiltinContext* ctx) noexcept { return memory_size(*ctx->memory); }

BuiltinStatus __morvex_builtin_resize_memory(BuiltinContext* ctx, std::uint64_t new_size) noexcept {
    // new_size is in bytes and is turned into words before memory grows.
    return grow_memory_to_words(*ctx, words(new_size));
}

}  // extern "C"
