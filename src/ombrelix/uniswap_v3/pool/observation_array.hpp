#pragma once
// The oracle's ring of observations, kept as a map holding only the written slots. Unlike the core
// contract, reading the current values stores the refreshed newest observation, and nothing in the pool
// grows the ring.
#include <cstdint>
#include <utility>

#include "ombrelix/base/result.hpp"
#include "ombrelix/core/revertible_map.hpp"
#include "ombrelix/uniswap_v3/pool/observation.hpp"
#include "ombrelix/uniswap_v3/pool_error.hpp"

namespace ombrelix::uniswap_v3 {

struct Cumulatives {
    num::I56 tick_cumulative;
    U160 seconds_per_liquidity_cumulative_x128;

    friend bool operator==(const Cumulatives&, const Cumulatives&) = default;
};

// (index, cardinality) after a write, or (cardinality, cardinality_next) after initialize.
struct RingUpdate {
    std::uint16_t first;
    std::uint16_t second;

    friend bool operator==(const RingUpdate&, const RingUpdate&) = default;
};

class ObservationArray : public core::RevertibleMap<std::uint16_t, Observation> {
public:
    using RevertibleMap::RevertibleMap;

    std::string debug_text() const;
    // The observation at an index; an empty slot reads as all zero and uninitialized.
    const Observation& get(std::uint16_t index) const;

    // The cumulatives seconds_ago > 0 before `time`, interpolated between the observations around it;
    // "OLD" when the target precedes the oldest observation. Only reads (the pool never asks for the past).
    Result<Cumulatives, PoolError> observe_past(std::uint32_t time, std::uint32_t seconds_ago, std::int32_t tick,
                                                std::uint16_t index, const U128& liquidity,
                                                std::uint16_t cardinality) const;
};

}  // namespace ombrelix::uniswap_v3

// Recorded changes of the observations.
template <>
class ombrelix::core::RevertibleRef<ombrelix::uniswap_v3::ObservationArray>
    : public ombrelix::core::RevertibleMapRef<ombrelix::uniswap_v3::ObservationArray> {
public:
    using RevertibleMapRef::RevertibleMapRef;

    // Stores the first observation at index 0; returns (cardinality, cardinality_next) = (1, 1).
    uniswap_v3::RingUpdate initialize(std::uint32_t time);

    // Writes an observation for block_timestamp after the one at index, at most one per block time; the
    // ring grows to cardinality_next only when the newest observation sits in its last slot.
    // Returns (index_updated, cardinality_updated).
    uniswap_v3::RingUpdate write(std::uint16_t index, std::uint32_t block_timestamp, std::int32_t tick,
                                 const num::U128& liquidity, std::uint16_t cardinality, std::uint16_t cardinality_next);

    // The cumulatives at time - seconds_ago. With seconds_ago 0 (the pool's only use) the newest
    // observation is brought to `time` and stored.
    Result<uniswap_v3::Cumulatives, uniswap_v3::PoolError> observe(std::uint32_t time, std::uint32_t seconds_ago,
                                                                   std::int32_t tick, std::uint16_t index,
                                                                   const num::U128& liquidity,
                                                                   std::uint16_t cardinality);
};
