// GCC 12 reports the inactive alternatives of the change variant built in place as maybe-uninitialized (clang
// has no such warning).
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "ombrelix/uniswap_v3/metrics/collector_updates.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "ombrelix/num/wide_mul_div.hpp"
#include "ombrelix/uniswap_v3/math/liquidity_math.hpp"
#include "ombrelix/uniswap_v3/metrics/metrics_numbers.hpp"
#include "ombrelix/uniswap_v3/pool_error.hpp"

namespace ombrelix::uniswap_v3 {
namespace {

using C = MetricsCollectorChange;

Error metrics_error(PoolError e) {
    std::string text = e.text();
    return Error::from_source(std::move(e), std::move(text));
}

// Every write of the collector goes through here with the record that undoes it.
class CollectorWriter {
public:
    explicit CollectorWriter(UniswapV3StateRef& state) : state_(state) {}

    const UniswapV3MetricsCollector& get() const { return state_.metrics(); }

    void set_last_tick(std::int32_t v) {
        write([&](auto& c) { return C{C::LastTick{std::exchange(c.last_tick, v)}}; });
    }
    void set_last_liquidity(const U128& v) {
        write([&](auto& c) { return C{C::LastLiquidity{std::exchange(c.last_liquidity, v)}}; });
    }
    void set_last_sqrt_price(const U160& v) {
        write([&](auto& c) { return C{C::LastSqrtPrice{std::exchange(c.last_sqrt_price_x96, v)}}; });
    }
    void set_total_volume(const core::Pair<double>& v) {
        write([&](auto& c) { return C{C::TotalVolume{std::exchange(c.total_volume, v)}}; });
    }
    void set_total_fee(const core::Pair<double>& v) {
        write([&](auto& c) { return C{C::TotalFee{std::exchange(c.total_fee, v)}}; });
    }
    void set_lvr(const ProtocolLvr& v) {
        write([&](auto& c) { return C{C::Lvr{std::exchange(c.lvr, v)}}; });
    }
    void set_tick_net(std::int32_t tick, const I128& v) {
        write([&](auto& c) {
            auto [entry, inserted] = c.ticks_liquidity_net.try_emplace(tick, v);
            std::optional<I128> previous;
            if (!inserted) previous = std::exchange(entry->second, v);
            return C{C::TickNet{tick, previous}};
        });
    }
    void put_position(const core::EthAddr& owner, const TickRange& range, PositionMetrics metrics) {
        if (!get().positions.contains(owner)) {
            write([&](auto& c) {
                c.positions.try_emplace(owner);
                return C{C::OwnerPositionsCreated{owner}};
            });
        }
        write([&](auto& c) {
            auto& by_range = c.positions[owner];
            std::optional<PositionMetrics> previous;
            if (auto it = by_range.find(range); it != by_range.end()) previous = std::move(it->second);
            const bool held = previous && !previous->liquidity.is_zero();
            const bool holds = !metrics.liquidity.is_zero();
            by_range.insert_or_assign(range, std::move(metrics));
            if (held != holds) c.position_written(owner, range);
            return C{C::Position{owner, range, std::move(previous)}};
        });
    }
    void set_position_lvr(const core::EthAddr& owner, const TickRange& range, const PositionLvr& v) {
        write([&](auto& c) {
            return C{C::PositionLvrField{owner, range, std::exchange(c.positions[owner][range].lvr, v)}};
        });
    }
    void set_position_accounts(const core::EthAddr& owner, const TickRange& range, const PositionAccounts& v) {
        write([&](auto& c) {
            PositionMetrics& m = c.positions[owner][range];
            const PositionAccounts previous = PositionAccounts::of(m);
            v.apply_to(m);
            return C{C::PositionAccountsField{owner, range, previous}};
        });
    }
    void set_position_label(const core::EthAddr& owner, const TickRange& range, const core::SharedStr& label) {
        write([&](auto& c) {
            return C{
                C::PositionLabel{owner, range, std::exchange(c.positions[owner][range].label, std::optional(label))}};
        });
    }
    void put_label(const core::EthAddr& owner, const core::SharedStr& label, const TickRange& range,
                   std::optional<TickRange>& previous_out) {
        if (!get().labeled_positions.contains(owner)) {
            write([&](auto& c) {
                c.labeled_positions.try_emplace(owner);
                return C{C::OwnerLabelsCreated{owner}};
            });
        }
        write([&](auto& c) {
            auto& by_label = c.labeled_positions[owner];
            std::optional<TickRange> previous;
            if (auto it = by_label.find(label); it != by_label.end()) previous = it->second;
            by_label.insert_or_assign(label, range);
            previous_out = previous;
            return C{C::LabelEntry{owner, label, previous}};
        });
    }

private:
    template <class F>
    void write(F&& f) {
        state_.change_metrics(std::forward<F>(f));
    }

