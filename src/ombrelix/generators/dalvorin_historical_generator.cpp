/*
 * Runs the replay of one pool. create builds the pool's loader and a prefetch cache that begins at
 * the simulation's first block, starts the cache and waits for the first chunk. On each step,
 * prefetch lets the cache move on and appends each delivered chunk to the queue, and next_at then
 * pops the requests due at the current block. clone, the debug text and the record form all work
 * on the same HistoricalReplay state; the record stores the queue through ReplayQueueForm.
 */
#include "ombrelix/generators/dalvorin_historical_generator.hpp"

#include <iterator>
#include <utility>

#include "ombrelix/base/internal_fault.hpp"
#include "ombrelix/base/saturating.hpp"
#include "ombrelix/core/debug_formatter.hpp"
#include "ombrelix/record/codec.hpp"
#include "ombrelix/simulator/open_families.hpp"
#include "ombrelix/simulator/prefetch_cache_form.hpp"
#include "ombrelix/simulator/shared_state.hpp"
#include "ombrelix/simulator/simulation_clock.hpp"
#include "ombrelix/util/log.hpp"

namespace ombrelix::generators {
namespace {

using simulator::SimulatorError;
using Requests = simulator::WithNextBlock<std::vector<simulator::TxRequest>>;

constexpr const char* kLogTarget = "ombrelix::generators::historical";

// The queue as the sequence of its entries, front first.
struct ReplayQueueForm {
    // Reads into a vector first and only then replaces the deque's contents, so `out` is untouched
    // when the read fails.
    static record::Status read(record::Reader& r, std::deque<ReplayEntry>& out) {
        std::vector<ReplayEntry> entries;
        OMBRELIX_TRY(record::Codec<std::vector<ReplayEntry>>::read(r, entries));
        out.assign(std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
        return {};
    }
    static void write(record::Writer& w, const std::deque<ReplayEntry>& v) {
        w.begin_seq(v.size());
        for (const ReplayEntry& entry : v) record::Codec<ReplayEntry>::write(w, entry);
        w.end_seq();
    }
};

// The identifier is "backtest_" followed by the name's text. A name that yields no valid
// identifier becomes a Generic error that carries the identifier's own report.
Result<core::Identifier, SimulatorError> replay_id(const core::IdentifierOrAddr& name) {
    auto id = core::Identifier::create("backtest_" + std::string(name.text()));
    if (!id) {
        return err(SimulatorError::generic(
            Error(id.error().text()).context("protocol name cannot be used to generate identifier for backtest")));
    }
    return std::move(id).value();
}

}  // namespace

Result<std::unique_ptr<simulator::TxGenerator>, record::ReadError> read_historical_generator(record::Reader& r) {
    HistoricalReplay replay = OMBRELIX_TRY(record::read_new<HistoricalReplay>(r));
    return std::unique_ptr<simulator::TxGenerator>(std::make_unique<DalvorinHistoricalGenerator>(std::move(replay)));
}

Result<std::unique_ptr<DalvorinHistoricalGenerator>, SimulatorError> DalvorinHistoricalGenerator::create(
    core::IdentifierOrAddr name, const core::EthAddr& pool, const simulator::SimulationTime& time,
    std::shared_ptr<util::AsyncRuntime> runtime, data::SharedDalvorinClient client) {
    core::Identifier id = OMBRELIX_TRY(replay_id(name));
    // This thread blocks on the runtime while the pool's information is fetched; the stop token
    // that block_on passes is handed on to the query, and PoolNotFound comes from fetch_pool_info.
    HistoricalLoader loader = OMBRELIX_TRY(runtime->block_on([&](std::stop_token stop) {
        return HistoricalLoader::fetch_pool_info(std::move(name), pool, std::move(client), std::move(stop));
    }));
    const std::uint64_t first = time.start_block.value;
    // The cache starts with cached_up_to at the first block, and its loader is held through a
    // shared_ptr that clone replaces with a copy.
    simulator::Cache<HistoricalLoader> cache{
        .ignore_past = true,
        .chunk_size = kChunkSize,
        .max_cache = kMaxCache,
        .cached_up_to = core::BlockNumber{first},
        .gen = std::make_shared<HistoricalLoader>(std::move(loader)),
    };
    auto generator =
        std::make_unique<DalvorinHistoricalGenerator>(HistoricalReplay{std::move(id), std::move(cache), {}});
    // The first chunk starts at the first block, so the prefetch waits for it.
    generator->replay_.cache.start(time.stop_block_number(), *runtime);
    // If this first prefetch fails, create returns its error and the generator is dropped.
    OMBRELIX_TRY(generator->prefetch(time.stop_block_number(), first, *runtime));
    return generator;
}

Result<void, SimulatorError> DalvorinHistoricalGenerator::prefetch(std::optional<std::uint64_t> stop,
                                                                   std::uint64_t block, util::AsyncRuntime& runtime) {
    // Called for each chunk the cache delivers; load_chunk has already sorted the entries by
    // block, so only leading entries can fall at or before the queue's last block. For example,
    // with a queue ending at block 120 and a chunk holding 118, 120 and 121, only 121 is appended.
    return replay_.cache.ensure_cached(stop, block, runtime, [this](HistoricalLoader::Rows entries) {
        auto first_new = entries.begin();
        if (!replay_.values.empty()) {
            // A chunk never reaches back into what is queued; entries that would are not replayed twice.
            const core::BlockNumber last = replay_.values.back().block_number;
            while (first_new != entries.end() && first_new->block_number <= last) ++first_new;
        }
        replay_.values.insert(replay_.values.end(), std::make_move_iterator(first_new),
                              std::make_move_iterator(entries.end()));
    });
}

Result<Requests, SimulatorError> DalvorinHistoricalGenerator::next_at(std::optional<std::uint64_t> stop,
                                                                      std::uint64_t block,
                                                                      util::AsyncRuntime& runtime) {
    OMBRELIX_TRY(prefetch(stop, block, runtime));
    Requests out;
    // Counts requests recorded before the asked block. Asked at block 200 with 195, 200 and 205
    // queued, it hands out 195 and 200, warns about one late call, and names 205 as the next
    // block.
    std::size_t late = 0;
    while (!replay_.values.empty() && replay_.values.front().block_number.value <= block) {
        if (replay_.values.front().block_number.value < block) ++late;
        out.now.push_back(std::move(replay_.values.front().request));
        replay_.values.pop_front();
    }
    if (late > 0)
        OMBRELIX_WARN(kLogTarget, "replaying {} call(s) recorded before block {} at block {}", late, block, block);
    // When the queue is empty, the next block is cached_up_to, the first block not yet loaded, so
    // the simulator returns where loading continues.
    out.next_block = simulator::NextBlock::at(replay_.values.empty() ? replay_.cache.cached_up_to.value
                                                                     : replay_.values.front().block_number.value);
    return out;
}

Result<Requests, SimulatorError> DalvorinHistoricalGenerator::next(const simulator::SimulationClock& clock,
                                                                   simulator::SharedState& shared,
                                                                   std::span<const simulator::TxRequest>,
                                                                   const simulator::Metrics&) {
    // The check stops the program when the shared state has no runtime. The stop is the
    // simulation's stop block, and the block is the clock's current one.
    OMBRELIX_CHECK(shared.runtime() != nullptr, "the shared state has no async runtime");
    return next_at(clock.time().stop_block_number(), clock.current_block(), *shared.runtime());
}

std::unique_ptr<simulator::TxGenerator> DalvorinHistoricalGenerator::clone() const {
    // The copy gets its own loader copied from this one, or none; only the listed cache fields are
    // carried over, so a fetch running in the original does not follow into the copy.
    const simulator::Cache<HistoricalLoader>& cache = replay_.cache;
    HistoricalReplay copy{replay_.id,
                          {
                              .ignore_past = cache.ignore_past,
                              .chunk_size = cache.chunk_size,
                              .max_cache = cache.max_cache,
                              .cached_up_to = cache.cached_up_to,
                              .gen = cache.gen ? std::make_shared<HistoricalLoader>(*cache.gen) : nullptr,
                          },
                          {}};
    copy.values = replay_.values;
    return std::make_unique<DalvorinHistoricalGenerator>(std::move(copy));
}

// None when the cache holds no loader.
std::optional<core::SharedStr> DalvorinHistoricalGenerator::walletless_source() const {
    if (!replay_.cache.gen) return std::nullopt;
    return replay_.cache.gen->request_source();
}

std::string DalvorinHistoricalGenerator::debug_text() const { return core::debug_string(*this); }

void DalvorinHistoricalGenerator::write_debug(core::DebugFormatter& f) const {
    f.record("DalvorinHistoricalGenerator")
        .field("id", replay_.id)
        .field("cache", replay_.cache)
        .field("values", core::debug_list(replay_.values))
        .finish();
}

void DalvorinHistoricalGenerator::write_record(record::Writer& w) const {
    record::Codec<HistoricalReplay>::write(w, replay_);
}

// The record's name and field names define the stored form; the queue goes through
// ReplayQueueForm, front first.
const record::RecordDesc& describe(record::Tag<HistoricalReplay>) {
    static const auto desc = record::RecordBuilder<HistoricalReplay>("DalvorinHistoricalGenerator")
                                 .field("id", &HistoricalReplay::id)
                                 .field("cache", &HistoricalReplay::cache)
                                 .field("values", &HistoricalReplay::values, record::with<ReplayQueueForm>)
                                 .build();
    return desc;
}

}  // namespace ombrelix::generators
