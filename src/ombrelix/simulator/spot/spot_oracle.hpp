#pragma once
// Spot prices of the run: what one unit of a token is worth in another at a block. Each registered pair
// has one price source; a pair without one is priced by its reverse pair (inverted) or along the route of
// registered pairs that the builder stored for it. The step brings the sources to each block
// (`ensure_loaded_for_block`); lookups only read.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ombrelix/base/result.hpp"
#include "ombrelix/core/block_clock.hpp"
#include "ombrelix/core/token_symbol.hpp"
#include "ombrelix/core/token_symbol_pair.hpp"
#include "ombrelix/simulator/simulation_clock.hpp"
#include "ombrelix/simulator/simulator_error.hpp"
#include "ombrelix/simulator/spot/spot_process_kind.hpp"

namespace ombrelix::simulator {

enum class ExecutionMode : std::uint8_t { Simulation, Backtest };

// Pairs ordered by base text, then quote text; a (base, quote) view finds a pair without building one.
struct PairView {
    const core::TokenSymbol& base;
    const core::TokenSymbol& quote;
};
struct PairOrder {
    using is_transparent = void;
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
        const int by_base = base_of(a).text().compare(base_of(b).text());
        return by_base != 0 ? by_base < 0 : quote_of(a).text() < quote_of(b).text();
    }

private:
    static const core::TokenSymbol& base_of(const core::TokenSymbolPair& p) { return p.base(); }
    static const core::TokenSymbol& base_of(const PairView& p) { return p.base; }
    static const core::TokenSymbol& quote_of(const core::TokenSymbolPair& p) { return p.quote(); }
    static const core::TokenSymbol& quote_of(const PairView& p) { return p.quote; }
};
template <class V>
using PairMap = std::map<core::TokenSymbolPair, V, PairOrder>;

struct SpotOracle {
    core::TokenSymbol numeraire;
    ExecutionMode execution_mode = ExecutionMode::Simulation;
    std::vector<core::TokenSymbol> tokens;          // sorted, unique, the numeraire among them
    PairMap<SpotProcessKind> processes;             // one source per ordered pair
    PairMap<std::vector<core::TokenSymbol>> paths;  // base ... quote, for pairs without a source

    // The direct price; failing that (its failure dropped), the stored route of (base, quote), then the one
    // of (quote, base) walked backwards, where a failing hop ends the lookup with its failure; failing all,
    // Spot(NoDataSourceForThisPair) for base/quote.
    Result<double, SimulatorError> get_price(const core::TokenSymbol& base, const core::TokenSymbol& quote,
                                             const core::BlockClock& clock, std::uint64_t block) const;
    // 1 for a token in itself; the pair's source; 1 / the reverse pair's source (IEEE: 1/0 is +inf);
    // else Spot(NoDataSourceForThisPair).
    Result<double, SimulatorError> get_direct_price(const core::TokenSymbol& base, const core::TokenSymbol& quote,
                                                    const core::BlockClock& clock, std::uint64_t block) const;
    // The price of `token` in the numeraire.
    Result<double, SimulatorError> get_spot_price(const core::TokenSymbol& token, const core::BlockClock& clock,
                                                  std::uint64_t block) const {
        return get_price(token, numeraire, clock, block);
    }

    // Brings every source to `block`: historical sources load their rates first, then every stochastic
    // process takes one draw, so a failed load leaves the processes untouched and the block can be
    // retried. Custom series do nothing.
    Result<void, SimulatorError> ensure_loaded_for_block(const SimulationClock& clock, std::uint64_t block);

    std::string debug_text() const;
    friend bool operator==(const SpotOracle&, const SpotOracle&) = default;
};

std::string_view execution_mode_name(ExecutionMode mode);

}  // namespace ombrelix::simulator
