// EOF code: EOFCREATE and RETURNCONTRACT (EIP-7620) and the CALLF / RETF return stack (EIP-4750).
#include <cstdlib>
#include <cstring>
#include <string>

#include "ombrelix/evm/builtin_frame.hpp"
#include "ombrelix/evm/create2_address.hpp"
#include "ombrelix/evm/eof_layout.hpp"

using namespace ombrelix;
using namespace ombrelix::evm;

namespace {

constexpr std::uint64_t eof_create_base_cost = 32000;
// The CALLF return stack holds at most this many frames.
constexpr std::uint64_t function_stack_limit = 1024;
// The data size is a 16-bit header field.
constexpr std::uint64_t max_data_size = 0xffff;

// Container section `index` of the executing container; the compiled code only runs validated EOF, so a
// missing container or section is the caller's defect.
std::span<const std::uint8_t> container_section(const BuiltinContext& ctx, std::uint64_t index) {
    const ExecutingContract& contract = *ctx.contract;
    if (contract.code_kind != MORVEX_CODE_EOF) die("EOF is set");
    const std::span<const std::uint8_t> container{contract.code, contract.code_length};
    // The executing container is parsed again on every call.
    auto layout = read_eof_layout(container);
    if (!layout || index >= layout.value().container_sizes.size()) die("EOF is checked");
    return layout.value().container_section(container, index);
}

void grow_frames(EofFunctionStack& stack) {
    // Capacity goes 4, 8, 16 and so on; a failed reallocation ends the process.
    const std::uint64_t capacity = stack.capacity == 0 ? 4 : 2 * stack.capacity;
    auto* frames = static_cast<EofReturnFrame*>(std::realloc(stack.frames, capacity * sizeof(EofReturnFrame)));
    if (frames == nullptr) die("memory allocation failed");
    stack.frames = frames;
    stack.capacity = capacity;
}

// EOFCREATE once the input is read; the caller releases `input` on failure.
BuiltinStatus finish_eof_create(BuiltinContext& ctx, StackWord* operands, std::span<const std::uint8_t> init,
                                MorvexBytes input) {
    // Only a subcontainer that parses and holds all of its declared data may be deployed.
    auto layout = read_eof_layout(init);
    if (!layout) die(std::string("Subcontainer is verified: ") + std::string(text(layout.error())));
    if (!layout.value().data_filled(init)) die("assertion failed: eof.body.is_data_filled");
    // Hashing the init container costs 6 gas per word: 100 bytes make 4 words, which cost 24.
    if (!charge(*ctx.gas, 6 * words(init.size()))) return MORVEX_GAS_EXHAUSTED;

    std::array<std::uint8_t, 32> salt;
    word_to_be(operands[2], salt);
    // Unlike CREATE, the new address is computed here from the executing contract, the salt and
    // the init container.
    const Address created = create2_address(to_address(ctx.contract->address), salt, init);
    GasRecord& gas = *ctx.gas;
    // All but 1/64 goes to the init code: with 6400 remaining, 6300 is passed and 100 is kept.
    const std::uint64_t init_gas = gas.remaining - gas.remaining / 64;
    gas.remaining -= init_gas;

    PendingAction action{};
    action.tag = MORVEX_ACTION_EOF_CREATE;
    EofCreateRecord& record = action.as.eof_create;
    copy_address(record.caller, ctx.contract->address);
    copy_address(record.created_address, created);
    record.value = operands[3];
    record.gas_limit = init_gas;
    // The init container is copied into a fresh buffer, so the record owns it apart from the
    // executing code.
    record.init_container = EofContainer{layout.value().header, copy_bytes(init.data(), init.size())};
    // On success the record owns `input`, and the caller must not free it.
    record.input = input;
    store_action(ctx, action);
    return MORVEX_CONTINUE;
}

}  // namespace

