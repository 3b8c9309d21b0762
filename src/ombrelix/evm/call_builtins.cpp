// CALL, CALLCODE, DELEGATECALL, STATICCALL and the EXT family (EIP-7069): each checks its operands, reads
// the input from memory, pays the call cost and leaves a call record for the runtime, which runs the callee.
#include <cstdlib>
#include <string>

#include "ombrelix/evm/builtin_frame.hpp"
#include "ombrelix/evm/gas_schedule.hpp"

using namespace ombrelix;
using namespace ombrelix::evm;

namespace {

constexpr std::uint64_t value_transfer_cost = 9000;
constexpr std::uint64_t new_account_cost = 25000;
constexpr std::uint64_t call_stipend = 2300;
constexpr std::uint64_t ext_retained_minimum = 5000;
constexpr std::uint64_t ext_minimum_callee_gas = 2300;

std::uint64_t call_cost(const AccountAccess& account, ForkId fork, bool transfers_value) {
    std::uint64_t cost = call_access_cost(fork, account.is_cold);
    if (fork >= MORVEX_BERLIN && account.delegation != MORVEX_NOT_DELEGATED) {
        cost += berlin_access(account.delegation == MORVEX_DELEGATED_COLD);
    }
    if (transfers_value) cost += value_transfer_cost;
    if (account.is_empty && (fork < MORVEX_SPURIOUS_DRAGON || transfers_value)) cost += new_account_cost;
    return cost;
}

bool load_account(BuiltinContext& ctx, const Address& address, AccountAccess& out) {
    const auto& host = host_table(ctx);
    return host.load_account != nullptr && host.load_account(ctx.host.object, address.data(), &out);
}

void store_call(BuiltinContext& ctx, const CallRecord& record) {
    PendingAction action{};
    action.tag = MORVEX_ACTION_CALL;
    action.as.call = record;
    store_action(ctx, action);
}

// The caller, target and value a callee sees: delegating kinds keep the executing frame's.
void fill_parties(CallRecord& record, const ExecutingContract& contract, const Address& address, bool delegates,
                  bool keeps_target, const StackWord& value) {
    copy_address(record.code_address, address);
    if (keeps_target)
        copy_address(record.target_address, contract.address);
    else
        copy_address(record.target_address, address);
    if (delegates) {
        copy_address(record.caller, contract.caller);
        record.value_kind = MORVEX_VALUE_APPARENT;
        record.value = contract.call_value;
    } else {
        copy_address(record.caller, contract.address);
        record.value_kind = MORVEX_VALUE_TRANSFER;
        record.value = value;
    }
}

// The legacy call once its input is read; `record.input` is released on failure.
BuiltinStatus finish_call(BuiltinContext& ctx, StackWord* operands, ForkId fork, CallKind kind, CallRecord& record) {
    const bool has_value = kind == MORVEX_CALL || kind == MORVEX_CALLCODE;
    const std::size_t shift = has_value ? 1 : 0;  // the value word sits between input and address
    const std::uint64_t gas_operand = saturated(operands[5 + shift]);
    const Address address = address_of(operands[4 + shift]);
    const StackWord value = has_value ? operands[4] : StackWord{};
    const bool transfers = !is_zero(value);

    const auto output_length = as_size(operands[0]);
    if (!output_length) return MORVEX_OPERAND_TOO_LARGE;
    record.return_start = record.return_end = max_u64;
    if (*output_length > 0) {
        const auto output_offset = as_size(operands[1]);
        if (!output_offset) return MORVEX_OPERAND_TOO_LARGE;
        if (auto s = expand_memory(ctx, *output_offset, *output_length); s != MORVEX_CONTINUE) return s;
        record.return_start = *output_offset;
        record.return_end = *output_offset + *output_length;
    }
    AccountAccess account{};
    if (!load_account(ctx, address, account)) return MORVEX_HOST_FAILURE;
    if (kind != MORVEX_CALL) account.is_empty = false;  // only CALL can create an account
    if (!charge(*ctx.gas, call_cost(account, fork, transfers && has_value))) return MORVEX_GAS_EXHAUSTED;

    std::uint64_t callee_gas = gas_operand;
    if (fork >= MORVEX_TANGERINE_WHISTLE) {
        callee_gas = std::min(gas_operand, ctx.gas->remaining - ctx.gas->remaining / 64);
    }
    if (!charge(*ctx.gas, callee_gas)) return MORVEX_GAS_EXHAUSTED;
    if (has_value && transfers) callee_gas = saturating_add(callee_gas, call_stipend);

    record.gas_limit = callee_gas;
    const bool delegates = kind == MORVEX_DELEGATECALL;
    fill_parties(record, *ctx.contract, address, delegates, kind == MORVEX_CALLCODE || delegates, value);
    record.kind = kind;
    record.is_static = ctx.is_static || kind == MORVEX_STATICCALL;
    record.is_eof = false;
    store_call(ctx, record);
    return MORVEX_CONTINUE;
}

// The EXT family once its input is read.
BuiltinStatus finish_ext_call(BuiltinContext& ctx, StackWord* operands, ExtCallKind kind, ForkId fork,
                              const Address& target, const StackWord& value, CallRecord& record) {
    const bool transfers = !is_zero(value);
    if (transfers && ctx.is_static) return MORVEX_VALUE_IN_STATIC_CALL;
    AccountAccess account{};
    if (!load_account(ctx, target, account)) return MORVEX_HOST_FAILURE;
    if (!charge(*ctx.gas, call_cost(account, fork, transfers))) return MORVEX_GAS_EXHAUSTED;
    const std::uint64_t remaining = ctx.gas->remaining;
    const std::uint64_t retained = std::max(remaining / 64, ext_retained_minimum);
    const std::uint64_t callee_gas = remaining > retained ? remaining - retained : 0;
    if (callee_gas < ext_minimum_callee_gas) {
        // Light failure: the call does not happen; word 1 tells the compiled code so.
        ctx.return_data_length = 0;
        store(operands[1], std::uint64_t{1});
        std::free(record.input.data);
        return MORVEX_CONTINUE;
    }
    charge(*ctx.gas, callee_gas);
    record.return_start = record.return_end = 0;
    record.gas_limit = callee_gas;
    const bool delegates = kind == MORVEX_EXT_DELEGATECALL;
    fill_parties(record, *ctx.contract, target, delegates, delegates, value);
    record.kind = kind == MORVEX_EXT_CALL         ? MORVEX_EXTCALL
                  : kind == MORVEX_EXT_STATICCALL ? MORVEX_EXTSTATICCALL
                                                  : MORVEX_EXTDELEGATECALL;
    record.is_static = ctx.is_static || kind == MORVEX_EXT_STATICCALL;
    record.is_eof = true;
    store_call(ctx, record);
    return MORVEX_CONTINUE;
}

[[noreturn]] void unknown_kind(std::uint8_t kind) { die("invalid call kind " + std::to_string(kind)); }

}  // namespace

