#pragma once
// PCG XSL RR 128/64 (O'Neill): a 128-bit linear congruential state with a 64-bit output, the generator of
// the price processes and of the simulator. Its whole state is two 128-bit words, saved with the run so
// that a restored run draws exactly the numbers the saved one would have drawn.
#include <bit>
#include <cstdint>
#include <string>

namespace ombrelix::util {

struct PcgRng {
    unsigned __int128 state = 0;
    unsigned __int128 increment = 0;  // odd once seeded; a restored value is kept as written

    // The 32 seed bytes come from the 32-bit PCG output of a 64-bit LCG started at `seed`, four bytes at a
    // time: the state is bytes 0 to 15, the increment bytes 16 to 31 (made odd), and the generator takes
    // one step past the seed before its first output.
    static PcgRng seed_from_u64(std::uint64_t seed) noexcept;

    // Advances, then folds the high half onto the low half and rotates by the top six bits.
    std::uint64_t next_u64() noexcept {
        state = state * kMultiplier + increment;
        const auto folded = static_cast<std::uint64_t>(state >> 64) ^ static_cast<std::uint64_t>(state);
        return std::rotr(folded, static_cast<int>(state >> 122));
    }
    // Uniform in [0, 1) with 53 random bits.
    double next_f64() noexcept { return static_cast<double>(next_u64() >> 11) * 0x1.0p-53; }
    // Uniform in (0, 1): never 0, so that its logarithm is finite.
    double next_open01() noexcept { return (static_cast<double>(next_u64() >> 12) + 0.5) * 0x1.0p-52; }

    // Shows no state: a generator's words tell nothing to a reader of logs.
    std::string debug_text() const { return "PcgRng { .. }"; }

    friend bool operator==(const PcgRng&, const PcgRng&) = default;

    static constexpr unsigned __int128 kMultiplier =
        (static_cast<unsigned __int128>(0x2360ED051FC65DA4ULL) << 64) | 0x4385DF649FCCF645ULL;
};

}  // namespace ombrelix::util