    UniswapV3StateRef& state_;
};

Result<U128, Error> add_liquidity_delta(const U128& x, const U128& amount, bool added) {
    auto delta = amount.narrow<127>();
    if (!delta) return err(metrics_error(PoolError(std::move(delta).error())));
    const I128 signed_delta = added ? I128::from_bits(U128(*delta)) : -I128::from_bits(U128(*delta));
    auto sum = add_delta(x, signed_delta);
    if (!sum) return err(metrics_error(PoolError(sum.error())));
    return *sum;
}

// Fees per unit of liquidity grown since the last update, times the liquidity. The quotient of a 256-bit
// growth times a 128-bit liquidity over 2^128 is below 2^256; it must fit 128 bits.
Result<U128, Error> accrued_fee(const U256& growth_now, const U256& growth_last, const U128& liquidity) {
    const num::WideQuotient fee = num::wide_mul_div(growth_now - growth_last, U256(liquidity), Q128);
    auto narrowed = fee.value.narrow<128>();
    if (!fee.fits || !narrowed) {
        return err(metrics_error(PoolError(num::ConversionError{num::ConversionError::Reason::TooLarge, 128})));
    }
    return *narrowed;
}

// The record's fee accounts after the pool's position became `after`: the fees its liquidity earned since
// its last update join those owed; owed tokens and fee growth are the pool position's.
Result<PositionAccounts, Error> updated_accounts(const PositionMetrics& m, const Position& after) {
    const U128 fee0 = OMBRELIX_TRY(
        accrued_fee(after.fee_growth_inside_last_x128.first, m.fee_growth_inside_last_x128.first, m.liquidity));
    const U128 fee1 = OMBRELIX_TRY(
        accrued_fee(after.fee_growth_inside_last_x128.second, m.fee_growth_inside_last_x128.second, m.liquidity));
    return PositionAccounts{after.tokens_owed,
                            {m.fees_owed.first + fee0, m.fees_owed.second + fee1},
                            after.fee_growth_inside_last_x128,
                            m.lvr};
}

Result<double, Error> numeraire_price(const NumerairePrice& numeraire) {
    auto n = numeraire.token1_price();
    if (!n) return err(std::move(n).error().context("numeraire price must be provided if sender is provided"));
    return *n;
}

// A poke of a tracked record (no liquidity moved): its fee accounts only. The numeraire price is read all
// the same: a change of an owned position fails without it.
Result<PositionAccounts, Error> poked_accounts(const PositionMetrics& m, const Position& after,
                                               const NumerairePrice& numeraire) {
    const PositionAccounts accounts = OMBRELIX_TRY(updated_accounts(m, after));
    OMBRELIX_TRY(numeraire_price(numeraire));
    return accounts;
}

// The owner's record after the change: fees accrued, owed tokens and liquidity refreshed, tranches moved.
Result<PositionMetrics, Error> updated_position(const UniswapV3MetricsCollector& c, const core::EthAddr& owner,
                                                const CollectorPositionChange& change, const Position& after,
                                                const core::BlockClock& clock, const NumerairePrice& numeraire) {
    const PositionMetrics* existing = c.find(owner, change.range);
    PositionMetrics m;
    if (existing) {
        m = *existing;
    } else {
        const record::UtcDateTime now = OMBRELIX_TRY(clock.time_or_first(clock.current_block()));
        m = PositionMetrics::create(change.range, c.last_sqrt_price_x96, c.token_decimals, now);
        m.lvr.growth_last = c.lvr.growth;
    }
    OMBRELIX_TRY(updated_accounts(m, after)).apply_to(m);
    m.liquidity = OMBRELIX_TRY(add_liquidity_delta(m.liquidity, change.amount, change.added));
    const double n = OMBRELIX_TRY(numeraire_price(numeraire));
    auto moved = m.move_tranches(change.added, change.amount, c.price(), n, liquidity_scale(c.token_decimals));
    if (!moved) return err(Error(std::move(moved).error()));
    return m;
}

// The pool's loss-versus-rebalancing at a pool action: the rate of the blocks since its last update (none
// within one block) joins its growth, then it takes the pool's new price. Positions accrue from the growth
// when they settle. Nothing is written when the clock fails.
Result<void, Error> advance_pool_lvr(CollectorWriter& w, const core::BlockClock& clock, std::uint64_t block) {
    const UniswapV3MetricsCollector& c = w.get();
    // In the block of the last update and at its price (the refreshes after a swap), the update would
    // measure the same return over the same interval and write back what is there.
    if (block == c.lvr.last_block.value && c.price() == c.lvr.last_price) return {};
    ProtocolLvr lvr = c.lvr;
    const std::optional<double> rate = OMBRELIX_TRY(lvr.accrual_rate(clock, block, *c.lvr_run));
    OMBRELIX_TRY(lvr.update_volatility(clock, block, c.price()));
    if (rate) lvr.growth.add(*rate);
    if (!(lvr == c.lvr)) w.set_lvr(lvr);
    return {};
}

// A position's liquidity in whole tokens while its range holds the pool's tick, else 0.
double active_liquidity(const UniswapV3MetricsCollector& c, const TickRange& range, const U128& liquidity) {
    const bool in_range = range.holds(c.last_tick);
    return in_range ? uint_to_f64(liquidity) * liquidity_scale(c.token_decimals) : 0.0;
}

// A tracked position accrues what the pool's growth gained since it last settled, at the active liquidity
// it had since, and takes its active liquidity now: its liquidity while its range holds the pool's tick.
// Its active liquidity changes only when its liquidity does or a swap crosses one of its bounds, and both
// settle it, so between two settlements it accrues what an accrual at every pool action would.
void settle_position(CollectorWriter& w, const core::EthAddr& owner, const TickRange& range) {
    const UniswapV3MetricsCollector& c = w.get();
    const PositionMetrics* m = c.find(owner, range);
    if (!m) return;
    PositionLvr next = m->lvr;
    next.settle(c.lvr.growth, active_liquidity(c, range, m->liquidity));
    if (!(next == m->lvr)) w.set_position_lvr(owner, range, next);
}

Result<void, Error> register_label(CollectorWriter& w, const core::EthAddr& owner, const core::SharedStr& label,
                                   const TickRange& range) {
    if (!w.get().find(owner, range)) {
        return err(Error(fmt::format("position {} cannot be registered on inexistent position ()", label.view())));
    }
    w.set_position_label(owner, range, label);
    std::optional<TickRange> previous;
    w.put_label(owner, label, range, previous);
    if (previous && !(*previous == range)) {
        return err(Error(fmt::format("position {} already exists and is not identical: is {}, was {}", label.view(),
                                     range.debug_text(), previous->debug_text())));
    }
    return {};
}

double to_whole(const U256& amount, std::uint8_t decimals) {
    return uint_to_f64(amount) * std::pow(10.0, -double(decimals));
}

}  // namespace

Result<void, Error> collector_on_position_change(UniswapV3StateRef& state, const CollectorPositionChange& change,
                                                 const core::BlockClock& clock, std::uint64_t block,
                                                 const NumerairePrice& numeraire) {
    CollectorWriter w(state);
    if (!change.amount.is_zero()) {
        const auto& c = w.get();
        const auto net_at = [&](std::int32_t tick) {
            auto it = c.ticks_liquidity_net.find(tick);
            return it == c.ticks_liquidity_net.end() ? I128() : it->second;
        };
        auto delta = change.amount.narrow<127>();
        if (!delta) return err(metrics_error(PoolError(std::move(delta).error())));
        const I128 d = I128::from_bits(U128(*delta));
        const I128 lower = net_at(change.range.lower);
        const I128 upper = net_at(change.range.upper);
        w.set_tick_net(change.range.lower, change.added ? lower + d : lower - d);
        w.set_tick_net(change.range.upper, change.added ? upper - d : upper + d);
        if (change.range.holds(c.last_tick)) {
            w.set_last_liquidity(OMBRELIX_TRY(add_liquidity_delta(c.last_liquidity, change.amount, change.added)));
        }
    }
    // The owner's record is settled before it is written, in one write: the whole record, or only its
    // accounts when no liquidity moved (the refresh after a swap).
    const PositionMetrics* existing = change.owner ? w.get().find(*change.owner, change.range) : nullptr;
    std::optional<PositionMetrics> updated;
    std::optional<PositionAccounts> poked;
    if (existing && change.position_after && change.amount.is_zero()) {
        poked = OMBRELIX_TRY(poked_accounts(*existing, *change.position_after, numeraire));
    } else if (change.owner && change.position_after) {
        updated =
            OMBRELIX_TRY(updated_position(w.get(), *change.owner, change, *change.position_after, clock, numeraire));
    }
    OMBRELIX_TRY(advance_pool_lvr(w, clock, block));
    const UniswapV3MetricsCollector& c = w.get();
    if (updated) {
        updated->lvr.settle(c.lvr.growth, active_liquidity(c, change.range, updated->liquidity));
        w.put_position(*change.owner, change.range, std::move(*updated));
    } else if (poked) {
        poked->lvr.settle(c.lvr.growth, active_liquidity(c, change.range, existing->liquidity));
        w.set_position_accounts(*change.owner, change.range, *poked);
    } else if (change.owner) {
        settle_position(w, *change.owner, change.range);
    }
    if (change.label && change.owner) OMBRELIX_TRY(register_label(w, *change.owner, *change.label, change.range));
    return {};
}

Result<std::vector<std::pair<core::EthAddr, TickRange>>, Error> collector_on_swap(UniswapV3StateRef& state,
                                                                                  const CollectorSwap& swap,
                                                                                  const core::BlockClock& clock,
                                                                                  std::uint64_t block) {
    CollectorWriter w(state);
    const auto& c = w.get();
    const std::uint8_t decimals = swap.zero_for_one ? c.token_decimals.first : c.token_decimals.second;
    core::Pair<double> volume = c.total_volume;
    core::Pair<double> fees = c.total_fee;
    (swap.zero_for_one ? volume.first : volume.second) += to_whole(swap.amount_in - swap.fee, decimals);
    (swap.zero_for_one ? fees.first : fees.second) += to_whole(swap.fee, decimals);
    w.set_total_volume(volume);
    w.set_total_fee(fees);
    const std::int32_t old_tick = c.last_tick;
    w.set_last_tick(swap.tick);
    w.set_last_liquidity(swap.liquidity);
    w.set_last_sqrt_price(swap.sqrt_price_x96);
    OMBRELIX_TRY(advance_pool_lvr(w, clock, block));
    // The positions the swap refreshes; those it moved across change their active liquidity, so they settle
    // now, the others when they are refreshed or next touched.
    auto moved = c.positions_meeting(std::min(old_tick, swap.tick), std::max(old_tick, swap.tick));
    for (const auto& [owner, range] : moved) {
        const bool held_before = range.holds(old_tick);
        const bool holds_now = range.holds(swap.tick);
        if (held_before != holds_now) settle_position(w, owner, range);
    }
    return moved;
}

void collector_on_collect(UniswapV3StateRef& state, const core::Pair<U128>& collected, const core::EthAddr& owner,
                          const TickRange& range) {
    CollectorWriter w(state);
    const PositionMetrics* existing = w.get().find(owner, range);
    if (!existing) return;
    PositionMetrics m = *existing;
    const auto pay = [](U128& owed, U128& fees_owed, U128& tokens_collected, U128& fees_collected, const U128& asked) {
        const U128 c = std::min(owed, asked);
        owed = owed - c;
        const U128 new_fees = std::min(fees_owed, owed);
        const U128 f = fees_owed - new_fees;
        fees_owed = new_fees;
        fees_collected = fees_collected + f;
        tokens_collected = tokens_collected + (c - f);
    };
    pay(m.tokens_owed.first, m.fees_owed.first, m.tokens_collected.first, m.fees_collected.first, collected.first);
    pay(m.tokens_owed.second, m.fees_owed.second, m.tokens_collected.second, m.fees_collected.second, collected.second);
    w.put_position(owner, range, std::move(m));
}

}  // namespace ombrelix::uniswap_v3
