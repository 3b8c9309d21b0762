/*
 * Tests TickBitmap in four ways: the word and bit that a compressed tick maps to, setting and
 * clearing bits with flip_tick, refusing ticks off the spacing, and finding the next initialized
 * tick within one 256-bit word. Writes go through a Checkpoint ref on the bitmap. Reads such as
 * word, count and next_initialized_tick_within_one_word are made on the bitmap itself.
 */
#include <gtest/gtest.h>

#include "ombrelix/uniswap_v3/pool/tick_bitmap.hpp"
#include "pool_fixture.hpp"

namespace ombrelix::uniswap_v3 {
namespace {

using ChangeLog = testing::Checkpoint<TickBitmap>;

// The word is the compressed tick divided by 256 rounding down, and the bit is the remainder in
// [0, 255]. So -1 gives word -1 bit 255, -256 gives word -1 bit 0, and 256 gives word 1 bit 0.
TEST(TickBitmap, Positions) {
    struct Case {
        std::int32_t compressed;
        std::int16_t word;
        std::uint8_t bit;
    };
    for (const Case& c : {Case{-1, -1, 255}, Case{-256, -1, 0}, Case{255, 0, 255}, Case{256, 1, 0}}) {
        const BitPosition p = TickBitmap::position(c.compressed);
        EXPECT_EQ(p.word_position, c.word) << c.compressed;
        EXPECT_EQ(p.bit_position, c.bit) << c.compressed;
    }
}

// Tick 120 at spacing 60 compresses to 2, so bit 2 is set and the word reads 4. A second flip
// clears it, but word 0 stays in the map with value zero.
TEST(TickBitmap, FlipSetsAndClearsButKeepsTheWord) {
    TickBitmap bitmap;
    ChangeLog log;
    auto ref = log.ref(bitmap);
    ASSERT_TRUE(ref.flip_tick(120, 60).ok());
    EXPECT_EQ(bitmap.word(0), U256(4u));
    ASSERT_TRUE(ref.flip_tick(120, 60).ok());
    ASSERT_EQ(bitmap.count(0), 1u);
    EXPECT_EQ(bitmap.word(0), U256());
}

// 5 and -5 are not multiples of 10, so flip_tick refuses both without touching the bitmap or
// writing a record.
TEST(TickBitmap, FlipRefusesTicksOffTheSpacing) {
    TickBitmap bitmap;
    ChangeLog log;
    auto ref = log.ref(bitmap);
    EXPECT_EQ(ref.flip_tick(5, 10).error().text(), "Condition failed: `tick % tick_spacing == Signed::ZERO` (5 vs 0)");
    EXPECT_EQ(ref.flip_tick(-5, 10).error().text(),
              "Condition failed: `tick % tick_spacing == Signed::ZERO` (-5 vs 0)");
    EXPECT_TRUE(bitmap.empty());
    EXPECT_TRUE(log.empty());
}

// Only tick 78 is set, at spacing 1. Searching at or below from 78 finds 78 itself; from 77
// nothing lies below in word 0, so the result is that word's start, 0, uninitialized. Searching
// above starts one past the tick: 77 finds 78, 78 runs to word 0's end at 255, 255 runs into word
// 1 and ends at 511, and -257 searching down ends at word -2's start, -512.
TEST(TickBitmap, NextInitializedTickWithinOneWord) {
    TickBitmap bitmap;
    ChangeLog log;
    ASSERT_TRUE(log.ref(bitmap).flip_tick(78, 1).ok());
    struct Case {
        std::int32_t tick;
        bool lte;
        NextTick next;
    };
    const Case cases[] = {
        {78, true, {78, true}},    {77, true, {0, false}},     {77, false, {78, true}},
        {78, false, {255, false}}, {255, false, {511, false}}, {-257, true, {-512, false}},
    };
    for (const Case& c : cases) {
        const NextTick next = bitmap.next_initialized_tick_within_one_word(c.tick, 1, c.lte);
        EXPECT_EQ(next.tick, c.next.tick) << c.tick << " lte " << c.lte;
        EXPECT_EQ(next.initialized, c.next.initialized) << c.tick << " lte " << c.lte;
    }
    // Compression rounds toward negative infinity: -61 with spacing 60 is -2, -60 is -1.
    EXPECT_EQ(TickBitmap().next_initialized_tick_within_one_word(-61, 60, true).tick, -2 * 60 - 254 * 60);
    EXPECT_EQ(TickBitmap().next_initialized_tick_within_one_word(-60, 60, true).tick, -256 * 60);
}

}  // namespace
}  // namespace ombrelix::uniswap_v3
