/*
 * Prices token pairs from per-pair sources and moves those sources along block by block.
 * `get_direct_price` uses a source registered for the pair or for its reverse. `get_price` tries
 * that first and then falls back to a stored path of intermediate tokens, multiplying direct
 * prices hop by hop. `ensure_loaded_for_block` has every historical source load toward a block and
 * then steps every stochastic source to it.
 */
#include "ombrelix/simulator/spot/spot_oracle.hpp"

namespace ombrelix::simulator {
namespace {

// `.value()` relies on `base` and `quote` differing, as the comment below states.
SimulatorError no_source(const core::TokenSymbol& base, const core::TokenSymbol& quote) {
    // base != quote here: equal tokens are priced 1 before any source is looked for.
    return SimulatorError::Spot{
        SpotOracleError::NoDataSourceForThisPair{core::TokenSymbolPair::of(base, quote).value()}};
}

std::string symbols_debug(const std::vector<core::TokenSymbol>& symbols) {
    std::string out = "[";
    for (std::size_t i = 0; i < symbols.size(); ++i) {
        if (i > 0) out += ", ";
        out += symbols[i].debug_text();
    }
    return out + "]";
}

template <class V, class F>
std::string map_debug(const PairMap<V>& map, F value_debug) {
    std::string out = "{";
    bool first = true;
    // The entries appear in the map's iteration order.
    for (const auto& [pair, value] : map) {
        if (!first) out += ", ";
        first = false;
        out += pair.debug_text() + ": " + value_debug(value);
    }
    return out + "}";
}

}  // namespace

std::string_view execution_mode_name(ExecutionMode mode) {
    return mode == ExecutionMode::Backtest ? "Backtest" : "Simulation";
}

Result<double, SimulatorError> SpotOracle::get_direct_price(const core::TokenSymbol& base,
                                                            const core::TokenSymbol& quote,
                                                            const core::BlockClock& clock, std::uint64_t block) const {
    // The symbol texts are compared exactly, so case matters. Equal tokens price 1 without any
    // source.
    if (base.text() == quote.text()) return 1.0;
    if (const auto direct = processes.find(PairView{base, quote}); direct != processes.end()) {
        return direct->second.value_at(direct->first, clock, block);
    }
    // A source registered the other way round is inverted. For example, a value of 2000 becomes
    // 0.0005. Its error is returned as it is.
    if (const auto reverse = processes.find(PairView{quote, base}); reverse != processes.end()) {
        const double value = OMBRELIX_TRY(reverse->second.value_at(reverse->first, clock, block));
        return 1.0 / value;
    }
    return err(no_source(base, quote));
}

Result<double, SimulatorError> SpotOracle::get_price(const core::TokenSymbol& base, const core::TokenSymbol& quote,
                                                     const core::BlockClock& clock, std::uint64_t block) const {
    // Any direct failure falls through to the paths, not only a missing source, and its error is
    // dropped.
    if (auto direct = get_direct_price(base, quote, clock, block); direct.ok()) return direct;
    double price = 1.0;
    if (const auto route = paths.find(PairView{base, quote}); route != paths.end()) {
        const auto& hops = route->second;
        // The hops run from base to quote, and each adjacent pair is priced directly. For example,
        // [A, B, C] gives A/B × B/C. Fewer than two hops gives 1.0.
        for (std::size_t k = 0; k + 1 < hops.size(); ++k) {
            price *= OMBRELIX_TRY(get_direct_price(hops[k], hops[k + 1], clock, block));
        }
        return price;
    }
    if (const auto route = paths.find(PairView{quote, base}); route != paths.end()) {
        const auto& hops = route->second;  // from quote to base
        // This route runs from quote to base, so it is walked backwards. For example, [Q, X, B]
        // gives B/X × X/Q, which is the price of B in Q.
        for (std::size_t k = hops.size(); k > 1; --k) {
            price *= OMBRELIX_TRY(get_direct_price(hops[k - 1], hops[k - 2], clock, block));
        }
        return price;
    }
    return err(no_source(base, quote));
}

Result<void, SimulatorError> SpotOracle::ensure_loaded_for_block(const SimulationClock& clock, std::uint64_t block) {
    const std::optional<std::uint64_t> stop = clock.time().stop_block_number();
    // All historical sources are loaded first. The first failure returns before any stochastic
    // source is stepped.
    for (auto& [pair, source] : processes) {
        if (auto* historical = std::get_if<HistoricalSpotOracle>(&source)) {
            OMBRELIX_TRY(historical->ensure_loaded(stop, block));
        }
    }
    for (auto& [pair, source] : processes) {
        // The returned value is ignored; the call is made for the change it makes to the
        // stochastic source.
        if (auto* stochastic = std::get_if<StochasticSpotOracle>(&source)) stochastic->next_value(clock, block);
    }
    return {};
}

std::string SpotOracle::debug_text() const {
    // Processes print through `SpotProcessKind::debug_text`, and paths print as symbol lists.
    return "SpotOracle { numeraire: " + numeraire.debug_text() +
           ", execution_mode: " + std::string(execution_mode_name(execution_mode)) +
           ", tokens: " + symbols_debug(tokens) +
           ", processes: " + map_debug(processes, [](const SpotProcessKind& k) { return k.debug_text(); }) +
           ", paths: " + map_debug(paths, symbols_debug) + " }";
}

}  // namespace ombrelix::simulator
