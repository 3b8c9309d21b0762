/*
 * Builds and queries the collector's record of a pool: its price, liquidity, ticks, owned
 * positions and labels. It serves range queries through a lazily built TrackedRanges index, which
 * each position write keeps in step. Recorded changes are undone one at a time. Equality and debug
 * text use a settled copy, so pending LVR growth is folded into each position before comparison or
 * printing.
 */
#include "ombrelix/uniswap_v3/metrics/uniswap_v3_metrics_collector.hpp"

#include <algorithm>
#include <tuple>
#include <vector>

#include <fmt/format.h>

#include "ombrelix/record/aggregate_members.hpp"
#include "ombrelix/record/float_text.hpp"
#include "ombrelix/uniswap_v3/metrics/metrics_numbers.hpp"

namespace ombrelix::uniswap_v3 {

UniswapV3MetricsCollector UniswapV3MetricsCollector::create(const MetricsCollectorStart& start) {
    UniswapV3MetricsCollector c;
    c.id = core::SharedStr(start.id);
    c.fee = start.fee;
    c.tick_spacing = start.tick_spacing;
    c.tokens = {start.tokens.first.shared(), start.tokens.second.shared()};
    c.token_decimals = start.token_decimals;
    c.last_tick = start.tick;
    c.last_liquidity = start.liquidity;
    c.last_sqrt_price_x96 = start.sqrt_price_x96;
    c.ticks_liquidity_net = start.ticks_liquidity_net;
    // The LVR state starts at the start block and the start price, with the price before it equal
    // to that price.
    c.lvr.last_block.value = start.start_block;
    c.lvr.last_price = c.price();
    c.lvr.last_price_before = c.lvr.last_price;
    return c;
}

double UniswapV3MetricsCollector::price() const { return price_of(last_sqrt_price_x96, token_decimals); }

double UniswapV3MetricsCollector::sqrt_price() const { return scaled_sqrt_price(last_sqrt_price_x96, token_decimals); }

const PositionMetrics* UniswapV3MetricsCollector::find(const core::EthAddr& owner, const TickRange& range) const {
    auto by_owner = positions.find(owner);
    if (by_owner == positions.end()) return nullptr;
    auto entry = by_owner->second.find(range);
    // Returns null when either the owner or the range is absent. The pointer stays valid until
    // that entry is erased.
    return entry == by_owner->second.end() ? nullptr : &entry->second;
}

std::vector<std::pair<core::EthAddr, TickRange>> UniswapV3MetricsCollector::positions_meeting(std::int32_t low,
                                                                                              std::int32_t high) const {
    // The index sits behind a pointer, so this const method can build it. On the first query it
    // takes every position, and set admits only those with nonzero liquidity.
    std::optional<TrackedRanges>& tracked = *tracked_ranges;
    if (!tracked) {
        tracked.emplace(last_tick);
        for (const auto& [owner, by_range] : positions) {
            for (const auto& [range, m] : by_range) tracked->set(owner, range, !m.liquidity.is_zero());
        }
    }
    // meeting first moves the index to last_tick, so the holding set matches the current tick.
    return tracked->meeting(low, high, last_tick);
}

void UniswapV3MetricsCollector::position_written(const core::EthAddr& owner, const TickRange& range) {
    std::optional<TrackedRanges>& tracked = *tracked_ranges;
    // Before the index exists nothing is updated, because the first query builds it from the
    // positions as they stand then.
    if (!tracked) return;
    const PositionMetrics* m = find(owner, range);
    // A missing position, or one with zero liquidity, leaves the index; any other enters it.
    tracked->set(owner, range, m && !m->liquidity.is_zero());
}

// Folds the pool's pending LVR growth into each position's lvr and clears both the per-position
// and the pool growth. Two collectors that differ only in when growth was settled then compare and
// print alike.
UniswapV3MetricsCollector UniswapV3MetricsCollector::settled() const {
    UniswapV3MetricsCollector c = *this;
    for (auto& [owner, by_range] : c.positions) {
        for (auto& [range, m] : by_range) {
            m.lvr.lvr = m.lvr.settled_lvr(lvr.growth);
            m.lvr.growth_last = {};
        }
    }
    c.lvr.growth = {};
    return c;
}

// Every member of the settled values, the caches among them (they compare equal): a collector with another
// number of members does not compile here.
bool operator==(const UniswapV3MetricsCollector& a, const UniswapV3MetricsCollector& b) {
    // Must match the number of members passed to aggregate_members.
    constexpr std::size_t kMembers = 16;
    const UniswapV3MetricsCollector settled_a = a.settled();
    const UniswapV3MetricsCollector settled_b = b.settled();
    return record::detail::aggregate_members<kMembers>(settled_a) ==
           record::detail::aggregate_members<kMembers>(settled_b);
}

namespace {

template <class Map, class K, class V>
void restore(Map& map, const K& key, std::optional<V>&& previous) {
    if (previous) {
        // A previous value is written back, while an absent one means the change was an insertion,
        // so the key is erased.
        map.insert_or_assign(key, std::move(*previous));
    } else {
        map.erase(key);
    }
}

}  // namespace

// Undoes one recorded change by writing back its previous value, dispatched on the change's kind.
// The index is refreshed wherever a position's presence or liquidity may change.
void UniswapV3MetricsCollector::revert(MetricsCollectorChange&& change) {
    using C = MetricsCollectorChange;
    struct Undo {
        UniswapV3MetricsCollector& c;
        void operator()(C::LastTick& x) const { c.last_tick = x.previous; }
        void operator()(C::LastLiquidity& x) const { c.last_liquidity = x.previous; }
        void operator()(C::LastSqrtPrice& x) const { c.last_sqrt_price_x96 = x.previous; }
        void operator()(C::TotalVolume& x) const { c.total_volume = x.previous; }
        void operator()(C::TotalFee& x) const { c.total_fee = x.previous; }
        void operator()(C::Lvr& x) const { c.lvr = x.previous; }
        void operator()(C::TickNet& x) const { restore(c.ticks_liquidity_net, x.tick, std::move(x.previous)); }
        void operator()(C::OwnerPositionsCreated& x) const {
            const auto owned = c.positions.find(x.owner);
            if (owned == c.positions.end()) return;
            // The owner's map is moved out before the erase, so the loop can still walk its
            // ranges. find then returns null for each one, and each range leaves the index.
            const PositionMetricsByRange by_range = std::move(owned->second);
            c.positions.erase(owned);
            for (const auto& [range, m] : by_range) c.position_written(x.owner, range);
        }
        void operator()(C::Position& x) const {
            restore(c.positions[x.owner], x.range, std::move(x.previous));
            c.position_written(x.owner, x.range);
        }
        // operator[] creates a default owner or range entry when it is absent.
        void operator()(C::PositionLvrField& x) const { c.positions[x.owner][x.range].lvr = x.previous; }
        void operator()(C::PositionAccountsField& x) const { x.previous.apply_to(c.positions[x.owner][x.range]); }
        void operator()(C::PositionLabel& x) const { c.positions[x.owner][x.range].label = std::move(x.previous); }
        // Removes every label of the owner at once.
        void operator()(C::OwnerLabelsCreated& x) const { c.labeled_positions.erase(x.owner); }
        void operator()(C::LabelEntry& x) const {
            restore(c.labeled_positions[x.owner], x.label, std::move(x.previous));
        }
    };
    std::visit(Undo{*this}, change.kind);
}

namespace {

std::string f64_pair(const core::Pair<double>& p) {
    return fmt::format("Pair({}, {})", record::plain_float_text(p.first), record::plain_float_text(p.second));
}

}  // namespace

std::string UniswapV3MetricsCollector::debug_text() const {
    // Positions are printed from the settled copy, so their LVR shows accrued growth. Ticks and
    // labels come from this collector.
    const UniswapV3MetricsCollector settled_copy = settled();
    std::string ticks = "{";
    for (const auto& [tick, net] : ticks_liquidity_net) {
        // Once an item is written, the text is longer than the opening brace, which is what places
        // the separator.
        if (ticks.size() > 1) ticks += ", ";
        ticks += fmt::format("{}: {}", tick, net.to_string());
    }
    ticks += "}";
    std::string owned = "{";
    for (const auto& [owner, by_range] : settled_copy.positions) {
        if (owned.size() > 1) owned += ", ";
        owned += owner.lower_hex() + ": {";
        bool first = true;
        for (const auto& [range, metrics] : by_range) {
            owned += fmt::format("{}{}: {}", first ? "" : ", ", range.debug_text(), metrics.debug_text());
            first = false;
        }
        owned += "}";
    }
    owned += "}";
    std::string labels = "{";
    for (const auto& [owner, by_label] : labeled_positions) {
        if (labels.size() > 1) labels += ", ";
        labels += owner.lower_hex() + ": {";
        bool first = true;
        for (const auto& [label, range] : by_label) {
            labels += fmt::format("{}\"{}\": {}", first ? "" : ", ", label.view(), range.debug_text());
            first = false;
        }
        labels += "}";
    }
    labels += "}";
    return fmt::format(
        "UniswapV3MetricsCollector {{ id: \"{}\", fee: {}, tick_spacing: {}, tokens: Pair({}, {}), token_decimals: "
        "Pair({}, {}), last_tick: {}, last_liquidity: {}, last_sqrt_price_x96: {}, ticks_liquidity_net: {}, "
        "total_volume: {}, total_fee: {}, lvr: {}, positions: {}, labeled_positions: {} }}",
        id.view(), fee, tick_spacing, tokens.first.view(), tokens.second.view(), token_decimals.first,
        token_decimals.second, last_tick, last_liquidity.to_string(), last_sqrt_price_x96.to_string(), ticks,
        f64_pair(total_volume), f64_pair(total_fee), lvr.debug_text(), owned, labels);
}

}  // namespace ombrelix::uniswap_v3
