#pragma once
// What the host functions share: stack-word conversions, gas charging, EVM memory expansion and copies,
// owned buffers, the pending action, and ending the process where a caller broke a precondition.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "ombrelix/evm/morvex_builtins.h"
#include "ombrelix/num/uint.hpp"

namespace ombrelix::evm {

using Address = std::array<std::uint8_t, 20>;
constexpr std::uint64_t max_u64 = ~std::uint64_t{0};

// Writes `message` and a newline to stderr and aborts: the functions never unwind into compiled code.
[[noreturn]] void die(std::string_view message) noexcept;

// ---- Stack words ----
inline num::U256 to_u256(const StackWord& w) {
    return num::U256::from_limbs({w.limbs[0], w.limbs[1], w.limbs[2], w.limbs[3]});
}
inline void store(StackWord& w, const num::U256& value) {
    for (std::size_t i = 0; i < 4; ++i) w.limbs[i] = value.limb(i);
}
inline void store(StackWord& w, std::uint64_t value) { w = StackWord{{value, 0, 0, 0}}; }
inline bool is_zero(const StackWord& w) { return (w.limbs[0] | w.limbs[1] | w.limbs[2] | w.limbs[3]) == 0; }
inline bool fits_u64(const StackWord& w) { return (w.limbs[1] | w.limbs[2] | w.limbs[3]) == 0; }
// The word as a size or offset; nothing when it does not fit 64 bits.
inline std::optional<std::uint64_t> as_size(const StackWord& w) {
    if (!fits_u64(w)) return std::nullopt;
    return w.limbs[0];
}
inline std::uint64_t saturated(const StackWord& w) { return fits_u64(w) ? w.limbs[0] : max_u64; }
// The low 160 bits in big-endian order.
Address address_of(const StackWord& w);
// The word whose big-endian reading is the 32 bytes, and back.
StackWord word_from_be(std::span<const std::uint8_t, 32> bytes);
void word_to_be(const StackWord& w, std::span<std::uint8_t, 32> out);
inline StackWord word_of_address(const Address& a) {
    std::array<std::uint8_t, 32> bytes{};
    for (std::size_t i = 0; i < 20; ++i) bytes[12 + i] = a[i];
    return word_from_be(bytes);
}

// ---- Gas ----
// Takes `cost` from `remaining`; false (nothing taken) when it is not there.
inline bool charge(GasRecord& gas, std::uint64_t cost) {
    if (gas.remaining < cost) return false;
    gas.remaining -= cost;
    return true;
}
// ceil(n / 32), with n + 31 saturating.
inline std::uint64_t words(std::uint64_t n) { return (n > max_u64 - 31 ? max_u64 : n + 31) / 32; }
inline std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) { return a > max_u64 - b ? max_u64 : a + b; }

// ---- EVM memory of the running call ----
inline std::uint64_t memory_size(const EvmMemory& m) { return m.bytes.length - m.last_checkpoint; }
inline std::uint8_t* memory_at(EvmMemory& m, std::uint64_t offset) { return m.bytes.data + m.last_checkpoint + offset; }
// Makes [offset, offset + length) part of memory, paying for new words; length > 0.
BuiltinStatus expand_memory(BuiltinContext& ctx, std::uint64_t offset, std::uint64_t length);
// Grows memory to `new_words` words paying the cost difference (taken modulo 2^64); MemoryGasExhausted,
// unchanged, when the gas or the allocation is not there.
BuiltinStatus grow_memory_to_words(BuiltinContext& ctx, std::uint64_t new_words);
// Copies `length` bytes of `source` from `source_offset` to memory, zero-filling beyond its end.
void copy_with_zero_fill(BuiltinContext& ctx, std::uint64_t memory_offset, std::uint64_t length,
                         std::span<const std::uint8_t> source, std::uint64_t source_offset);

// ---- Owned buffers and the pending action ----
MorvexBytes copy_bytes(const std::uint8_t* data, std::uint64_t length);
// The bytes of a memory range that has been expanded already; empty for length 0.
inline MorvexBytes copy_memory(BuiltinContext& ctx, std::uint64_t offset, std::uint64_t length) {
    return length == 0 ? MorvexBytes{nullptr, 0} : copy_bytes(memory_at(*ctx.memory, offset), length);
}
// Reads an input range (length word, offset word) into a new buffer, expanding memory; the offset is not
// read for length 0.
BuiltinStatus read_input(BuiltinContext& ctx, const StackWord& length_word, const StackWord& offset_word,
                         MorvexBytes& out);
// Releases what the pending action held, then stores the new one.
void store_action(BuiltinContext& ctx, const PendingAction& action);

// ---- The executing contract and the host ----
// The executing code's bytes: analysed code counts only its unpadded length.
std::span<const std::uint8_t> executing_code(const ExecutingContract& c);
inline Address to_address(const std::uint8_t (&bytes)[20]) {
    Address a;
    std::copy(std::begin(bytes), std::end(bytes), a.begin());
    return a;
}
// Fills an address field of a record shared with the runtime.
inline void copy_address(std::uint8_t (&to)[20], const Address& from) { std::copy(from.begin(), from.end(), to); }
inline void copy_address(std::uint8_t (&to)[20], const std::uint8_t (&from)[20]) {
    std::copy(std::begin(from), std::end(from), to);
}
inline const EvmHostTable& host_table(const BuiltinContext& ctx) { return *ctx.host.table; }
const ExecutionEnv& environment(const BuiltinContext& ctx);
// The host's code of `address` (a buffer the caller frees); false when the host gives no answer.
bool host_code(const BuiltinContext& ctx, const Address& address, MorvexBytes& code, bool& is_cold);

}  // namespace ombrelix::evm
