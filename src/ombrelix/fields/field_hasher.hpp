#pragma once
// The hasher that field objects feed themselves into, so that a SimulationField hashes consistently with
// its equality whatever kind of field object it holds. Fields are map keys of every collected metric.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ombrelix::fields {

class FieldHasher {
public:
    void write_u64(std::uint64_t value) noexcept { state_ = mix(state_ ^ value); }
    void write_bool(bool value) noexcept { write_u64(value ? 1 : 0); }
    // Length first, so that ("ab", "c") and ("a", "bc") differ.
    void write_text(std::string_view text) noexcept {
        write_u64(text.size());
        std::uint64_t word = 0;
        std::size_t filled = 0;
        for (unsigned char c : text) {
            word |= std::uint64_t{c} << (8 * filled);
            if (++filled == 8) {
                write_u64(word);
                word = 0;
                filled = 0;
            }
        }
        if (filled != 0) write_u64(word);
    }
    std::size_t finish() const noexcept { return static_cast<std::size_t>(mix(state_)); }

private:
    // The finaliser of SplitMix64: every input bit affects every output bit.
    static std::uint64_t mix(std::uint64_t z) noexcept {
        z += 0x9e3779b97f4a7c15ULL;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }

    std::uint64_t state_ = 0;
};

}  // namespace ombrelix::fields
