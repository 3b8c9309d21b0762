/*
 * Keeps the pool's variance rate of price as an exponentially weighted average per block and turns
 * it into each position's loss-versus-rebalancing. update_volatility runs at pool actions.
 * accrual_rate and value_at integrate the variance from the last update over block intervals whose
 * lengths in years come from the clock. Positions accrue that rate times their active liquidity
 * over four.
 */
#include "ombrelix/uniswap_v3/metrics/lvr.hpp"

#include <bit>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "ombrelix/record/float_text.hpp"

namespace ombrelix::uniswap_v3 {
namespace {

constexpr double decay = 0.94;
constexpr double new_weight = 1.0 - decay;  // 0.06000000000000005
constexpr double seconds_per_year = 31536000.0;

Result<std::int64_t, Error> seconds_at(const core::BlockClock& clock, std::uint64_t block) {
    const record::UtcDateTime time = OMBRELIX_TRY(clock.time_or_first(block));
    return time.seconds;
}

double years_between(std::int64_t a, std::int64_t b) {
    return static_cast<double>(a > b ? a - b : b - a) / seconds_per_year;
}

}  // namespace

Result<void, Error> ProtocolLvr::update_volatility(const core::BlockClock& clock, std::uint64_t block, double price) {
    const std::int64_t t1 = OMBRELIX_TRY(seconds_at(clock, block));
    // The interval measured runs from the previous block to this one. At block 0 both times are
    // the same, so dt is 0. Both times are read before anything changes.
    const std::int64_t t0 = OMBRELIX_TRY(seconds_at(clock, block == 0 ? 0 : block - 1));
    double reference = last_price_before;
    // On the first update in a new block, the previous block's last price becomes the reference.
    // The latest rate is folded in once, then decays over the n - 1 blocks without updates: from
    // block 100 to 103 the volatility becomes (0.94 v + 0.06 d) * 0.94^2.
    if (block != last_block.value) {
        reference = last_price;
        last_price_before = last_price;
        const auto n =
            static_cast<std::int32_t>(block > last_block.value ? block - last_block.value : last_block.value - block);
        volatility = (decay * volatility + new_weight * current_vol_delta) * std::pow(decay, n - 1);
    }
    last_price = price;
    const double dt = years_between(t1, t0);
    // Two blocks with one timestamp (every update at block 0) measure no interval: the last rate stays.
    if (dt != 0.0) {
        // For example, price 101 against 100 over 12 seconds gives r = 0.01 and a rate of 0.0001 /
        // (12 / 31536000) = 262.8.
        const double r = price / reference - 1.0;
        current_vol_delta = r * r / dt;
    }
    last_block.value = block;
    return {};
}

Result<double, Error> ProtocolLvr::integrated_variance(const core::BlockClock& clock, std::uint64_t block,
                                                       LvrVarianceRun& run) const {
    const std::uint64_t c = last_block.value;
    const std::uint64_t n = block > c ? block - c : c - block;
    const LvrVarianceRun::Start start{c, std::bit_cast<std::uint64_t>(volatility),
                                      std::bit_cast<std::uint64_t>(current_vol_delta), clock.times_stamp()};
    LvrVarianceRun scratch;
    // Without a times stamp a local run is used, so the caller's run is left untouched and the sum
    // starts over each time.
    LvrVarianceRun& r = start.times ? run : scratch;
    // Intervals 0..n are asked for: a run that summed beyond them, or from another start, cannot be carried on.
    if (!start.times || !(r.start == start) || (r.intervals > 0 && r.intervals - 1 > n)) {
        const std::int64_t t = OMBRELIX_TRY(seconds_at(clock, c));
        r = LvrVarianceRun{start, 0, volatility, t, 0.0};
    }
    for (; r.intervals <= n; ++r.intervals) {
        const std::uint64_t i = r.intervals;
        // Only interval 0 folds in the latest rate, so interval i's variance is (0.94 v + 0.06 d)
        // * 0.94^i. That is what update_volatility would set at block c + i + 1.
        const double v = decay * r.v + (i == 0 ? new_weight * current_vol_delta : 0.0);
        // Interval i runs from block c + i to c + i + 1, and its end block saturates instead of
        // wrapping.
        const std::uint64_t next = c + i + 1 < c ? std::numeric_limits<std::uint64_t>::max() : c + i + 1;
        const std::int64_t t_next = OMBRELIX_TRY(seconds_at(clock, next));
        r.sum += years_between(t_next, r.t) * v;
        r.v = v;
        r.t = t_next;
    }
    return r.sum;
}

Result<std::optional<double>, Error> ProtocolLvr::accrual_rate(const core::BlockClock& clock, std::uint64_t block,
                                                               LvrVarianceRun& run) const {
    if (block == last_block.value) return std::optional<double>();
    // Asking up to block - 1 sums the intervals that end at `block` at the latest.
    const double variance = OMBRELIX_TRY(integrated_variance(clock, block == 0 ? 0 : block - 1, run));
    return std::optional(std::sqrt(last_price) * variance);
}

std::string ProtocolLvr::debug_text() const {
    return fmt::format(
        "ProtocolLvr {{ last_block: BlockNumber({}), last_price: {}, last_price_before: {}, current_vol_delta: {}, "
        "volatility: {} }}",
        last_block.value, record::plain_float_text(last_price), record::plain_float_text(last_price_before),
        record::plain_float_text(current_vol_delta), record::plain_float_text(volatility));
}

void PositionLvr::accrue(std::optional<double> rate, double new_active_liquidity) {
    // The accrued loss uses the liquidity held before this change, and 0.25 is the rate's factor
    // of 1/4.
    if (rate) lvr += *rate * active_liquidity * 0.25;
    active_liquidity = new_active_liquidity;
}

void PositionLvr::settle(const LvrGrowth& growth, double new_active_liquidity) {
    accrue(growth == growth_last ? std::nullopt : std::optional(growth.since(growth_last)), new_active_liquidity);
    growth_last = growth;
}

double PositionLvr::settled_lvr(const LvrGrowth& growth) const {
    if (growth == growth_last) return lvr;
    // Growth not yet settled is counted at the current active liquidity, as settle would count it.
    return lvr + growth.since(growth_last) * active_liquidity * 0.25;
}

Result<double, Error> PositionLvr::value_at(const ProtocolLvr& pool, LvrVarianceRun& run, const core::BlockClock& clock,
                                            std::uint64_t block) const {
    const double variance = OMBRELIX_TRY(pool.integrated_variance(clock, block, run));
    // Integrating up to `block` covers one interval past it, which is the accrual at block + 1.
    return std::sqrt(pool.last_price) * variance * active_liquidity * 0.25 + settled_lvr(pool.growth);
}

std::string PositionLvr::debug_text() const {
    return fmt::format("PositionLvr {{ active_liquidity: {}, last_delta: {}, lvr: {} }}",
                       record::plain_float_text(active_liquidity), record::plain_float_text(last_delta),
                       record::plain_float_text(lvr));
}

}  // namespace ombrelix::uniswap_v3
