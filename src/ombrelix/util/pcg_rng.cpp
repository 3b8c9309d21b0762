/*
 * Seeds the 128-bit generator from one 64-bit word. Eight 32-bit outputs of a smaller PCG fill the
 * state and increment words, lowest word first.
 */
#include "ombrelix/util/pcg_rng.hpp"

#include <array>

namespace ombrelix::util {
namespace {

// One output of PCG-32 (XSH RR) over a 64-bit state, after advancing it.
std::uint32_t pcg32_step(std::uint64_t& x) noexcept {
    x = x * 6364136223846793005ULL + 11634580027462260723ULL;
    // The xorshift mixes the high state bits down before the 32-bit result is taken.
    const auto xorshifted = static_cast<std::uint32_t>(((x >> 18) ^ x) >> 27);
    // `x >> 59` keeps the top five bits, a rotation of 0 to 31.
    return std::rotr(xorshifted, static_cast<int>(x >> 59));
}

unsigned __int128 little_endian_u128(const std::array<std::uint32_t, 8>& words, std::size_t first) noexcept {
    unsigned __int128 value = 0;
    for (std::size_t k = 0; k < 4; ++k) value |= static_cast<unsigned __int128>(words[first + k]) << (32 * k);
    return value;
}

}  // namespace

PcgRng PcgRng::seed_from_u64(std::uint64_t seed) noexcept {
    std::array<std::uint32_t, 8> words{};
    std::uint64_t x = seed;
    for (auto& word : words) word = pcg32_step(x);
    // Words 0 to 3 form the state and 4 to 7 the increment. The `| 1` makes the increment odd,
    // which a full-period LCG requires.
    PcgRng rng{little_endian_u128(words, 0), little_endian_u128(words, 4) | 1};
    // The increment is added and one LCG step taken, so the first `next_u64` already works from a
    // mixed state.
    rng.state += rng.increment;
    rng.state = rng.state * kMultiplier + rng.increment;
    return rng;
}

}  // namespace ombrelix::util
