// The generators against the outputs their authors' reference C code gives (xoshiro256plusplus.c and
// splitmix64.c), as other ports publish them.
#include <array>
#include <cstdint>

#include <gtest/gtest.h>

#include "ombrelix/util/split_mix64.hpp"
#include "ombrelix/util/xoshiro256pp.hpp"

namespace ombrelix::util {
namespace {

TEST(Xoshiro256PlusPlus, MatchesTheReferenceOutputs) {
    // State words 1, 2, 3, 4, each little-endian in the seed bytes.
    std::array<std::uint8_t, 32> seed{};
    // Only the lowest byte of each little-endian 8-byte word is set, at offsets 0, 8, 16 and 24,
    // giving state words 1, 2, 3 and 4.
    for (std::size_t word = 0; word < 4; ++word) seed[word * 8] = static_cast<std::uint8_t>(word + 1);
    auto rng = Xoshiro256PlusPlus::from_seed(seed);
    const std::uint64_t expected[] = {41943041u,
                                      58720359u,
                                      3588806011781223u,
                                      3591011842654386u,
                                      9228616714210784205u,
                                      9973669472204895162u,
                                      14011001112246962877u,
                                      12406186145184390807u,
                                      15849039046786891736u,
                                      10450023813501588000u};
    // Each call to next must give the listed values in exactly this order, starting from that
    // state.
    for (const std::uint64_t value : expected) EXPECT_EQ(rng.next(), value);
}

// An all-zero state would make xoshiro produce zero forever. The test requires from_seed on zero
// bytes to produce the same stream as from_u64(0).
TEST(Xoshiro256PlusPlus, AllZeroSeedIsReplacedBySplitMix64FromZero) {
    const std::array<std::uint8_t, 32> zero{};
    auto from_zero_seed = Xoshiro256PlusPlus::from_seed(zero);
    auto from_split_mix = Xoshiro256PlusPlus::from_u64(0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(from_zero_seed.next(), from_split_mix.next());
    // A fresh generator from the zero seed must not start with zero.
    EXPECT_NE(Xoshiro256PlusPlus::from_seed(zero).next(), 0u);
}

TEST(SplitMix64, MatchesTheReferenceOutputs) {
    SplitMix64 rng(1477776061723855037u);
    const std::uint64_t expected[] = {1985237415132408290u,  2979275885539914483u,  13511426838097143398u,
                                      8488337342461049707u,  15141737807933549159u, 17093170987380407015u,
                                      16389528042912955399u, 13177319091862933652u, 10841969400225389492u,
                                      17094824097954834098u};
    // Each output must match in sequence from the given seed.
    for (const std::uint64_t value : expected) EXPECT_EQ(rng.next(), value);

    // A zero seed is valid here and still gives nonzero outputs, because SplitMix64 adds its
    // constant increment to the state before mixing.
    SplitMix64 from_zero(0);
    for (const std::uint64_t value :
         {0xe220a8397b1dcdafu, 0x6e789e6aa1b965f4u, 0x06c45d188009454fu, 0xf88bb8a8724c81ecu}) {
        EXPECT_EQ(from_zero.next(), value);
    }
}

}  // namespace
}  // namespace ombrelix::util
