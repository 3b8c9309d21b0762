#pragma once
// Loss-versus-rebalancing: the pool's running estimate of its price's variance rate per year (an
// exponentially weighted average over blocks), and each position's accrued loss at the rate
// sigma^2 * L * sqrt(P) / 4 while it is in range. Times come from the clock at whole seconds (a block without
// one at the first block's time); a clock without a time base fails the reading and changes nothing.
#include <cstdint>
#include <optional>
#include <string>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/core/block_clock.hpp"
#include "ombrelix/core/block_number.hpp"
#include "ombrelix/uniswap_v3/metrics/lvr_growth.hpp"

namespace ombrelix::uniswap_v3 {

// Where the loop of ProtocolLvr::integrated_variance last stopped: a reading at a later block carries it on
// instead of summing again every block since the pool's last update, which a pool that nobody trades would
// cost at every reading. Carried on, the sum is the loop's own bit for bit (the same additions in the same
// order), as the run carries on only from the same start: the pool's last update, its variance and its latest
// rate (as bits: any double, NaN included, matches itself alone) and the clock's times stamp. A cache, no
// part of any value.
struct LvrVarianceRun {
    struct Start {
        std::uint64_t block = 0;             // last_block
        std::uint64_t volatility_bits = 0;   // volatility
        std::uint64_t vol_delta_bits = 0;    // current_vol_delta
        std::optional<std::uint64_t> times;  // the clock's times stamp; none: nothing to carry on
        friend bool operator==(const Start&, const Start&) = default;
    };
    Start start;
    std::uint64_t intervals = 0;  // the intervals summed so far
    double v = 0.0;               // the last one's decayed variance (the start's volatility before any)
    std::int64_t t = 0;           // the last one's end in whole seconds (the start block's time before any)
    double sum = 0.0;
};

struct ProtocolLvr {
    core::BlockNumber last_block;
    double last_price = 0.0;         // the pool price at the last update
    double last_price_before = 0.0;  // the last price of the previous updated block
    double current_vol_delta = 0.0;  // the latest squared return per year of its interval
    double volatility = 0.0;         // weighted variance rate per year
    // The accrual rates summed over the pool's actions (not part of the stored form: a collector is written
    // with its positions settled, and read with the growth at zero).
    LvrGrowth growth{};

    // Takes the price `price` seen at `block`: several updates in one block all measure their return
    // against the previous updated block's last price, and the last one wins.
    Result<void, Error> update_volatility(const core::BlockClock& clock, std::uint64_t block, double price);
    // The variance accumulated from last_block over the intervals up to block + 1. It carries `run` on when
    // the run started from this state and the clock's times and summed no more intervals than asked, else
    // starts it again; a clock without a times stamp leaves `run` as it is and sums from last_block.
    Result<double, Error> integrated_variance(const core::BlockClock& clock, std::uint64_t block,
                                              LvrVarianceRun& run) const;
    // What an accrual at `block` adds per unit of active liquidity, before the factor 1/4: sqrt(P) times the
    // variance over the blocks since the last update (through `run`); none within the block of the last update.
    // The same for every position, so added to `growth` once per pool action.
    Result<std::optional<double>, Error> accrual_rate(const core::BlockClock& clock, std::uint64_t block,
                                                      LvrVarianceRun& run) const;

    std::string debug_text() const;
    friend bool operator==(const ProtocolLvr&, const ProtocolLvr&) = default;
};

struct PositionLvr {
    double active_liquidity = 0.0;  // whole-token liquidity while in range, else 0
    double last_delta = 0.0;        // kept at 0
    double lvr = 0.0;               // accrued loss in whole units of token1, up to its last settlement
    // The pool's growth when the position last settled (not part of the stored form, see ProtocolLvr).
    LvrGrowth growth_last{};

    // The loss over the blocks since the pool's last update (`rate`, the pool's accrual_rate at the current
    // block) is added with the liquidity the position had over them; then the position takes its new active
    // liquidity.
    void accrue(std::optional<double> rate, double new_active_liquidity);
    // Accrues what the pool's growth gained since the position last settled (nothing when it did not move),
    // then takes its new active liquidity. A position whose active liquidity only changes when it settles
    // thus accrues what an accrual at every pool action would.
    void settle(const LvrGrowth& growth, double new_active_liquidity);
    // The accrued loss as settling at the pool's `growth` would leave it.
    double settled_lvr(const LvrGrowth& growth) const;
    // The accrued loss, settled at the pool's growth, plus what an accrual at the block after `block` would
    // add (the pool's variance through `run`, which every position of the pool shares).
    Result<double, Error> value_at(const ProtocolLvr& pool, LvrVarianceRun& run, const core::BlockClock& clock,
                                   std::uint64_t block) const;

    std::string debug_text() const;
    friend bool operator==(const PositionLvr&, const PositionLvr&) = default;
};

}  // namespace ombrelix::uniswap_v3
