#pragma once
// One recorded change of a pool state: what a single write replaced, named by the field it belongs to.
// Undoing the changes of a transaction newest first brings the state back to its checkpoint.
#include <cstdint>
#include <string_view>
#include <variant>

#include "ombrelix/core/eth_addr.hpp"
#include "ombrelix/core/map_change.hpp"
#include "ombrelix/core/pair.hpp"
#include "ombrelix/uniswap_v3/metrics/uniswap_v3_metrics_collector.hpp"
#include "ombrelix/uniswap_v3/pool/observation.hpp"
#include "ombrelix/uniswap_v3/pool/positions.hpp"
#include "ombrelix/uniswap_v3/pool/slot0.hpp"
#include "ombrelix/uniswap_v3/pool/tick.hpp"

namespace ombrelix::uniswap_v3 {

struct UniswapV3StateChange {
    // The name the type-erased revert reports when it is handed a change of another state.
    static constexpr std::string_view type_name = "uniswap_v3_native::protocol::UniswapV3StateChange";

    struct Liquidity {
        U128 previous;
    };
    struct FeeGrowthGlobal {
        core::Pair<U256> previous;
    };
    struct ProtocolFees {
        core::Pair<U128> previous;
    };
    // A field of slot0 was written: the whole previous slot0.
    struct Slot0Field {
        Slot0 previous;
    };
    struct PositionsEntry {
        core::MapChange<core::EthAddr, PositionsByRange> change;
    };
    struct TicksEntry {
        core::MapChange<std::int32_t, Tick> change;
    };
    struct TickBitmapEntry {
        core::MapChange<std::int16_t, U256> change;
    };
    struct ObservationsEntry {
        core::MapChange<std::uint16_t, Observation> change;
    };

    // One write of the metrics collector.
    struct MetricsCollectorField {
        MetricsCollectorChange change;
    };

    std::variant<Liquidity, FeeGrowthGlobal, ProtocolFees, Slot0Field, PositionsEntry, TicksEntry, TickBitmapEntry,
                 ObservationsEntry, MetricsCollectorField>
        kind;
};

}  // namespace ombrelix::uniswap_v3
