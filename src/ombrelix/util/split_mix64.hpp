#pragma once
// SplitMix64 (Steele, Lea and Flood): a 64-bit counter scrambled by two multiply-xorshift rounds. Its use
// here is seeding other generators from a single word, as their published rules ask.
#include <cstdint>

namespace ombrelix::util {

class SplitMix64 {
public:
    explicit constexpr SplitMix64(std::uint64_t state) noexcept : state_(state) {}

    constexpr std::uint64_t next() noexcept {
        state_ += 0x9e3779b97f4a7c15ULL;
        std::uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }

private:
    std::uint64_t state_;
};

}  // namespace ombrelix::util
