#pragma once
// How the spot-oracle builder finds the historical pool of a pair: the Uniswap V3 pool with the largest
// total value locked among the pair's pools, as the data library lists them. The data library implements
// it; the engine only asks.
#include <optional>

#include "ombrelix/base/result.hpp"
#include "ombrelix/core/token_symbol_pair.hpp"
#include "ombrelix/simulator/simulator_error.hpp"
#include "ombrelix/simulator/spot/spot_data_source.hpp"

namespace ombrelix::simulator {

class SpotPoolLookup {
public:
    virtual ~SpotPoolLookup() = default;
    // The pair's pool; none when no data source is configured at all (a synthetic run needs no data
    // service). A pair without a pool: Spot(NoDataSourceForThisPair); a pool without its tokens' symbols:
    // Spot(MissingAsset); a client or query failure as its engine error.
    virtual Result<std::optional<HistoricalPoolInfo>, SimulatorError> find_pool(
        const core::TokenSymbolPair& pair) const = 0;
};

// The lookup of a run without a data service: no pair has a historical pool.
class NoPoolLookup final : public SpotPoolLookup {
public:
    Result<std::optional<HistoricalPoolInfo>, SimulatorError> find_pool(const core::TokenSymbolPair&) const override {
        return std::optional<HistoricalPoolInfo>();
    }
};

}  // namespace ombrelix::simulator
