/*
 * Computes each PositionValue of one position from its record and an observation's inputs. Every
 * value is built on the RangeValuation at today's price and on the position's liquidity in whole
 * units. Only loss-versus-rebalancing reads the pool's LVR state and clock, and it alone can
 * return an error.
 */
#include "ombrelix/uniswap_v3/metrics/position_valuation.hpp"

#include <algorithm>
#include <cmath>

#include "ombrelix/uniswap_v3/metrics/metrics_numbers.hpp"

namespace ombrelix::uniswap_v3 {
namespace {

double token_amount(bool token1, const PositionMetrics& m, const RangeValuation& v, double whole_liquidity,
                    double sqrt_price) {
    // An empty position holds no tokens, whatever the price.
    if (m.liquidity.is_zero()) return 0.0;
    const double y = v.clamp(sqrt_price);
    // Uses the clamped root y. Token1 is (y - a)·L and token0 is L/y - L/b.
    return token1 ? (y - v.a) * whole_liquidity : whole_liquidity / y - whole_liquidity / v.b;
}

// Each open tranche adds its whole liquidity times V(P) - V(mint price). This is the same loss
// that move_tranches would realise if the tranche were burned now.
double abs_impermanent_loss(const PositionMetrics& m, const RangeValuation& v, const ValuationInputs& in) {
    const double now = v.value_of_unit_at(in.price);
    double sum = 0.0;
    for (const auto& tranche : m.il_open_positions) {
        sum += uint_to_f64(tranche.liquidity) * in.liquidity_scale * (now - v.value_of_unit_at(tranche.price));
    }
    return sum * in.numeraire;
}

// The position's value now against what its open tranches would be worth had they been held, in percent.
double perc_impermanent_loss(const PositionMetrics& m, const RangeValuation& v, double whole_liquidity,
                             const ValuationInputs& in) {
    // With no liquidity or no open tranches there is nothing to compare, so the result is 0.
    if (m.liquidity.is_zero() || m.il_open_positions.empty()) return 0.0;
    const double now = v.value_of_unit_at(in.price);
    const double total = whole_liquidity * now;
    double held = 0.0;
    for (const auto& tranche : m.il_open_positions) {
        const double amount = uint_to_f64(tranche.liquidity) * in.liquidity_scale;
        const double b = amount * now;
        const double h = amount * v.value_of_unit_at(tranche.price);
        // w equals b/h, so b·numeraire/w gives back the held value h·numeraire. For example, b = 2
        // and h = 1 give w = 2, so 2n/2 = n.
        const double w = (b - h) / h + 1.0;
        // A zero b would make w zero and give 0/0, so it adds nothing. A NaN b is kept and carried
        // into the sum.
        held += b != 0.0 || std::isnan(b) ? b * in.numeraire / w : 0.0;
    }
    // A current value of 90 against a held value of 100 gives (90/100 - 1)·100 = -10.
    return held != 0.0 || std::isnan(held) ? (in.numeraire * total / held - 1.0) * 100.0 : 0.0;
}

double static_ptf_value(const PositionMetrics& m, const RangeValuation& v, double whole_liquidity,
                        const ValuationInputs& in) {
    // The static portfolio is the token mix at the initial price, clamped into the range, valued
    // at today's price P.
    const double z = v.clamp(m.initial_sqrt_price);
    return ((whole_liquidity / z - whole_liquidity / v.b) * in.price + (z - v.a) * whole_liquidity) * in.numeraire;
}

}  // namespace

// The listed values are multiplied by the numeraire price. The rest are liquidity, token amounts,
// the stored realised loss or the LVR result.
bool needs_numeraire(PositionValue value) {
    switch (value) {
        case PositionValue::NetPosition:
        case PositionValue::AbsImpermanentLoss:
        case PositionValue::PercImpermanentLoss:
        case PositionValue::StaticPtfValue: return true;
        default: return false;
    }
}

Result<double, Error> position_value(PositionValue value, const TickRange& range, const PositionMetrics& m,
                                     const ValuationInputs& in) {
    const RangeValuation v = m.valuation(in.price);
    // Raw liquidity scaled to whole-token units. Every case below shares this value.
    const double whole_liquidity = uint_to_f64(m.liquidity) * in.liquidity_scale;
    switch (value) {
        // Liquidity counts as active only while the range holds the pool's tick.
        case PositionValue::ActiveLiquidity: return range.holds(in.tick) ? whole_liquidity : 0.0;
        case PositionValue::Token0Amount: return token_amount(false, m, v, whole_liquidity, in.sqrt_price);
        case PositionValue::Token1Amount: return token_amount(true, m, v, whole_liquidity, in.sqrt_price);
        case PositionValue::NetPosition: return v.value_of_unit_at(in.price) * whole_liquidity * in.numeraire;
        case PositionValue::AbsImpermanentLoss: return abs_impermanent_loss(m, v, in);
        case PositionValue::PercImpermanentLoss: return perc_impermanent_loss(m, v, whole_liquidity, in);
        case PositionValue::StaticPtfValue: return static_ptf_value(m, v, whole_liquidity, in);
        // The realised loss is already stored in the numeraire by move_tranches.
        case PositionValue::PermanentLoss: return m.abs_pl_num;
        case PositionValue::LossVersusRebalancing: return m.lvr.value_at(in.pool_lvr, in.lvr_run, in.clock, in.block);
    }
    // Reached only for an enumerator value outside the listed ones.
    return 0.0;
}

}  // namespace ombrelix::uniswap_v3
