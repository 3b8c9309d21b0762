#pragma once
// One bit per usable tick, 256 compressed ticks (tick / spacing, rounded down) per word, so that a swap
// finds the next initialized tick without visiting every tick.
#include <cstdint>

#include "ombrelix/base/result.hpp"
#include "ombrelix/core/revertible_map.hpp"
#include "ombrelix/uniswap_v3/math/constants.hpp"
#include "ombrelix/uniswap_v3/pool_error.hpp"

namespace ombrelix::uniswap_v3 {

struct BitPosition {
    std::int16_t word_position;  // floor(compressed / 256)
    std::uint8_t bit_position;   // compressed modulo 256
};

struct NextTick {
    std::int32_t tick;
    bool initialized;
};

class TickBitmap : public core::RevertibleMap<std::int16_t, U256> {
public:
    using RevertibleMap::RevertibleMap;

    std::string debug_text() const;
    static BitPosition position(std::int32_t compressed);

    // The word at a position; an absent word reads as zero.
    U256 word(std::int16_t word_position) const;

    // The next initialized tick at or below `tick` (lte) or strictly above it, within the word of the
    // start; when none is set, the word's last tick in the direction of the search. Only reads.
    NextTick next_initialized_tick_within_one_word(std::int32_t tick, std::int32_t tick_spacing, bool lte) const;
};

}  // namespace ombrelix::uniswap_v3

// Recorded changes of the bitmap. Words are never removed, even when they return to zero.
template <>
class ombrelix::core::RevertibleRef<ombrelix::uniswap_v3::TickBitmap>
    : public ombrelix::core::RevertibleMapRef<ombrelix::uniswap_v3::TickBitmap> {
public:
    using RevertibleMapRef::RevertibleMapRef;

    // Toggles the tick's bit. A tick that is not a multiple of the spacing fails with the condition text
    // and changes nothing.
    Result<void, uniswap_v3::PoolError> flip_tick(std::int32_t tick, std::int32_t tick_spacing);
};
