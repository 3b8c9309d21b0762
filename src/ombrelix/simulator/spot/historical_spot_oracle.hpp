#pragma once
// A pair priced from a real pool's exchange rates, loaded block by block from the data service through a
// prefetch cache. The price at a block is the rate of the last loaded block at or before it. Creating the
// source and loading its rates come with the historical market; the record and the lookup are here.
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "ombrelix/base/result.hpp"
#include "ombrelix/record/date_time.hpp"
#include "ombrelix/simulator/asset.hpp"
#include "ombrelix/simulator/dalvorin_data_source.hpp"
#include "ombrelix/simulator/prefetch_cache.hpp"
#include "ombrelix/simulator/simulator_error.hpp"
#include "ombrelix/simulator/spot/spot_data_source.hpp"
#include "ombrelix/simulator/state_runtime.hpp"

namespace ombrelix::simulator {

// (block, time, rate).
using ExchangeRate = std::tuple<std::uint64_t, record::UtcDateTime, double>;

// What the cache of a historical source fetches: the exchange rates of one pool.
struct HistoricalFetcher {
    using Rows = std::vector<ExchangeRate>;

    DalvorinDataSource data_source;
    Asset pool_address;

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

    // The price of `pair` at `block` from the rate of the last entry at or before it: the rate as loaded,
    // or 1 / rate when the pool lists the pair's quote first (symbols compared ignoring ASCII case). Before
    // the first entry, or without entries: Spot(NoDataSourceForThisPair) naming the pool's own pair
    // (`info.tokens`).
    Result<double, SimulatorError> value_at(const core::TokenSymbolPair& pair, std::uint64_t block) const;

    std::string debug_text() const;
    friend bool operator==(const HistoricalSpotOracle&, const HistoricalSpotOracle&) = default;
};

}  // namespace ombrelix::simulator
