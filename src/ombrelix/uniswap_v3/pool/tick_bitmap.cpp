/*
 * Maps a tick to one bit of a sparse word map and searches one word at a time. position splits a
 * compressed tick into a word and a bit, and word reads a word, with zero for an absent one. The
 * search masks the start's word and takes its nearest set bit. flip_tick toggles a bit through the
 * recorded reference, so the change is recorded with the map's other changes.
 */
#include "ombrelix/uniswap_v3/pool/tick_bitmap.hpp"

#include <fmt/format.h>

#include "ombrelix/uniswap_v3/math/bit_math.hpp"

namespace ombrelix::uniswap_v3 {

BitPosition TickBitmap::position(std::int32_t compressed) {
    // The arithmetic shift floors and the mask keeps the low eight bits, so compressed -1 gives
    // word -1, bit 255, and compressed 256 gives word 1, bit 0.
    return {static_cast<std::int16_t>(compressed >> 8), static_cast<std::uint8_t>(compressed & 0xff)};
}

U256 TickBitmap::word(std::int16_t word_position) const {
    auto it = find(word_position);
    return it == end() ? U256() : it->second;
}

NextTick TickBitmap::next_initialized_tick_within_one_word(std::int32_t tick, std::int32_t tick_spacing,
                                                           bool lte) const {
    OMBRELIX_CHECK(tick_spacing > 0, "tick spacing must be positive");
    std::int32_t compressed = tick / tick_spacing;
    // Division truncates toward zero: tick -5 with spacing 10 gives 0, which is corrected here to
    // -1, while tick -10 stays -1.
    if (tick < 0 && tick % tick_spacing != 0) --compressed;  // round toward negative infinity

    if (lte) {
        const BitPosition pos = position(compressed);
        // All the ones at or below the bit: (1 << bit) - 1 + (1 << bit).
        const U256 at_or_below = U256::max() >> (255u - pos.bit_position);
        const U256 masked = word(pos.word_position) & at_or_below;
        // With no set bit, the result is the word's lowest tick, bit 0: compressed 300 (bit 44)
        // gives 256 * spacing.
        if (masked.is_zero()) return {(compressed - pos.bit_position) * tick_spacing, false};
        const std::int32_t msb = 255 - std::int32_t(masked.countl_zero());
        // msb is the highest set bit at or below the start, and stepping back bit - msb compressed
        // ticks reaches it.
        return {(compressed - (pos.bit_position - msb)) * tick_spacing, true};
    }
    // Starting one compressed tick higher makes the search strictly above tick.
    const BitPosition pos = position(compressed + 1);
    // All the ones at or above the bit: ~((1 << bit) - 1).
    const U256 at_or_above = U256::max() << pos.bit_position;
    const U256 masked = word(pos.word_position) & at_or_above;
    // With none set, the result is the word's highest tick, bit 255.
    if (masked.is_zero()) return {(compressed + 1 + (255 - pos.bit_position)) * tick_spacing, false};
    const std::int32_t lsb = least_significant_bit(masked);
    return {(compressed + 1 + (lsb - pos.bit_position)) * tick_spacing, true};
}

}  // namespace ombrelix::uniswap_v3

namespace ombrelix::core {

using uniswap_v3::PoolError;
using uniswap_v3::TickBitmap;

Result<void, PoolError> RevertibleRef<TickBitmap>::flip_tick(std::int32_t tick, std::int32_t tick_spacing) {
    OMBRELIX_CHECK(tick_spacing > 0, "tick spacing must be positive");
    const std::int32_t remainder = tick % tick_spacing;
    if (remainder != 0) {
        return err(PoolError::message(
            fmt::format("Condition failed: `tick % tick_spacing == Signed::ZERO` ({} vs 0)", remainder)));
    }
    // The remainder is zero here, so this division is exact and needs no flooring.
    const uniswap_v3::BitPosition pos = TickBitmap::position(tick / tick_spacing);
    insert(pos.word_position, this->get().word(pos.word_position) ^ (num::U256(1u) << pos.bit_position));
    return {};
}

}  // namespace ombrelix::core