extern "C" {

// Operands: input length, input offset, salt, value.
BuiltinStatus __morvex_builtin_eof_create(BuiltinContext* ctx, StackWord* operands,
                                          std::uint64_t container_index) noexcept {
    if (ctx->is_static) return MORVEX_STATE_CHANGE_IN_STATIC_CALL;
    // The base cost is taken before the input is read, so it stays paid if reading the input
    // fails.
    if (!charge(*ctx->gas, eof_create_base_cost)) return MORVEX_GAS_EXHAUSTED;
    const auto init = container_section(*ctx, container_index);
    MorvexBytes input{};
    if (auto s = read_input(*ctx, operands[0], operands[1], input); s != MORVEX_CONTINUE) return s;
    const BuiltinStatus status = finish_eof_create(*ctx, operands, init, input);
    if (status != MORVEX_CONTINUE) std::free(input.data);
    return status;
}

// Operands: auxiliary data length, offset. The output is the deploy container with the auxiliary data
// appended and its data size rewritten.
BuiltinStatus __morvex_builtin_return_contract(BuiltinContext* ctx, StackWord* operands,
                                               std::uint64_t container_index) noexcept {
    // Allowed only when `in_eof_init` is exactly 1.
    if (ctx->in_eof_init != 1) return MORVEX_RETURN_CONTRACT_OUTSIDE_INIT;
    // The length is checked first; the offset is read only for a non-zero length.
    const auto aux_length = as_size(operands[0]);
    if (!aux_length) return MORVEX_OPERAND_TOO_LARGE;
    const auto deploy = container_section(*ctx, container_index);
    auto layout = read_eof_layout(deploy);
    if (!layout) die(std::string("valid EOF header: ") + std::string(text(layout.error())));
    const EofHeader& h = layout.value().header;
    std::uint64_t aux_offset = 0;
    if (*aux_length > 0) {
        const auto offset = as_size(operands[1]);
        if (!offset) return MORVEX_OPERAND_TOO_LARGE;
        if (auto s = expand_memory(*ctx, *offset, *aux_length); s != MORVEX_CONTINUE) return s;
        aux_offset = *offset;
    }
    // `held` is the part of the data section actually present: the container size minus its
    // header, types, code and subcontainer sizes.
    const std::uint64_t held = deploy.size() - h.header_size - h.types_size - h.code_size_sum - h.container_size_sum;
    const std::uint64_t new_data_size = held + *aux_length;
    if (new_data_size > max_data_size) return MORVEX_AUX_DATA_OVERFLOW;
    // With a declared data size of 10 and 4 bytes held, auxiliary data of 6 bytes passes and 5
    // bytes fails as too small.
    if (new_data_size < h.data_size) return MORVEX_AUX_DATA_TOO_SMALL;

    MorvexBytes output{nullptr, deploy.size() + *aux_length};
    output.data = static_cast<std::uint8_t*>(std::malloc(output.length));
    if (output.data == nullptr) die("memory allocation failed");
    std::memcpy(output.data, deploy.data(), deploy.size());
    if (*aux_length > 0) std::memcpy(output.data + deploy.size(), memory_at(*ctx->memory, aux_offset), *aux_length);
    // The two bytes before the header's last byte hold the data size big-endian and are rewritten
    // to the new total.
    output.data[h.header_size - 3] = std::uint8_t(new_data_size >> 8);
    output.data[h.header_size - 2] = std::uint8_t(new_data_size);

    PendingAction action{};
    action.tag = MORVEX_ACTION_RETURN;
    // The status is stored in the record and also returned to the caller.
    action.as.return_action = ReturnRecord{MORVEX_CONTRACT_RETURNED, output, *ctx->gas};
    store_action(*ctx, action);
    return MORVEX_CONTRACT_RETURNED;
}

BuiltinStatus __morvex_builtin_func_stack_push(BuiltinContext* ctx, std::uint64_t pc, std::uint64_t section) noexcept {
    EofFunctionStack& stack = *ctx->function_stack;
    // The depth check comes before any growth, so a full stack never reallocates.
    if (stack.length >= function_stack_limit) return MORVEX_FUNCTION_STACK_OVERFLOW;
    if (stack.length == stack.capacity) grow_frames(stack);
    // The frame saves the caller's section and its return pc, then the callee's section becomes
    // current.
    stack.frames[stack.length++] = EofReturnFrame{stack.current_section, pc};
    stack.current_section = section;
    return MORVEX_CONTINUE;
}

std::uint64_t __morvex_builtin_func_stack_pop(BuiltinContext* ctx) noexcept {
    EofFunctionStack& stack = *ctx->function_stack;
    // Popping an empty stack is a caller defect and aborts.
    if (stack.length == 0) die("RETF with empty return stack");
    const EofReturnFrame frame = stack.frames[--stack.length];
    stack.current_section = frame.section;
    return frame.pc;
}

void __morvex_builtin_func_stack_grow(EofFunctionStack* stack) noexcept {
    // It grows only when the stack is full, so a push that follows never has to reallocate.
    if (stack->length == stack->capacity) grow_frames(*stack);
}

}  // extern "C"
