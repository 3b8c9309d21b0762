// Account, block and transaction queries (BALANCE, SELFBALANCE, EXTCODESIZE, EXTCODEHASH, BLOCKHASH,
// BLOBHASH, BLOBBASEFEE, GASPRICE, DIFFICULTY / PREVRANDAO, CODESIZE) and the stack dump.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ombrelix/evm/builtin_frame.hpp"
#include "ombrelix/evm/gas_schedule.hpp"

using namespace ombrelix;
using namespace ombrelix::evm;

extern "C" {

// The host is asked first because its cold or warm answer sets the price, so the charge comes
// after the lookup has already replaced operand 0.
BuiltinStatus __morvex_builtin_balance(BuiltinContext* ctx, StackWord* operands, ForkId fork) noexcept {
    const Address address = address_of(operands[0]);
    StackWord balance{};
    bool is_cold = false;
    const auto& host = host_table(*ctx);
    // A missing balance callback is treated like a failed lookup.
    if (host.balance == nullptr || !host.balance(ctx->host.object, address.data(), &balance, &is_cold)) {
        return MORVEX_HOST_FAILURE;
    }
    operands[0] = balance;
    return charge(*ctx->gas, balance_cost(fork, is_cold)) ? MORVEX_CONTINUE : MORVEX_GAS_EXHAUSTED;
}

// Unlike BALANCE, nothing is charged here and there is no cold or warm distinction.
BuiltinStatus __morvex_builtin_self_balance(BuiltinContext* ctx, StackWord* slot) noexcept {
    StackWord balance{};
    bool is_cold = false;
    const auto& host = host_table(*ctx);
    if (host.balance == nullptr || !host.balance(ctx->host.object, ctx->contract->address, &balance, &is_cold)) {
        return MORVEX_HOST_FAILURE;
    }
    *slot = balance;
    return MORVEX_CONTINUE;
}

BuiltinStatus __morvex_builtin_extcodesize(BuiltinContext* ctx, StackWord* operands, ForkId fork) noexcept {
    MorvexBytes code;
    bool is_cold = false;
    if (!host_code(*ctx, address_of(operands[0]), code, is_cold)) return MORVEX_HOST_FAILURE;
    // Only the length of the code is used; the buffer is freed straight after.
    store(operands[0], code.length);
    std::free(code.data);
    return charge(*ctx->gas, extcode_access_cost(fork, is_cold)) ? MORVEX_CONTINUE : MORVEX_GAS_EXHAUSTED;
}

BuiltinStatus __morvex_builtin_extcodehash(BuiltinContext* ctx, StackWord* operands, ForkId fork) noexcept {
    const Address address = address_of(operands[0]);
    std::array<std::uint8_t, 32> hash{};
    bool is_cold = false;
    const auto& host = host_table(*ctx);
    if (host.code_hash == nullptr || !host.code_hash(ctx->host.object, address.data(), hash.data(), &is_cold)) {
        return MORVEX_HOST_FAILURE;
    }
    // The 32 hash bytes are read as a big-endian number.
    operands[0] = word_from_be(hash);
    return charge(*ctx->gas, extcodehash_cost(fork, is_cold)) ? MORVEX_CONTINUE : MORVEX_GAS_EXHAUSTED;
}

BuiltinStatus __morvex_builtin_blockhash(BuiltinContext* ctx, StackWord* operands) noexcept {
    std::array<std::uint8_t, 32> hash{};
    const auto& host = host_table(*ctx);
    // A block number above 64 bits is passed to the host as max_u64.
    if (host.block_hash == nullptr || !host.block_hash(ctx->host.object, saturated(operands[0]), hash.data())) {
        return MORVEX_HOST_FAILURE;
    }
    operands[0] = word_from_be(hash);
    return MORVEX_CONTINUE;
}

void __morvex_builtin_blob_hash(BuiltinContext* ctx, StackWord* slot) noexcept {
    const ExecutionEnv& env = environment(*ctx);
    // Saturation sends any index above 64 bits to the zero branch.
    const std::uint64_t index = saturated(*slot);
    if (index < env.blob_hash_count) {
        *slot = word_from_be(std::span<const std::uint8_t, 32>(env.blob_hashes[index], 32));
    } else {
        store(*slot, std::uint64_t{0});
    }
}

void __morvex_builtin_blob_base_fee(BuiltinContext* ctx, StackWord* slot) noexcept {
    const ExecutionEnv& env = environment(*ctx);
    *slot = env.has_blob_gas_price ? StackWord{{env.blob_gas_price[0], env.blob_gas_price[1], 0, 0}} : StackWord{};
}

void __morvex_builtin_gas_price(BuiltinContext* ctx, StackWord* slot) noexcept {
    const ExecutionEnv& env = environment(*ctx);
    // Without a priority fee, the stored gas price is returned as it is.
    if (!env.has_priority_fee) {
        *slot = env.gas_price;
        return;
    }
    const num::U256 gas_price = to_u256(env.gas_price);
    // The price is min(gas price, base fee + priority fee): gas price 100, base fee 30 and
    // priority 50 give 80.
    const num::U256 capped = to_u256(env.base_fee) + to_u256(env.priority_fee);  // modulo 2^256
    store(*slot, capped < gas_price ? capped : gas_price);
}

void __morvex_builtin_difficulty(BuiltinContext* ctx, StackWord* slot, ForkId fork) noexcept {
    const ExecutionEnv& env = environment(*ctx);
    // Before the Merge the word is the difficulty; afterwards it is the random value read
    // big-endian.
    if (fork < MORVEX_MERGE) {
        *slot = env.difficulty;
    } else if (env.has_random) {
        *slot = word_from_be(env.random);
    } else {
        // The runtime always supplies the random value after the Merge; without one there is no status to
        // report it with, so the word reads 0.
        *slot = StackWord{};
    }
}

std::uint64_t __morvex_builtin_codesize(BuiltinContext* ctx) noexcept { return executing_code(*ctx->contract).size(); }

void __morvex_builtin_dumpstack(BuiltinContext*, std::int64_t label, const StackWord* lowest,
                                const StackWord* end) noexcept {
    // The pointers are compared as integers, and the stack is printed from the lowest word upward.
    const auto base = reinterpret_cast<std::uintptr_t>(lowest);
    const auto top = reinterpret_cast<std::uintptr_t>(end);
    if (base > top) die("assertion failed: base <= top");
    std::string line = std::to_string(label) + " STACK: ";
    // Only whole words are printed; a gap of two and a half words prints two.
    for (std::uintptr_t at = base; top - at >= sizeof(StackWord); at += sizeof(StackWord)) {
        line += ' ';
        line += to_u256(*reinterpret_cast<const StackWord*>(at)).to_string();
    }
    line += '\n';
    // The line is built first and written with one call, then flushed at once.
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // extern "C"
