/*
 * Keeps owned positions that hold liquidity in three sets: by lower bound, by upper bound, and
 * those whose range holds the current tick. The holding set is updated lazily. Only entries with a
 * bound between the old and new tick are re-tested when the tick moves. A query unions the entries
 * bounded within the interval with the holding set.
 */
#include "ombrelix/uniswap_v3/metrics/tracked_ranges.hpp"

#include <algorithm>
#include <iterator>
#include <limits>
#include <tuple>

namespace ombrelix::uniswap_v3 {
namespace {

// The lowest int32, used to build lower_bound probes that sort before every real entry with the
// same first key.
constexpr std::int32_t kMinTick = std::numeric_limits<std::int32_t>::min();

}  // namespace

bool TrackedRanges::ByUpper::operator()(const Entry& a, const Entry& b) const {
    // Orders by upper first, so entries with an upper bound in [low, high] lie next to each other
    // for the scan.
    return std::tie(a.range.upper, a.range.lower, a.owner) < std::tie(b.range.upper, b.range.lower, b.owner);
}

// Inserting an entry that is already present, or erasing one that is absent, leaves the sets
// unchanged.
void TrackedRanges::set(const core::EthAddr& owner, const TickRange& range, bool holds_liquidity) {
    const Entry e{range, owner};
    if (holds_liquidity) {
        by_lower_.insert(e);
        by_upper_.insert(e);
        if (holds_tick(e)) holding_tick_.insert(e);
    } else {
        by_lower_.erase(e);
        by_upper_.erase(e);
        holding_tick_.erase(e);
    }
}

std::vector<TrackedRanges::Entry> TrackedRanges::with_bound_within(std::int32_t low, std::int32_t high) const {
    std::vector<Entry> found;
    // Walks from the probe built from low and kMinTick, stopping once lower passes high.
    for (auto it = by_lower_.lower_bound(Entry{{low, kMinTick}, {}}); it != by_lower_.end() && it->range.lower <= high;
         ++it) {
        found.push_back(*it);
    }
    for (auto it = by_upper_.lower_bound(Entry{{kMinTick, low}, {}}); it != by_upper_.end() && it->range.upper <= high;
         ++it) {
        found.push_back(*it);
    }
    // A range with both bounds inside appears in both scans. Sorting and unique keep it once, in
    // Entry order.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

// Only a position with a bound between the old and the new tick can change
// sides.
void TrackedRanges::move_to(std::int32_t tick) {
    if (tick == tick_) return;
    // Only entries with a bound between the old and new tick can change whether they hold it.
    // tick_ is updated before they are re-tested.
    const std::vector<Entry> crossed = with_bound_within(std::min(tick, tick_), std::max(tick, tick_));
    tick_ = tick;
    for (const Entry& e : crossed) {
        if (holds_tick(e)) {
            holding_tick_.insert(e);
        } else {
            holding_tick_.erase(e);
        }
    }
}

// A range that meets [low, high] either has a bound within it or holds all of
// it, and so the tick.
std::vector<std::pair<core::EthAddr, TickRange>> TrackedRanges::meeting(std::int32_t low, std::int32_t high,
                                                                        std::int32_t tick) {
    move_to(tick);
    const std::vector<Entry> bounded = with_bound_within(low, high);
    std::vector<Entry> all;
    all.reserve(bounded.size() + holding_tick_.size());
    // set_union needs both inputs sorted by Entry's default order. Both are, so an entry that is
    // both bounded and holding the tick appears once.
    std::set_union(bounded.begin(), bounded.end(), holding_tick_.begin(), holding_tick_.end(), std::back_inserter(all));
    std::vector<std::pair<core::EthAddr, TickRange>> out;
    out.reserve(all.size());
    for (const Entry& e : all) out.emplace_back(e.owner, e.range);
    return out;
}

}  // namespace ombrelix::uniswap_v3
