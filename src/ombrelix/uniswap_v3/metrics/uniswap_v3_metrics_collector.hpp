#pragma once
// What a native pool keeps for the simulation's metrics: its last tick, liquidity and price, the net
// liquidity of every tick, swap volumes and fees, its loss-versus-rebalancing, and the metrics and labels of
// every owned position. The pool state carries it so that it is copied, stored and undone with the pool; it
// is written only through the pool state's recording reference (collector_updates.hpp).
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

#include "ombrelix/core/eth_addr.hpp"
#include "ombrelix/core/pair.hpp"
#include "ombrelix/core/shared_str.hpp"
#include "ombrelix/core/token_symbol.hpp"
#include "ombrelix/uniswap_v3/math/constants.hpp"
#include "ombrelix/uniswap_v3/metrics/lvr.hpp"
#include "ombrelix/uniswap_v3/metrics/position_metrics.hpp"

namespace ombrelix::uniswap_v3 {

// What a pool's collector starts from when the pool is built.
struct MetricsCollectorStart {
    std::string_view id;  // the pool's identifier as text
    core::Pair<core::TokenSymbol> tokens;
    core::Pair<std::uint8_t> token_decimals;
    std::uint32_t fee = 0;
    std::int32_t tick_spacing = 1;
    std::int32_t tick = 0;
    U128 liquidity;
    U160 sqrt_price_x96;
    std::map<std::int32_t, I128> ticks_liquidity_net;
    std::uint64_t start_block = 0;
};

using PositionMetricsByRange = std::unordered_map<TickRange, PositionMetrics>;
using LabeledRanges = std::unordered_map<core::SharedStr, TickRange>;

// One recorded write of the collector, holding what undoes it.
struct MetricsCollectorChange {
    struct LastTick {
        std::int32_t previous;
    };
    struct LastLiquidity {
        U128 previous;
    };
    struct LastSqrtPrice {
        U160 previous;
    };
    struct TotalVolume {
        core::Pair<double> previous;
    };
    struct TotalFee {
        core::Pair<double> previous;
    };
    struct Lvr {
        ProtocolLvr previous;
    };
    struct TickNet {
        std::int32_t tick;
        std::optional<I128> previous;
    };
    struct OwnerPositionsCreated {
        core::EthAddr owner;
    };
    struct Position {
        core::EthAddr owner;
        TickRange range;
        std::optional<PositionMetrics> previous;
    };
    struct PositionLvrField {
        core::EthAddr owner;
        TickRange range;
        PositionLvr previous;
    };
    struct PositionLabel {
        core::EthAddr owner;
        TickRange range;
        std::optional<core::SharedStr> previous;
    };
    struct OwnerLabelsCreated {
        core::EthAddr owner;
    };
    struct LabelEntry {
        core::EthAddr owner;
        core::SharedStr label;
        std::optional<TickRange> previous;
    };

    std::variant<LastTick, LastLiquidity, LastSqrtPrice, TotalVolume, TotalFee, Lvr, TickNet, OwnerPositionsCreated,
                 Position, PositionLvrField, PositionLabel, OwnerLabelsCreated, LabelEntry>
        kind;
};

struct UniswapV3MetricsCollector {
    core::SharedStr id;
    std::uint32_t fee = 0;               // u24
    std::int32_t tick_spacing = 0;       // i24
    core::Pair<core::SharedStr> tokens;  // the token symbols' texts, read back as token symbols
    core::Pair<std::uint8_t> token_decimals;
    std::int32_t last_tick = 0;
    U128 last_liquidity;
    U160 last_sqrt_price_x96;
    std::map<std::int32_t, I128> ticks_liquidity_net;
    core::Pair<double> total_volume;
    core::Pair<double> total_fee;
    ProtocolLvr lvr;
    std::unordered_map<core::EthAddr, PositionMetricsByRange> positions;
    std::unordered_map<core::EthAddr, LabeledRanges> labeled_positions;

    // Zero volumes and fees, no positions, and loss-versus-rebalancing started at the start block with the
    // start price.
    static UniswapV3MetricsCollector create(const MetricsCollectorStart& start);

    // The pool price of token0 in whole units of token1, and its square root, from last_sqrt_price_x96.
    double price() const;
    double sqrt_price() const;
    const PositionMetrics* find(const core::EthAddr& owner, const TickRange& range) const;

    void revert(MetricsCollectorChange&& change);

    std::string debug_text() const;
    friend bool operator==(const UniswapV3MetricsCollector&, const UniswapV3MetricsCollector&) = default;
};

}  // namespace ombrelix::uniswap_v3
