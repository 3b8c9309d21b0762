#pragma once
// xoshiro256++ (Blackman and Vigna): 256 bits of state, 64-bit outputs. Seeding follows the authors'
// reference rules so that a seed gives the same stream on every machine: the 32 seed bytes are the four
// state words, little-endian, and the all-zero seed (a fixed point of the generator) is replaced by four
// SplitMix64 outputs from 0.
#include <array>
#include <cstdint>
#include <span>

#include "ombrelix/util/split_mix64.hpp"

namespace ombrelix::util {

class Xoshiro256PlusPlus {
public:
    static constexpr Xoshiro256PlusPlus from_seed(std::span<const std::uint8_t, 32> seed) noexcept {
        Xoshiro256PlusPlus rng;
        bool all_zero = true;
        for (std::size_t word = 0; word < 4; ++word) {
            std::uint64_t value = 0;
            for (std::size_t byte = 0; byte < 8; ++byte) {
                value |= std::uint64_t{seed[word * 8 + byte]} << (8 * byte);
            }
            rng.s_[word] = value;
            all_zero = all_zero && value == 0;
        }
        if (all_zero) return from_u64(0);
        return rng;
    }

    // The state filled from SplitMix64 started at `seed`.
    static constexpr Xoshiro256PlusPlus from_u64(std::uint64_t seed) noexcept {
        Xoshiro256PlusPlus rng;
        SplitMix64 mix(seed);
        for (auto& word : rng.s_) word = mix.next();
        return rng;
    }

    constexpr std::uint64_t next() noexcept {
        const std::uint64_t result = rotl(s_[0] + s_[3], 23) + s_[0];
        const std::uint64_t t = s_[1] << 17;
        s_[2] ^= s_[0];
        s_[3] ^= s_[1];
        s_[1] ^= s_[2];
        s_[0] ^= s_[3];
        s_[2] ^= t;
        s_[3] = rotl(s_[3], 45);
        return result;
    }

private:
    constexpr Xoshiro256PlusPlus() noexcept = default;
    static constexpr std::uint64_t rotl(std::uint64_t x, int k) noexcept { return (x << k) | (x >> (64 - k)); }

    std::array<std::uint64_t, 4> s_{};
};

}  // namespace ombrelix::util
