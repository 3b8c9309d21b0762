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
#include <utility>
#include <variant>
#include <vector>

#include "ombrelix/core/cached.hpp"
#include "ombrelix/core/eth_addr.hpp"
#include "ombrelix/core/pair.hpp"
#include "ombrelix/core/shared_str.hpp"
#include "ombrelix/core/token_symbol.hpp"
#include "ombrelix/uniswap_v3/math/constants.hpp"
#include "ombrelix/uniswap_v3/metrics/lvr.hpp"
#include "ombrelix/uniswap_v3/metrics/position_metrics.hpp"
#include "ombrelix/uniswap_v3/metrics/tracked_ranges.hpp"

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

// In the order of their keys, as the pool's positions: an owner's metrics are summed over its ranges in one
// order in a run, its fork and a run restored from any document.
using PositionMetricsByRange = std::map<TickRange, PositionMetrics>;
using LabeledRanges = std::map<core::SharedStr, TickRange>;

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
    struct PositionAccountsField {
        core::EthAddr owner;
        TickRange range;
        PositionAccounts previous;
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
                 Position, PositionLvrField, PositionAccountsField, PositionLabel, OwnerLabelsCreated, LabelEntry>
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
    std::map<core::EthAddr, PositionMetricsByRange> positions;
    std::map<core::EthAddr, LabeledRanges> labeled_positions;
    // The positions with liquidity by their bounds: derived from `positions`, built on first use and kept
    // up to date by position_written and revert. Only the pool's updates use it, one thread at a time, so a
    // const collector may build and move it.
    mutable core::Cached<std::optional<TrackedRanges>> tracked_ranges;
    // Where the integrated variance of `lvr` last stopped, for the next reading to carry on: the positions'
    // loss-versus-rebalancing at every observation and the pool's accrual at its actions read through it. It
    // depends only on `lvr` and the clock's times, and is never undone. Only the pool's step reads it, one
    // thread at a time, so a const collector may move it.
    mutable core::Cached<LvrVarianceRun> lvr_run;

    // Zero volumes and fees, no positions, and loss-versus-rebalancing started at the start block with the
    // start price.
    static UniswapV3MetricsCollector create(const MetricsCollectorStart& start);

    // The pool price of token0 in whole units of token1, and its square root, from last_sqrt_price_x96.
    double price() const;
    double sqrt_price() const;
    const PositionMetrics* find(const core::EthAddr& owner, const TickRange& range) const;
    // The owned positions with liquidity whose range meets [low, high] (lower <= high, upper >= low), ordered
    // by range then owner; last_tick lies within [low, high].
    std::vector<std::pair<core::EthAddr, TickRange>> positions_meeting(std::int32_t low, std::int32_t high) const;
    // Follows a write of the owner's position over `range` in tracked_ranges.
    void position_written(const core::EthAddr& owner, const TickRange& range);

    // The collector's value: every position's loss-versus-rebalancing settled at the pool's growth, the
    // growth and the positions' marks cleared. The stored form, the debug text and the comparison (of every
    // member, the caches comparing equal) show it.
    UniswapV3MetricsCollector settled() const;

    void revert(MetricsCollectorChange&& change);

    std::string debug_text() const;
    friend bool operator==(const UniswapV3MetricsCollector& a, const UniswapV3MetricsCollector& b);
};

}  // namespace ombrelix::uniswap_v3
