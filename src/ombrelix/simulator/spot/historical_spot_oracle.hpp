#pragma once
// A pair priced from a real pool's exchange rates, loaded block by block from the data service through a
// prefetch cache. The price at a block is the rate of the last loaded block at or before it.
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "ombrelix/base/result.hpp"
#include "ombrelix/record/date_time.hpp"
#include "ombrelix/simulator/asset.hpp"
#include "ombrelix/simulator/dalvorin_data_source.hpp"
#include "ombrelix/simulator/prefetch_cache.hpp"
#include "ombrelix/simulator/simulation_time.hpp"
#include "ombrelix/simulator/simulator_error.hpp"
#include "ombrelix/simulator/spot/exchange_rate.hpp"
#include "ombrelix/simulator/spot/spot_data_source.hpp"
#include "ombrelix/simulator/state_runtime.hpp"

namespace ombrelix::simulator {

// What the cache of a historical source fetches: the exchange rates of one pool.
struct HistoricalFetcher {
    using Rows = std::vector<ExchangeRate>;

    DalvorinDataSource data_source;
    Asset pool_address;

    // The rates of the blocks `begin` to `end` - 1 (an `end` of 0 asks for block 0), ascending, one per
    // block: of a block's rows the first in the query's order. The rates stay as recorded. A query failure
    // is Generic, a pool the data library does not know Dalvorin "no pool for Asset { address: 0x... }".
    Result<Rows, SimulatorError> fetch_exchange_rates(std::uint64_t begin, std::uint64_t end,
                                                      std::stop_token stop) const;
    // The prefetch cache's loader.
    Result<Rows, SimulatorError> load_chunk(std::uint64_t begin, std::uint64_t end, std::stop_token stop) const {
        return fetch_exchange_rates(begin, end, std::move(stop));
    }

    std::string debug_text() const;
    friend bool operator==(const HistoricalFetcher&, const HistoricalFetcher&) = default;
};

// The rates loaded so far, in ascending block order.
struct ExchangeRates {
    std::vector<ExchangeRate> entries;

    // Adds a loaded chunk: the entries sorted by block again, one per block (chunks may overlap at their
    // edges).
    void merge(std::vector<ExchangeRate> chunk);

    std::string debug_text() const;
    friend bool operator==(const ExchangeRates&, const ExchangeRates&) = default;
};

struct HistoricalSpotOracle {
    Cache<HistoricalFetcher> cache;
    ExchangeRates rates;
    HistoricalPoolInfo info;
    StateRuntime runtime;

    // A source following the pool `info` over `time`, its rates fetched through `data_source` on `runtime`:
    // no rates yet, chunks of 100,000 blocks loaded at most 1,000,000 blocks ahead, from the block before
    // the run's first block (0 for a start at 0). The first chunk starts at once; nothing waits for it.
    static HistoricalSpotOracle create(HistoricalPoolInfo info, DalvorinDataSource data_source, StateRuntime runtime,
                                       const SimulationTime& time);

    // Makes sure the rates of `block` are loaded (or loading ahead of it) for a run ending at `stop`; a
    // failed chunk is returned and asked again by the next call.
    Result<void, SimulatorError> ensure_loaded(std::optional<std::uint64_t> stop, std::uint64_t block);

    // The price of `pair` at `block` from the rate of the last entry at or before it: the rate as loaded,
    // or 1 / rate when the pool lists the pair's quote first (symbols compared ignoring ASCII case). Before
    // the first entry, or without entries: Spot(NoDataSourceForThisPair) naming the pool's own pair
    // (`info.tokens`).
    Result<double, SimulatorError> value_at(const core::TokenSymbolPair& pair, std::uint64_t block) const;

    std::string debug_text() const;
    friend bool operator==(const HistoricalSpotOracle&, const HistoricalSpotOracle&) = default;
};

}  // namespace ombrelix::simulator
