// The ends of a call: RETURN and REVERT (do_return), SELFDESTRUCT, and panic from compiled code.
#include <string_view>

#include "ombrelix/evm/builtin_frame.hpp"

using namespace ombrelix;
using namespace ombrelix::evm;

extern "C" {

BuiltinStatus __morvex_builtin_do_return(BuiltinContext* ctx, StackWord* operands, BuiltinStatus status) noexcept {
    MorvexBytes output{};
    // If the output range cannot be read, that status is returned and no action is stored.
    if (auto s = read_input(*ctx, operands[0], operands[1], output); s != MORVEX_CONTINUE) return s;
    PendingAction action{};
    action.tag = MORVEX_ACTION_RETURN;
    // status is the caller's RETURN or REVERT code. The gas record is copied as it stands, so
    // later charges leave the stored copy unchanged.
    action.as.return_action = ReturnRecord{status, output, *ctx->gas};
    store_action(*ctx, action);
    return MORVEX_CONTINUE;
}

BuiltinStatus __morvex_builtin_selfdestruct(BuiltinContext* ctx, StackWord* operands, ForkId fork) noexcept {
    if (ctx->is_static) return MORVEX_STATE_CHANGE_IN_STATIC_CALL;
    const Address beneficiary = address_of(operands[0]);
    SelfDestructResult result{};
    const auto& host = host_table(*ctx);
    if (host.self_destruct == nullptr ||
        !host.self_destruct(ctx->host.object, ctx->contract->address, beneficiary.data(), &result)) {
        return MORVEX_HOST_FAILURE;
    }
    // Before London, an account's first destruction adds a 24000 refund; an account already
    // destroyed adds none.
    if (fork < MORVEX_LONDON && !result.previously_destroyed) ctx->gas->refunded += 24000;
    std::uint64_t cost = 0;
    if (fork >= MORVEX_TANGERINE_WHISTLE) {
        cost = 5000;
        // From Spurious Dragon on, the 25000 new-account charge needs value sent to an absent
        // target; before that, an absent target alone is enough. For example, Berlin, cold, value
        // to an absent target costs 5000 + 25000 + 2600 = 32600.
        const bool top_up =
            fork >= MORVEX_SPURIOUS_DRAGON ? result.had_value && !result.target_exists : !result.target_exists;
        if (top_up) cost += 25000;
    }
    if (fork >= MORVEX_BERLIN && result.is_cold) cost += 2600;
    return charge(*ctx->gas, cost) ? MORVEX_CONTINUE : MORVEX_GAS_EXHAUSTED;
}

void __morvex_builtin_panic(const std::uint8_t* text, std::uint64_t length) noexcept {
    die(std::string_view(reinterpret_cast<const char*>(text), length));
}

}  // extern "C"
