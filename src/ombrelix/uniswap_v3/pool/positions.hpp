#pragma once
// The pool's positions: owner address, then tick range, to position.
#include <unordered_map>

#include "ombrelix/core/eth_addr.hpp"
#include "ombrelix/uniswap_v3/pool/pool_state_change.hpp"
#include "ombrelix/uniswap_v3/pool/position.hpp"

namespace ombrelix::uniswap_v3 {

struct Positions {
    using Inner = std::unordered_map<TickRange, Position>;
    std::unordered_map<core::EthAddr, Inner> map;

    // The position, or nullptr when the owner holds none over that range.
    const Position* find(const core::EthAddr& owner, const TickRange& range) const;

    friend bool operator==(const Positions&, const Positions&) = default;
};

// Recorded changes of the positions.
class PositionsRef {
public:
    PositionsRef(Positions& positions, UniswapV3StateRecorder& recorder) : positions_(positions), recorder_(recorder) {}

    // The position, created with all fields zero (and the owner's map with it) when missing; each
    // creation is recorded.
    const Position& entry_or_default(const core::EthAddr& owner, const TickRange& range);
    // Replaces an existing position, recording its previous value.
    void set(const core::EthAddr& owner, const TickRange& range, const Position& value);

private:
    Positions& positions_;
    UniswapV3StateRecorder& recorder_;
};

}  // namespace ombrelix::uniswap_v3
