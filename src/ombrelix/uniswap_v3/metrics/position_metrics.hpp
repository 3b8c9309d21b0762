#pragma once
// What the collector keeps of one owned position: its fee accounting, the tranches of liquidity added and
// not yet removed (with the price at each mint), the realised loss, its price bounds and its
// loss-versus-rebalancing.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ombrelix/base/result.hpp"
#include "ombrelix/core/pair.hpp"
#include "ombrelix/core/shared_str.hpp"
#include "ombrelix/record/date_time.hpp"
#include "ombrelix/uniswap_v3/math/constants.hpp"
#include "ombrelix/uniswap_v3/metrics/lvr.hpp"
#include "ombrelix/uniswap_v3/pool/position.hpp"

namespace ombrelix::uniswap_v3 {

// One mint's liquidity still open, with the pool price at the mint.
struct ImpermanentLossOpenPosition {
    double price = 0.0;
    U128 liquidity;

    std::string debug_text() const;
    friend bool operator==(const ImpermanentLossOpenPosition&, const ImpermanentLossOpenPosition&) = default;
};

// The token values of one position's range at a price: V(y) is what one whole unit of liquidity held at
// price y is worth in token1 at today's price.
struct RangeValuation {
    double a = 0.0;      // sqrt price at the lower tick
    double b = 0.0;      // sqrt price at the upper tick
    double price = 0.0;  // today's price P

    double clamp(double x) const;
    double value_of_unit_at(double past_price) const;
};

struct PositionMetrics {
    std::optional<core::SharedStr> label;
    core::Pair<U128> tokens_owed;
    core::Pair<U128> fees_owed;
    core::Pair<U256> fee_growth_inside_last_x128;
    U128 liquidity;
    core::Pair<U128> tokens_collected;
    core::Pair<U128> fees_collected;
    std::vector<ImpermanentLossOpenPosition> il_open_positions;  // oldest first
    double abs_pl_num = 0.0;
    core::Pair<double> price_range;
    core::Pair<double> sqrt_price_range;
    double initial_sqrt_price = 0.0;
    double current_unscaled_lvr = 0.0;
    PositionLvr lvr;
    record::UtcDateTime last_lvr_update;

    // A record with nothing accrued, its bounds from the range's ticks.
    static PositionMetrics create(const TickRange& range, const U160& sqrt_price_x96,
                                  const core::Pair<std::uint8_t>& decimals, const record::UtcDateTime& now);

    RangeValuation valuation(double price) const { return {sqrt_price_range.first, sqrt_price_range.second, price}; }

    // A mint opens a tranche at `price`; a burn closes the newest tranches first and realises their loss in
    // the numeraire. Fails with "expected liquidity position but was missing" when the burn exceeds them.
    Result<void, std::string> move_tranches(bool added, const U128& amount, double price, double numeraire_price,
                                            double liquidity_scale);

    std::string debug_text() const;
    friend bool operator==(const PositionMetrics&, const PositionMetrics&) = default;
};

// The parts of a tracked position that a poke (a change of no liquidity) writes: its fee accounts and its
// loss-versus-rebalancing.
struct PositionAccounts {
    core::Pair<U128> tokens_owed;
    core::Pair<U128> fees_owed;
    core::Pair<U256> fee_growth_inside_last_x128;
    PositionLvr lvr;

    static PositionAccounts of(const PositionMetrics& m) {
        return {m.tokens_owed, m.fees_owed, m.fee_growth_inside_last_x128, m.lvr};
    }
    void apply_to(PositionMetrics& m) const {
        m.tokens_owed = tokens_owed;
        m.fees_owed = fees_owed;
        m.fee_growth_inside_last_x128 = fee_growth_inside_last_x128;
        m.lvr = lvr;
    }
};

}  // namespace ombrelix::uniswap_v3
