// The diagnostic forms of the pool state and its records: "Name { field: value, ... }", a Pair as
// "Pair(a, b)", a map wrapper as "Name({key: value, ...})"; integers in decimal. Integer-keyed maps are
// listed in ascending key order so that two dumps of one state compare equal.
#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "ombrelix/uniswap_v3/pool/pool_state.hpp"

namespace ombrelix::uniswap_v3 {
namespace {

template <class T>
std::string pair_text(const core::Pair<T>& p) {
    // Prints each half with its to_string, so T must provide one.
    return fmt::format("Pair({}, {})", p.first.to_string(), p.second.to_string());
}

template <class Map, class ValueText>
std::string sorted_map_text(std::string_view name, const Map& map, ValueText&& value_text) {
    // Pointers are sorted instead of copies, so the entries are not copied. Keys are unique, so
    // the order is total.
    std::vector<const typename Map::value_type*> entries;
    for (const auto& entry : map) entries.push_back(&entry);
    std::sort(entries.begin(), entries.end(), [](auto* a, auto* b) { return a->first < b->first; });
    // Doubled braces print literal ones. Ticks 10 and -5 give "TicksMap({-5: Tick {...}, 10: Tick
    // {...}})".
    std::string out = fmt::format("{}({{", name);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // A separator goes before every entry but the first.
        if (i != 0) out += ", ";
        out += fmt::format("{}: {}", entries[i]->first, value_text(entries[i]->second));
    }
    return out + "})";
}

}  // namespace

std::string Slot0::debug_text() const {
    // Every value goes in with its own formatter, big integers through to_string.
    return fmt::format(
        "Slot0 {{ sqrt_price_x96: {}, tick: {}, observation_index: {}, observation_cardinality: {}, "
        "observation_cardinality_next: {}, fee_protocol: {}, unlocked: {} }}",
        sqrt_price_x96.to_string(), tick, observation_index, observation_cardinality, observation_cardinality_next,
        fee_protocol, unlocked);
}

std::string Tick::debug_text() const {
    // Both the outside cumulatives and the fee growth pair are printed, so two ticks that differ
    // only in their oracle history give different text.
    return fmt::format(
        "Tick {{ liquidity_gross: {}, liquidity_net: {}, fee_growth_outside_x128: {}, tick_cumulative_outside: {}, "
        "seconds_per_liquidity_outside_x128: {}, seconds_outside: {}, initialized: {} }}",
        liquidity_gross.to_string(), liquidity_net.to_string(), pair_text(fee_growth_outside_x128),
        tick_cumulative_outside.to_string(), seconds_per_liquidity_outside_x128.to_string(), seconds_outside,
        initialized);
}

// Bounds are plain integers and print directly.
std::string TickRange::debug_text() const { return fmt::format("TickRange {{ lower: {}, upper: {} }}", lower, upper); }

std::string Position::debug_text() const {
    return fmt::format("Position {{ liquidity: {}, fee_growth_inside_last_x128: {}, tokens_owed: {} }}",
                       liquidity.to_string(), pair_text(fee_growth_inside_last_x128), pair_text(tokens_owed));
}

std::string Observation::debug_text() const {
    return fmt::format(
        "Observation {{ block_timestamp: {}, tick_cumulative: {}, seconds_per_liquidity_cumulative_x128: {}, "
        "initialized: {} }}",
        block_timestamp, tick_cumulative.to_string(), seconds_per_liquidity_cumulative_x128.to_string(), initialized);
}

std::string TicksMap::debug_text() const {
    return sorted_map_text("TicksMap", *this, [](const Tick& t) { return t.debug_text(); });
}

std::string TickBitmap::debug_text() const {
    // Each bitmap word prints as one decimal number, not as bits.
    return sorted_map_text("TickBitmap", *this, [](const U256& word) { return word.to_string(); });
}

std::string ObservationArray::debug_text() const {
    return sorted_map_text("ObservationArray", *this, [](const Observation& o) { return o.debug_text(); });
}

// Unlike the integer-keyed maps, owners and ranges are not sorted. They appear in the order their
// containers iterate.
std::string Positions::debug_text() const {
    std::string out = "Positions({";
    bool first_owner = true;
    for (const auto& [owner, positions] : *this) {
        // A comma goes before every owner but the first. Each owner's ranges sit in their own
        // braces, separated the same way.
        out += first_owner ? "" : ", ";
        first_owner = false;
        out += owner.debug_text() + ": {";
        bool first = true;
        for (const auto& [range, position] : positions) {
            out += first ? "" : ", ";
            first = false;
            out += range.debug_text() + ": " + position.debug_text();
        }
        out += "}";
    }
    return out + "})";
}

// Nests the debug text of every part, the metrics collector's included, in declaration order.
std::string UniswapV3State::debug_text() const {
    return fmt::format(
        "UniswapV3State {{ liquidity: {}, fee_growth_global_x128: {}, protocol_fees: {}, positions: {}, ticks: {}, "
        "tick_bitmap: {}, observations: {}, slot0: {}, metrics_collector: {} }}",
        liquidity.to_string(), pair_text(fee_growth_global_x128), pair_text(protocol_fees), positions.debug_text(),
        ticks.debug_text(), tick_bitmap.debug_text(), observations.debug_text(), slot0.debug_text(),
        metrics_collector.debug_text());
}

}  // namespace ombrelix::uniswap_v3
