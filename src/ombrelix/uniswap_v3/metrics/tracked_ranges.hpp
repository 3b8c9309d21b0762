#pragma once
// The owned positions that hold liquidity, found by their bounds. A swap
// settles and refreshes the positions whose range meets the ticks it moved
// across; this finds them without visiting the others: those whose range holds
// the pool's tick are kept as a set that follows the tick, those with a bound
// among the crossed ticks are read from the positions ordered by each bound.
// The collector keeps it beside its positions, derived from them.
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "ombrelix/core/eth_addr.hpp"
#include "ombrelix/uniswap_v3/pool/position.hpp"

namespace ombrelix::uniswap_v3 {

class TrackedRanges {
public:
    // Empty, with the pool at `tick`.
    explicit TrackedRanges(std::int32_t tick) : tick_(tick) {}

    // The position of `owner` over `range` enters (it holds liquidity) or leaves.
    void set(const core::EthAddr& owner, const TickRange& range, bool holds_liquidity);
    // Every position whose range meets [low, high] (lower <= high, upper >= low),
    // ordered by range then owner. `tick`, the pool's tick now, lies within [low,
    // high].
    std::vector<std::pair<core::EthAddr, TickRange>> meeting(std::int32_t low, std::int32_t high, std::int32_t tick);

private:
    struct Entry {
        TickRange range;
        core::EthAddr owner;
        friend auto operator<=>(const Entry&, const Entry&) = default;
    };
    struct ByUpper {
        bool operator()(const Entry& a, const Entry& b) const;
    };

    bool holds_tick(const Entry& e) const { return e.range.holds(tick_); }
    // The entries with a bound in [low, high], each once, ordered.
    std::vector<Entry> with_bound_within(std::int32_t low, std::int32_t high) const;
    void move_to(std::int32_t tick);

    std::set<Entry> by_lower_;
    std::set<Entry, ByUpper> by_upper_;
    std::set<Entry> holding_tick_;  // lower <= tick_ < upper
    std::int32_t tick_;
};

}  // namespace ombrelix::uniswap_v3
