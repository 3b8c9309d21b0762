#pragma once
// The values of one owned position at an observation: its active liquidity and token amounts, its value
// and its static portfolio's value in the numeraire, its impermanent and permanent losses and its
// loss-versus-rebalancing. Sums over an owner's positions start from -0.0, so that no positions give -0.0.
#include <cstdint>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/core/block_clock.hpp"
#include "ombrelix/uniswap_v3/metrics/lvr.hpp"
#include "ombrelix/uniswap_v3/metrics/position_metrics.hpp"
#include "ombrelix/uniswap_v3/pool/position.hpp"

namespace ombrelix::uniswap_v3 {

enum class PositionValue : std::uint8_t {
    ActiveLiquidity,
    Token0Amount,
    Token1Amount,
    NetPosition,
    AbsImpermanentLoss,
    PercImpermanentLoss,
    StaticPtfValue,
    PermanentLoss,
    LossVersusRebalancing,
};

// Whether the value is in the numeraire (and so needs the numeraire price of token1).
bool needs_numeraire(PositionValue value);

// What the observation knows of the pool: the price P of token0 in token1, its scaled square root X, the
// scale of raw liquidity to whole tokens, the numeraire price of token1 (read only when needed), the pool's
// tick, and for loss-versus-rebalancing the pool's state and its variance run with the observed block.
struct ValuationInputs {
    double price = 0.0;
    double sqrt_price = 0.0;
    double liquidity_scale = 0.0;
    double numeraire = 0.0;
    std::int32_t tick = 0;
    const ProtocolLvr& pool_lvr;
    LvrVarianceRun& lvr_run;
    const core::BlockClock& clock;
    std::uint64_t block = 0;
};

// Only loss-versus-rebalancing can fail: its clock may have no time base.
Result<double, Error> position_value(PositionValue value, const TickRange& range, const PositionMetrics& m,
                                     const ValuationInputs& in);

}  // namespace ombrelix::uniswap_v3
