/*
 * Builds a position's record from its ticks and the pool price, and values one unit of the range's
 * liquidity at a past price. It opens and closes liquidity tranches, realising loss on each
 * removal, and renders the record as debug text.
 */
#include "ombrelix/uniswap_v3/metrics/position_metrics.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "ombrelix/record/float_text.hpp"
#include "ombrelix/uniswap_v3/metrics/metrics_numbers.hpp"

namespace ombrelix::uniswap_v3 {
namespace {

// This plain overload wins for double pairs and prints them through plain_float_text. The template
// below prints other pairs by their to_string.
std::string pair_text(const core::Pair<double>& p) {
    return fmt::format("Pair({}, {})", record::plain_float_text(p.first), record::plain_float_text(p.second));
}

template <class T>
std::string pair_text(const core::Pair<T>& p) {
    return fmt::format("Pair({}, {})", p.first.to_string(), p.second.to_string());
}

}  // namespace

double RangeValuation::clamp(double x) const { return std::min(std::max(x, a), b); }

// The clamped root c of the past price gives token0 1/c - 1/b, valued at P, plus token1 c - a,
// measured against the value at the lower bound. For example, with a = 1, b = 2, P = 4 and a past
// price of 1: 4/1 + 1 - (4/2 + 1) = 2.
double RangeValuation::value_of_unit_at(double past_price) const {
    const double c = clamp(std::sqrt(past_price));
    return price / c + c - (price / b + a);
}

std::string ImpermanentLossOpenPosition::debug_text() const {
    return fmt::format("ImpermanentLossOpenPosition {{ price: {}, liquidity: {} }}", record::plain_float_text(price),
                       liquidity.to_string());
}

PositionMetrics PositionMetrics::create(const TickRange& range, const U160& sqrt_price_x96,
                                        const core::Pair<std::uint8_t>& decimals, const record::UtcDateTime& now) {
    PositionMetrics m;
    // Shifts raw tick prices by the decimal gap. Decimals 18 and 6 give 10^12.
    const double gap = std::pow(10.0, int(decimals.first) - int(decimals.second));
    // Each bound's price is 1.0001 raised to the tick, scaled by the gap. The root bounds below
    // take the square root of the same product.
    m.price_range = {std::pow(1.0001, range.lower) * gap, std::pow(1.0001, range.upper) * gap};
    m.sqrt_price_range = {std::sqrt(gap * std::pow(1.0001, range.lower)),
                          std::sqrt(std::pow(1.0001, range.upper) * gap)};
    m.initial_sqrt_price = scaled_sqrt_price(sqrt_price_x96, decimals);
    m.last_lvr_update = now;
    return m;
}

Result<void, std::string> PositionMetrics::move_tranches(bool added, const U128& amount, double price,
                                                         double numeraire_price, double liquidity_scale) {
    // A zero amount changes neither the tranches nor the realised loss.
    if (amount.is_zero()) return {};
    if (added) {
        // A mint appends to the back, so the newest tranche is last and is taken first on a burn.
        il_open_positions.push_back({price, amount});
        return {};
    }
    // Both values below are taken at the burn's price, so each tranche's loss is V(price) - V(mint
    // price) per unit.
    const RangeValuation v = valuation(price);
    U128 left = amount;
    while (!left.is_zero()) {
        // Tranches consumed and loss added in earlier turns of this loop stay in place when this
        // error is returned.
        if (il_open_positions.empty()) return err(std::string("expected liquidity position but was missing"));
        auto& tranche = il_open_positions.back();
        const U128 taken = std::min(left, tranche.liquidity);
        // Converts the taken raw liquidity to whole units with liquidity_scale and then to the
        // numeraire with numeraire_price.
        abs_pl_num += uint_to_f64(taken) * liquidity_scale * numeraire_price *
                      (v.value_of_unit_at(price) - v.value_of_unit_at(tranche.price));
        // A tranche that is larger than what is left only shrinks. Otherwise it is removed, and
        // the loop moves on to the next older tranche.
        if (tranche.liquidity > taken) {
            tranche.liquidity = tranche.liquidity - taken;
        } else {
            il_open_positions.pop_back();
        }
        left = left - taken;
    }
    return {};
}

// Joins the tranches with ", ", prints the label as Some("…") or None, and prints the last LVR
// update as RFC 3339.
std::string PositionMetrics::debug_text() const {
    std::string tranches = "[";
    for (std::size_t i = 0; i < il_open_positions.size(); ++i) {
        if (i) tranches += ", ";
        tranches += il_open_positions[i].debug_text();
    }
    tranches += "]";
    return fmt::format(
        "PositionMetrics {{ label: {}, tokens_owed: {}, fees_owed: {}, fee_growth_inside_last_x128: {}, liquidity: {}, "
        "tokens_collected: {}, fees_collected: {}, il_open_positions: {}, abs_pl_num: {}, price_range: {}, "
        "sqrt_price_range: {}, initial_sqrt_price: {}, current_unscaled_lvr: {}, lvr: {}, last_lvr_update: {} }}",
        label ? fmt::format("Some(\"{}\")", label->view()) : std::string("None"), pair_text(tokens_owed),
        pair_text(fees_owed), pair_text(fee_growth_inside_last_x128), liquidity.to_string(),
        pair_text(tokens_collected), pair_text(fees_collected), tranches, record::plain_float_text(abs_pl_num),
        pair_text(price_range), pair_text(sqrt_price_range), record::plain_float_text(initial_sqrt_price),
        record::plain_float_text(current_unscaled_lvr), lvr.debug_text(), record::format_rfc3339(last_lvr_update));
}

}  // namespace ombrelix::uniswap_v3
