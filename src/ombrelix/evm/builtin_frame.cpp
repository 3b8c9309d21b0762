/*
 * Implements the shared helpers for the host functions: stack words to and from big-endian bytes
 * and addresses, paid EVM memory growth, copies between memory and owned buffers, and replacing
 * the pending action. The running frame's memory starts at `last_checkpoint` inside one byte
 * vector, so every size and pointer here is measured from that point. `grow_memory_to_words`
 * checks the gas, then the allocation, and deducts gas only after both succeed, so a refused
 * expansion leaves gas and memory as they were. `expand_memory` must cover a range before
 * `copy_with_zero_fill`, `copy_memory` or `read_input` touch it, because those index memory
 * directly.
 */
#include "ombrelix/evm/builtin_frame.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace ombrelix::evm {

void die(std::string_view message) noexcept {
    // write(2) directly: no stream state, no allocation, usable when the heap is exhausted.
    const auto put = [](const char* p, std::size_t n) {
        while (n > 0) {
            const ssize_t w = ::write(STDERR_FILENO, p, n);
            // On an error or a zero-byte write it gives up instead of spinning; the abort below
            // runs either way.
            if (w <= 0) return;
            p += w;
            n -= std::size_t(w);
        }
    };
    put(message.data(), message.size());
    put("\n", 1);
    std::abort();
}

Address address_of(const StackWord& w) {
    std::array<std::uint8_t, 32> bytes;
    word_to_be(w, bytes);
    Address a;
    // Bytes 12..31 of the big-endian form are the low 160 bits, so the word 1 gives an address
    // whose last byte is 0x01.
    std::copy(bytes.begin() + 12, bytes.end(), a.begin());
    return a;
}

StackWord word_from_be(std::span<const std::uint8_t, 32> bytes) {
    StackWord w{};
    // Byte i counted from the end fills bits 8*(i%8) of limb i/8: bytes[31] becomes the low byte
    // of limb 0, and bytes[0] becomes the top byte of limb 3.
    for (std::size_t i = 0; i < 32; ++i) w.limbs[i / 8] |= std::uint64_t(bytes[31 - i]) << (8 * (i % 8));
    return w;
}

void word_to_be(const StackWord& w, std::span<std::uint8_t, 32> out) {
    for (std::size_t i = 0; i < 32; ++i) out[31 - i] = std::uint8_t(w.limbs[i / 8] >> (8 * (i % 8)));
}

namespace {

std::uint64_t saturating_square(std::uint64_t x) {
    unsigned __int128 sq = (unsigned __int128)x * x;
    // Any x of 2^32 or more saturates, which keeps the word cost growing with size instead of
    // wrapping.
    return sq > max_u64 ? max_u64 : std::uint64_t(sq);
}

// No process can hold more: beyond the 47-bit user address space of the 64-bit platforms we build for.
constexpr std::uint64_t max_memory_bytes = std::uint64_t{1} << 47;

// Grows the byte vector to `length` bytes, zero-filling; false when the size or the allocation fails.
bool grow_bytes(MorvexByteVector& v, std::uint64_t length) {
    if (length > v.capacity) {
        if (length > max_memory_bytes) return false;
        // Doubling amortises repeated growth, e.g. capacity 100 and length 150 give 200. Capacity
        // never exceeds 2^47, so `capacity * 2` cannot overflow.
        const std::uint64_t capacity = std::min(std::max(length, v.capacity * 2), max_memory_bytes);
        // On failure realloc leaves the old block in place, and `v` is unchanged.
        auto* data = static_cast<std::uint8_t*>(std::realloc(v.data, capacity));
        if (data == nullptr) return false;
        v.data = data;
        v.capacity = capacity;
    }
    // Only the newly exposed bytes are zeroed; the bytes already held keep their contents.
    if (length > v.length) std::memset(v.data + v.length, 0, length - v.length);
    v.length = length;
    return true;
}

}  // namespace

