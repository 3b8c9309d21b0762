#pragma once
// One observation of a pool: the clock and the observed block, the shared state it reads, and the cache
// through which every value is computed at most once. The cache only grows during the observation and
// becomes its result, in the order the values were computed; a failed computation stores nothing.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/core/block_clock.hpp"
#include "ombrelix/core/ordered_map.hpp"
#include "ombrelix/core/token_symbol.hpp"
#include "ombrelix/protocols/uniswap_v3/observable_key.hpp"
#include "ombrelix/simulator/shared_state.hpp"

namespace ombrelix::protocols {

class ObservationContext {
public:
    using Cache = core::OrderedMap<ObservableKey, double>;

    // `expected`: about how many values the observation computes (the cache's first capacity).
    ObservationContext(const core::BlockClock& clock, std::uint64_t block, const simulator::SharedStateRef& shared,
                       std::size_t expected = 0)
        : clock(clock), block(block), shared(shared) {
        cache_.reserve(expected);
    }

    // The cached value of the key, or the computation's, stored when it succeeds (the key moved in only then,
    // after the computation, which may read it).
    template <class Compute>
    Result<double, Error> cached(ObservableKey&& key, Compute&& compute) {
        const std::size_t hash = key.hash();
        if (const auto found = cache_.find(key, hash); found != cache_.end()) return found->second;
        Result<double, Error> value = std::forward<Compute>(compute)();
        if (value.ok()) cache_.try_emplace_hashed(hash, std::move(key), *value);
        return value;
    }
    template <class Compute>
    Result<double, Error> cached(const ObservableKey& key, Compute&& compute) {
        return cached(ObservableKey(key), std::forward<Compute>(compute));
    }
    // Puts a value computed on the way to another into the cache.
    void store(const ObservableKey& key, double value) { cache_.insert_or_assign(key, value); }

    // The token's price in the oracle's numeraire at the observed block.
    Result<double, Error> spot_price(const core::TokenSymbol& token) const;
    // amount0 * p0 + amount1 * p1, with each token's numeraire price; token0's is asked first and its
    // failure returned without asking for token1's.
    Result<double, Error> value_in_numeraire(double amount0, double amount1, const core::TokenSymbol& token0,
                                             const core::TokenSymbol& token1) const;

    const Cache& cache() const { return cache_; }

    const core::BlockClock& clock;
    const std::uint64_t block;
    const simulator::SharedStateRef& shared;

private:
    Cache cache_;
    // The prices asked so far (a pool's two tokens), which stay the same for the whole observation.
    mutable std::array<std::optional<std::pair<core::TokenSymbol, double>>, 2> prices_;
};

}  // namespace ombrelix::protocols
