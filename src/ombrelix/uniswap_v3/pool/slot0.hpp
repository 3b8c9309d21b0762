#pragma once
// The pool's first storage slot: price, tick, oracle bookkeeping, protocol fee setting and lock.
#include <cstdint>
#include <string>

#include "ombrelix/uniswap_v3/math/constants.hpp"

namespace ombrelix::uniswap_v3 {

struct Slot0 {
    U160 sqrt_price_x96;
    std::int32_t tick = 0;  // i24
    std::uint16_t observation_index = 0;
    std::uint16_t observation_cardinality = 0;
    std::uint16_t observation_cardinality_next = 0;
    // Low four bits: protocol share of swaps of token0 for token1; high four bits: the other direction.
    std::uint8_t fee_protocol = 0;
    // False while a swap runs.
    bool unlocked = false;

    // The diagnostic form: the record's name and its fields in declaration order.
    std::string debug_text() const;

    friend bool operator==(const Slot0&, const Slot0&) = default;
};

}  // namespace ombrelix::uniswap_v3
