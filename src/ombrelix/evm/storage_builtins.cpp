// Persistent storage (SLOAD, SSTORE with EIP-2200 / EIP-2929 / EIP-3529 costs and refunds) and transient
// storage (TLOAD, TSTORE).
#include "ombrelix/evm/builtin_frame.hpp"

using namespace ombrelix;
using namespace ombrelix::evm;

namespace {

// From Berlin a slot is priced by its access state, cold 2100 or warm 100; earlier forks pay a
// flat 800, 200 or 50, picked by the descending comparison chain.
std::uint64_t sload_cost(ForkId fork, bool is_cold) {
    if (fork >= MORVEX_BERLIN) return is_cold ? 2100 : 100;
    if (fork >= MORVEX_ISTANBUL) return 800;
    return fork >= MORVEX_TANGERINE_WHISTLE ? 200 : 50;
}

bool same(const StackWord& a, const StackWord& b) {
    for (std::size_t i = 0; i < 4; ++i)
        if (a.limbs[i] != b.limbs[i]) return false;
    return true;
}

// Before Istanbul only zero-to-nonzero costs 20000 and every other write 5000. Later, only the
// first change of a clean slot (original equals present) pays the set or reset price, while no-ops
// and rewrites of a dirty slot pay the unchanged price. Berlin, cold, 0 to 7: 20000+2100=22100.
std::uint64_t sstore_cost(ForkId fork, const StorageWrite& w) {
    if (fork < MORVEX_ISTANBUL) return is_zero(w.present) && !is_zero(w.new_value) ? 20000 : 5000;
    const bool berlin = fork >= MORVEX_BERLIN;
    const std::uint64_t unchanged = berlin ? 100 : 800;
    std::uint64_t cost;
    if (same(w.new_value, w.present)) {
        cost = unchanged;
    } else if (same(w.original, w.present)) {
        cost = is_zero(w.original) ? 20000 : (berlin ? 2900 : 5000);
    } else {
        cost = unchanged;
    }
    return berlin && w.is_cold ? cost + 2100 : cost;
}

std::int64_t sstore_refund(ForkId fork, const StorageWrite& w) {
    if (fork < MORVEX_ISTANBUL) return !is_zero(w.present) && is_zero(w.new_value) ? 15000 : 0;
    const std::int64_t clearing = fork >= MORVEX_LONDON ? 4800 : 15000;
    if (same(w.new_value, w.present)) return 0;
    // Only reached with a nonzero original, since a zero slot with a zero new value returned
    // above.
    if (same(w.original, w.present) && is_zero(w.new_value)) return clearing;
    std::int64_t refund = 0;
    // Dirty slot: take back a clearing refund if it was cleared earlier and is now refilled, or
    // grant one if it is cleared now.
    if (!is_zero(w.original)) {
        if (is_zero(w.present))
            refund -= clearing;
        else if (is_zero(w.new_value))
            refund += clearing;
    }
    // Restoring the original refunds the first-change price less the unchanged price. London,
    // original 5, present 0, new 5: −4800+2800=−2000.
    if (same(w.original, w.new_value)) {
        const bool berlin = fork >= MORVEX_BERLIN;
        refund += is_zero(w.original) ? (berlin ? 19900 : 19200) : (berlin ? 2800 : 4200);
    }
    return refund;
}

}  // namespace

extern "C" {

// Replaces the key in operands[0] with the stored value; the host's coldness flag picks the
// charge, and a missing or failing host read returns before any gas is taken.
BuiltinStatus __morvex_builtin_sload(BuiltinContext* ctx, StackWord* operands, ForkId fork) noexcept {
    StackWord value{};
    bool is_cold = false;
    const auto& host = host_table(*ctx);
    if (host.storage_read == nullptr ||
        !host.storage_read(ctx->host.object, ctx->contract->address, &operands[0], &value, &is_cold)) {
        return MORVEX_OPERAND_TOO_LARGE;
    }
    if (!charge(*ctx->gas, sload_cost(fork, is_cold))) return MORVEX_GAS_EXHAUSTED;
    operands[0] = value;
    return MORVEX_CONTINUE;
}

// The host fills the write record (original, present and new values, coldness), from which both
// cost and refund are derived.
BuiltinStatus __morvex_builtin_sstore(BuiltinContext* ctx, StackWord* operands, ForkId fork) noexcept {
    if (ctx->is_static) return MORVEX_STATE_CHANGE_IN_STATIC_CALL;
    StorageWrite write{};
    const auto& host = host_table(*ctx);
    if (host.storage_write == nullptr ||
        !host.storage_write(ctx->host.object, ctx->contract->address, &operands[1], &operands[0], &write)) {
        return MORVEX_OPERAND_TOO_LARGE;
    }
    // EIP-2200: SSTORE needs more than the call stipend left.
    if (fork >= MORVEX_ISTANBUL && ctx->gas->remaining <= 2300) return MORVEX_GAS_EXHAUSTED;
    if (!charge(*ctx->gas, sstore_cost(fork, write))) return MORVEX_GAS_EXHAUSTED;
    ctx->gas->refunded += sstore_refund(fork, write);
    return MORVEX_CONTINUE;
}

// Replaces the key with its transient value, which stays zero when no host reader exists; this
// function charges no gas.
void __morvex_builtin_tload(BuiltinContext* ctx, StackWord* slot) noexcept {
    StackWord value{};
    const StackWord key = *slot;
    const auto& host = host_table(*ctx);
    if (host.transient_read != nullptr) host.transient_read(ctx->host.object, ctx->contract->address, &key, &value);
    *slot = value;
}

BuiltinStatus __morvex_builtin_tstore(BuiltinContext* ctx, StackWord* operands) noexcept {
    if (ctx->is_static) return MORVEX_STATE_CHANGE_IN_STATIC_CALL;
    const auto& host = host_table(*ctx);
    if (host.transient_write != nullptr) {
        host.transient_write(ctx->host.object, ctx->contract->address, &operands[1], &operands[0]);
    }
    return MORVEX_CONTINUE;
}

}  // extern "C"
