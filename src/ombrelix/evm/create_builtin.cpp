// CREATE and CREATE2: the init code is read and paid for here; the runtime runs it and works out the address.
#include <cstdlib>
#include <string>

#include "ombrelix/evm/builtin_frame.hpp"

using namespace ombrelix;
using namespace ombrelix::evm;

namespace {

constexpr std::uint64_t create_base_cost = 32000;
constexpr std::uint64_t default_init_code_limit = 49152;

// From Shanghai on (EIP-3860): twice the configured code-size limit, none when that overflows.
std::optional<std::uint64_t> init_code_limit(const BuiltinContext& ctx) {
    const ExecutionEnv& env = environment(ctx);
    if (!env.has_code_size_limit) return default_init_code_limit;
    if (env.code_size_limit > max_u64 / 2) return std::nullopt;
    return 2 * env.code_size_limit;
}

// Reads the init code (operands length, offset) and pays the Shanghai word cost.
BuiltinStatus read_init_code(BuiltinContext& ctx, const StackWord& length_word, const StackWord& offset_word,
                             ForkId fork, MorvexBytes& out) {
    const auto length = as_size(length_word);
    if (!length) return MORVEX_OPERAND_TOO_LARGE;
    if (*length > 0 && fork >= MORVEX_SHANGHAI) {
        const auto limit = init_code_limit(ctx);
        if (limit && *length > *limit) return MORVEX_INIT_CODE_TOO_LARGE;
        if (!charge(*ctx.gas, 2 * words(*length))) return MORVEX_GAS_EXHAUSTED;
    }
    return read_input(ctx, length_word, offset_word, out);
}

}  // namespace

extern "C" {

// Operands: CREATE length, offset, value; CREATE2 salt, length, offset, value.
BuiltinStatus __morvex_builtin_create(BuiltinContext* ctx, StackWord* operands, ForkId fork, CreateKind kind) noexcept {
    if (kind > MORVEX_CREATE2) die("invalid create kind " + std::to_string(kind));
    if (ctx->is_static) return MORVEX_STATE_CHANGE_IN_STATIC_CALL;
    const std::size_t first = kind == MORVEX_CREATE2 ? 1 : 0;
    CreateRecord record{};
    if (auto s = read_init_code(*ctx, operands[first], operands[first + 1], fork, record.init_code);
        s != MORVEX_CONTINUE) {
        return s;
    }
    std::uint64_t cost = create_base_cost;
    if (kind == MORVEX_CREATE2) cost += 6 * words(record.init_code.length);  // hashing the init code
    if (!charge(*ctx->gas, cost)) {
        std::free(record.init_code.data);
        return MORVEX_GAS_EXHAUSTED;
    }
    GasRecord& gas = *ctx->gas;
    const std::uint64_t callee_gas =
        fork >= MORVEX_TANGERINE_WHISTLE ? gas.remaining - gas.remaining / 64 : gas.remaining;
    gas.remaining -= callee_gas;
    copy_address(record.caller, ctx->contract->address);
    record.scheme = kind;
    if (kind == MORVEX_CREATE2) record.salt = operands[0];
    record.value = operands[first + 2];
    record.gas_limit = callee_gas;
    PendingAction action{};
    action.tag = MORVEX_ACTION_CREATE;
    action.as.create = record;
    store_action(*ctx, action);
    return MORVEX_CONTINUE;
}

}  // extern "C"
