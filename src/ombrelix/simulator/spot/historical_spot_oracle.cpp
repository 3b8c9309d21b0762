/*
 * Loads a pool's exchange rates through a prefetch cache and answers price lookups from them.
 * `create` wraps a `HistoricalFetcher` for the pool in a `Cache` and starts it. `ensure_loaded`
 * asks that cache to cover a block and merges every chunk it delivers into `rates`. `value_at`
 * reads only what earlier `ensure_loaded` calls merged. It searches those block-sorted entries for
 * the last one at or before the block, and inverts the rate when the pool lists the asked pair the
 * other way round.
 */
#include "ombrelix/simulator/spot/historical_spot_oracle.hpp"

#include <algorithm>
#include <iterator>
#include <memory>
#include <string_view>

#include <fmt/format.h>

#include "ombrelix/simulator/float_texts.hpp"

namespace ombrelix::simulator {

std::string HistoricalFetcher::debug_text() const {
    return "HistoricalFetcher { data_source: " + data_source.debug_text() +
           ", pool_address: " + pool_address.debug_text() + " }";
}

Result<HistoricalFetcher::Rows, SimulatorError> HistoricalFetcher::fetch_exchange_rates(std::uint64_t begin,
                                                                                        std::uint64_t end,
                                                                                        std::stop_token stop) const {
    if (!data_source.client) return err(SimulatorError::generic("the data library is not available"));
    // The client's end bound is inclusive while this method's `end` is exclusive, so `end - 1` is
    // asked. For example, begin 100 and end 200 query blocks 100 through 199. An `end` of 0 cannot
    // go lower, so it asks for block 0.
    const std::uint64_t last = end == 0 ? 0 : end - 1;  // the query's end is included
    auto rows = data_source.client->pool_exchange_rates(pool_address, begin, last, std::move(stop));
    // A failed query keeps only its message, wrapped as a Generic error.
    if (!rows.ok()) return err(SimulatorError::generic(std::move(rows).error()));
    // A successful query with an empty value means the data library has no such pool, which is a
    // separate error from a failed query.
    if (!*rows) return err(SimulatorError(SimulatorError::Dalvorin{Error("no pool for " + pool_address.debug_text())}));
    // The first dereference unwraps the result and the second unwraps the pool's rows.
    return std::move(**rows);
}

std::string ExchangeRates::debug_text() const {
    std::string out = "ExchangeRates([";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& [block, time, rate] = entries[i];
        if (i > 0) out += ", ";
        // Each entry prints as (block, RFC 3339 time, rate).
        out += fmt::format("({}, {}, {})", block, record::format_rfc3339(time), debug_f64(rate));
    }
    return out + "])";
}

void ExchangeRates::merge(std::vector<ExchangeRate> chunk) {
    // Moving the chunk's rows avoids copying them. They are appended after the existing entries,
    // and that position matters for the stable sort below.
    entries.insert(entries.end(), std::make_move_iterator(chunk.begin()), std::make_move_iterator(chunk.end()));
    const auto by_block = [](const ExchangeRate& a, const ExchangeRate& b) { return std::get<0>(a) < std::get<0>(b); };
    // The sort is stable, so rows of one block keep their order and an entry already held precedes
    // a re-fetched one. For example, with (5, r) held and (5, r') arriving, only (5, r) survives
    // the dedup.
    std::stable_sort(entries.begin(), entries.end(), by_block);
    const auto same_block = [](const ExchangeRate& a, const ExchangeRate& b) {
        return std::get<0>(a) == std::get<0>(b);
    };
    // `unique` keeps the first row of each run of equal blocks and moves the rest to the tail,
    // which `erase` drops.
    entries.erase(std::unique(entries.begin(), entries.end(), same_block), entries.end());
}