extern "C" {

// Operands (word 0 first): output length, output offset, input length, input offset, [value,] address, gas.
BuiltinStatus __morvex_builtin_call(BuiltinContext* ctx, StackWord* operands, ForkId fork, CallKind kind) noexcept {
    if (kind > MORVEX_STATICCALL) unknown_kind(kind);
    // CALLCODE moves nothing to another account, so it may carry a value in a static context.
    if (kind == MORVEX_CALL && ctx->is_static && !is_zero(operands[4])) return MORVEX_VALUE_IN_STATIC_CALL;
    CallRecord record{};
    if (auto s = read_input(*ctx, operands[2], operands[3], record.input); s != MORVEX_CONTINUE) return s;
    const BuiltinStatus status = finish_call(*ctx, operands, fork, kind, record);
    if (status != MORVEX_CONTINUE) std::free(record.input.data);
    return status;
}

// Operands: EXTCALL value, input length, input offset, target; the others input length, input offset, target.
BuiltinStatus __morvex_builtin_ext_call(BuiltinContext* ctx, StackWord* operands, ExtCallKind kind,
                                        ForkId fork) noexcept {
    if (kind > MORVEX_EXT_STATICCALL) unknown_kind(kind);
    const std::size_t first = kind == MORVEX_EXT_CALL ? 1 : 0;
    const StackWord& target_word = operands[first + 2];
    if ((target_word.limbs[3] | (target_word.limbs[2] >> 32)) != 0) return MORVEX_INVALID_EXT_CALL_TARGET;
    const StackWord value = kind == MORVEX_EXT_CALL ? operands[0] : StackWord{};
    CallRecord record{};
    if (auto s = read_input(*ctx, operands[first], operands[first + 1], record.input); s != MORVEX_CONTINUE) return s;
    const BuiltinStatus status = finish_ext_call(*ctx, operands, kind, fork, address_of(target_word), value, record);
    if (status != MORVEX_CONTINUE) std::free(record.input.data);
    return status;
}

}  // extern "C"