BuiltinStatus grow_memory_to_words(BuiltinContext& ctx, std::uint64_t new_words) {
    EvmMemory& m = *ctx.memory;
    const std::uint64_t old_words = words(memory_size(m));
    if (new_words < old_words) return MORVEX_MEMORY_GAS_EXHAUSTED;  // never a shrink
    // 3 gas per new word plus the change in words²/512: going from 0 to 32 words costs 96 +
    // 1024/512 = 98.
    const std::uint64_t cost =
        3 * (new_words - old_words) + (saturating_square(new_words) / 512 - saturating_square(old_words) / 512);
    if (ctx.gas->remaining < cost) return MORVEX_MEMORY_GAS_EXHAUSTED;
    // A gas allowance can pay for more memory than the process can get: refused as unpaid, not fatal.
    if (new_words > (max_u64 - m.last_checkpoint) / 32) return MORVEX_MEMORY_GAS_EXHAUSTED;
    // The vector grows to the checkpoint plus whole words, so the memory size stays a multiple of
    // 32.
    if (!grow_bytes(m.bytes, m.last_checkpoint + 32 * new_words)) return MORVEX_MEMORY_GAS_EXHAUSTED;
    // Gas is taken only after the allocation succeeds, so neither failure path costs anything.
    ctx.gas->remaining -= cost;
    return MORVEX_CONTINUE;
}

BuiltinStatus expand_memory(BuiltinContext& ctx, std::uint64_t offset, std::uint64_t length) {
    // A huge offset saturates to max_u64, which asks for about 2^59 words; that cost cannot be
    // paid, so the call returns MemoryGasExhausted.
    const std::uint64_t end = saturating_add(offset, length);
    if (end <= memory_size(*ctx.memory)) return MORVEX_CONTINUE;
    return grow_memory_to_words(ctx, words(end));
}

void copy_with_zero_fill(BuiltinContext& ctx, std::uint64_t memory_offset, std::uint64_t length,
                         std::span<const std::uint8_t> source, std::uint64_t source_offset) {
    std::uint8_t* dest = memory_at(*ctx.memory, memory_offset);
    const std::uint64_t s = source.size();
    std::uint64_t copied = 0;
    // With a source of 10 bytes, source offset 8 and length 5, 2 bytes are copied and 3 are
    // zeroed; an offset at or past the end copies nothing.
    if (source_offset < s) copied = std::min(saturating_add(source_offset, length), s) - source_offset;
    if (copied > 0) std::memcpy(dest, source.data() + source_offset, copied);
    std::memset(dest + copied, 0, length - copied);
}

MorvexBytes copy_bytes(const std::uint8_t* data, std::uint64_t length) {
    // A zero length allocates nothing, and freeing the null buffer later is harmless.
    if (length == 0) return {nullptr, 0};
    auto* out = static_cast<std::uint8_t*>(std::malloc(length));
    // Allocation failure ends the process instead of returning a status.
    if (out == nullptr) die("memory allocation failed");
    std::memcpy(out, data, length);
    return {out, length};
}

BuiltinStatus read_input(BuiltinContext& ctx, const StackWord& length_word, const StackWord& offset_word,
                         MorvexBytes& out) {
    // Cleared first, so every failure path leaves an empty buffer that the caller can free.
    out = {nullptr, 0};
    const auto length = as_size(length_word);
    if (!length) return MORVEX_OPERAND_TOO_LARGE;
    // A zero length returns before the offset is checked, so an oversized offset is then accepted
    // and costs nothing.
    if (*length == 0) return MORVEX_CONTINUE;
    const auto offset = as_size(offset_word);
    if (!offset) return MORVEX_OPERAND_TOO_LARGE;
    if (auto s = expand_memory(ctx, *offset, *length); s != MORVEX_CONTINUE) return s;
    out = copy_memory(ctx, *offset, *length);
    return MORVEX_CONTINUE;
}

void store_action(BuiltinContext& ctx, const PendingAction& action) {
    // The old action's buffers must be released before the overwrite, or their pointers are lost.
    morvex_release_action(ctx.pending_action);
    *ctx.pending_action = action;
}

std::span<const std::uint8_t> executing_code(const ExecutingContract& c) {
    // Analysed code can be padded past `unpadded_length`; the min also keeps the span inside
    // `code_length`.
    const std::uint64_t n =
        c.code_kind == MORVEX_CODE_ANALYSED ? std::min(c.unpadded_length, c.code_length) : c.code_length;
    return {c.code, n};
}

const ExecutionEnv& environment(const BuiltinContext& ctx) { return *host_table(ctx).environment(ctx.host.object); }

bool host_code(const BuiltinContext& ctx, const Address& address, MorvexBytes& code, bool& is_cold) {
    code = MorvexBytes{nullptr, 0};
    const auto& host = host_table(ctx);
    // A host without a code callback counts as no answer, and `code` then stays empty.
    return host.code != nullptr && host.code(ctx.host.object, address.data(), &code, &is_cold);
}

}  // namespace ombrelix::evm