namespace {

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    // Only 'A' to 'Z' are folded; setting bit 0x20 turns them into 'a' to 'z', and every other
    // byte compares exactly.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c; };
    // The four-iterator form of `std::equal` returns false when the lengths differ.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [&](char x, char y) { return lower(x) == lower(y); });
}

// The pool lists `pair` the other way round: its token0 is the pair's quote, its token1 the pair's base.
bool pool_lists_quote_first(const core::TokenSymbolPair& pool, const core::TokenSymbolPair& pair) {
    // Both crossings must match. A pair that matches the pool in its own order, or is unrelated to
    // it, gives false, and the rate is then used unchanged.
    return equal_ignoring_case(pool.base().text(), pair.quote().text()) &&
           equal_ignoring_case(pool.quote().text(), pair.base().text());
}

}  // namespace

namespace {

// These are the cache's chunk size and its `max_cache` limit, both counted in blocks.
constexpr std::uint64_t kChunkBlocks = 100'000;
constexpr std::uint64_t kLoadAheadBlocks = 1'000'000;

}  // namespace

HistoricalSpotOracle HistoricalSpotOracle::create(HistoricalPoolInfo info, DalvorinDataSource data_source,
                                                  StateRuntime runtime, const SimulationTime& time) {
    const std::uint64_t start = time.start_block.value;
    // `start - 1` would wrap around at 0, so a run starting at block 0 also uses 0.
    const core::BlockNumber before_start{start == 0 ? 0 : start - 1};
    auto fetcher = std::make_shared<HistoricalFetcher>(HistoricalFetcher{std::move(data_source), info.pool_address});
    Cache<HistoricalFetcher> cache{
        .ignore_past = false,
        .chunk_size = kChunkBlocks,
        .max_cache = kLoadAheadBlocks,
        .cached_up_to = before_start,
        .gen = std::move(fetcher),
    };
    // `rates` stays empty here. Loaded chunks reach it only through the callback that
    // `ensure_loaded` passes to the cache.
    cache.start(time.stop_block_number(), *runtime.runtime);
    return HistoricalSpotOracle{std::move(cache), ExchangeRates{}, std::move(info), std::move(runtime)};
}

Result<void, SimulatorError> HistoricalSpotOracle::ensure_loaded(std::optional<std::uint64_t> stop,
                                                                 std::uint64_t block) {
    // Chunks handed over during this call are merged into this object's `rates` by the lambda.
    // Errors from the cache are returned as they are.
    return cache.ensure_cached(stop, block, *runtime.runtime,
                               [this](HistoricalFetcher::Rows chunk) { rates.merge(std::move(chunk)); });
}

Result<double, SimulatorError> HistoricalSpotOracle::value_at(const core::TokenSymbolPair& pair,
                                                              std::uint64_t block) const {
    const auto& entries = rates.entries;
    // `upper_bound` finds the first entry whose block is greater than `block`, so the entry before
    // it is the last one at or before `block`. For example, with entries at 10, 20 and 30, block
    // 25 lands on 30 and reads the rate of 20.
    const auto after = std::upper_bound(entries.begin(), entries.end(), block,
                                        [](std::uint64_t b, const ExchangeRate& e) { return b < std::get<0>(e); });
    // Block 5 in that example, or an empty list, leaves nothing before `after`.
    if (after == entries.begin()) {
        return err(SimulatorError::Spot{SpotOracleError::NoDataSourceForThisPair{info.tokens}});
    }
    const double rate = std::get<2>(*std::prev(after));
    // For example, a stored rate of 2000 for a pair asked the other way round yields 1 / 2000 =
    // 0.0005.
    return pool_lists_quote_first(info.tokens, pair) ? 1.0 / rate : rate;
}

std::string HistoricalSpotOracle::debug_text() const {
    return "HistoricalSpotOracle { cache: " + cache.debug_text() + ", rates: " + rates.debug_text() +
           ", info: " + info.debug_text() + ", runtime: " + runtime.debug_text() + " }";
}

}  // namespace ombrelix::simulator
