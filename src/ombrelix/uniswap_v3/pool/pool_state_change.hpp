#pragma once
// One recorded change of a pool state: the old value of what a single write replaced. Undoing the changes
// of a transaction newest first brings the state back to its checkpoint.
#include <cstdint>
#include <optional>
#include <variant>

#include "ombrelix/core/eth_addr.hpp"
#include "ombrelix/core/pair.hpp"
#include "ombrelix/uniswap_v3/pool/observation.hpp"
#include "ombrelix/uniswap_v3/pool/position.hpp"
#include "ombrelix/uniswap_v3/pool/slot0.hpp"
#include "ombrelix/uniswap_v3/pool/tick.hpp"

namespace ombrelix::uniswap_v3 {

struct UniswapV3StateChange {
    struct Liquidity {
        U128 previous;
    };
    struct FeeGrowthGlobal {
        core::Pair<U256> previous;
    };
    struct ProtocolFees {
        core::Pair<U128> previous;
    };
    struct Slot0Field {  // any field of slot0: the whole old slot0 is kept
        Slot0 previous;
    };
    // A map entry was created, replaced or removed; `previous` is what the key held (none: it was absent).
    struct TicksEntry {
        std::int32_t tick;
        std::optional<Tick> previous;
    };
    struct TickBitmapEntry {
        std::int16_t word_position;
        std::optional<U256> previous;
    };
    struct ObservationsEntry {
        std::uint16_t index;
        std::optional<Observation> previous;
    };
    // An owner's inner map of positions was created.
    struct PositionsOwnerAdded {
        core::EthAddr owner;
    };
    struct PositionsEntry {
        core::EthAddr owner;
        TickRange range;
        std::optional<Position> previous;
    };

    std::variant<Liquidity, FeeGrowthGlobal, ProtocolFees, Slot0Field, TicksEntry, TickBitmapEntry, ObservationsEntry,
                 PositionsOwnerAdded, PositionsEntry>
        kind;
};

// Receives each change at the moment it is made (the open checkpoint's change log).
class UniswapV3StateRecorder {
public:
    virtual ~UniswapV3StateRecorder() = default;
    virtual void record(UniswapV3StateChange change) = 0;
};

}  // namespace ombrelix::uniswap_v3
