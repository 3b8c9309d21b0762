#pragma once
// The back-test's replay of one real pool: the pool's recorded mint, burn, swap and collect calls, loaded in
// chunks of 50,000 blocks on the simulator's async runtime up to 1,000,000 blocks ahead of the block being
// worked on, handed to the simulator as requests at the blocks they were recorded at. A step waits only
// when it reaches a chunk still loading.
//
// Stored form: the record "DalvorinHistoricalGenerator" with "id", "cache" (the prefetch cache's record,
// its loader a HistoricalLoader; a running fetch is never stored) and "values" (the queue, front first, as
// replay records), under the generator tag "DalvorinHistoricalGenerator".
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ombrelix/base/result.hpp"
#include "ombrelix/core/eth_addr.hpp"
#include "ombrelix/core/identifier.hpp"
#include "ombrelix/core/identifier_or_addr.hpp"
#include "ombrelix/generators/historical_loader.hpp"
#include "ombrelix/generators/replay_record.hpp"
#include "ombrelix/record/read_error.hpp"
#include "ombrelix/record/reader.hpp"
#include "ombrelix/record/record_desc.hpp"
#include "ombrelix/simulator/prefetch_cache.hpp"
#include "ombrelix/simulator/simulation_time.hpp"
#include "ombrelix/simulator/tx_generator.hpp"
#include "ombrelix/util/async_runtime.hpp"

namespace ombrelix::generators {

// What the generator keeps, and stores.
struct HistoricalReplay {
    core::Identifier id;  // "backtest_" and the replayed pool protocol's name
    simulator::Cache<HistoricalLoader> cache;
    std::deque<ReplayEntry> values;  // loaded, not yet handed out; in block order
};

const record::RecordDesc& describe(record::Tag<HistoricalReplay>);

class DalvorinHistoricalGenerator final : public simulator::TxGenerator {
public:
    static constexpr std::string_view kTypeTag = "DalvorinHistoricalGenerator";
    static constexpr std::uint64_t kChunkSize = 50'000;
    static constexpr std::uint64_t kMaxCache = 1'000'000;

    explicit DalvorinHistoricalGenerator(HistoricalReplay replay) : replay_(std::move(replay)) {}

    // The replay of the pool at `pool`, known in the simulation as `name`, with the calls of its first chunk
    // loaded (this thread waits on `runtime` for the pool's information and for that chunk). Failures:
    // Generic "protocol name cannot be used to generate identifier for backtest" over the report when
    // "backtest_<name>" is no identifier; PoolNotFound for an address without a pool; the fetches' errors.
    static Result<std::unique_ptr<DalvorinHistoricalGenerator>, simulator::SimulatorError> create(
        core::IdentifierOrAddr name, const core::EthAddr& pool, const simulator::SimulationTime& time,
        std::shared_ptr<util::AsyncRuntime> runtime, data::SharedDalvorinClient client);

    // The requests recorded at or before `block` (a call recorded at a block never asked for is replayed at
    // the next one asked, with a warning) and the block to be asked at next: the next recorded call's, or the
    // first block not loaded yet. Loading first moves on as described above; its failure changes nothing.
    Result<simulator::WithNextBlock<std::vector<simulator::TxRequest>>, simulator::SimulatorError> next_at(
        std::optional<std::uint64_t> stop, std::uint64_t block, util::AsyncRuntime& runtime);

    const HistoricalReplay& replay() const { return replay_; }

    // A copy with a loader of its own, the queue copied and no running fetch (the copy loads again what
    // was still loading).
    std::unique_ptr<simulator::TxGenerator> clone() const override;
    // DalvorinHistoricalGenerator { id: ..., cache: Cache { ... }, values: [...] }.
    std::string debug_text() const override;
    void write_debug(core::DebugFormatter& f) const;
    void write_record(record::Writer& w) const override;
    std::string_view type_tag() const override { return kTypeTag; }
    simulator::GeneratorId id() const override { return replay_.id.shared(); }
    // The replayed pool's address (lower-case hex), the source of every request it replays: their senders are
    // the real accounts, which have no wallet.
    std::optional<core::SharedStr> walletless_source() const override;
    Result<simulator::WithNextBlock<std::vector<simulator::TxRequest>>, simulator::SimulatorError> next(
        const simulator::SimulationClock& clock, simulator::SharedState& shared,
        std::span<const simulator::TxRequest> pending, const simulator::Metrics& metrics) override;

private:
    Result<void, simulator::SimulatorError> prefetch(std::optional<std::uint64_t> stop, std::uint64_t block,
                                                     util::AsyncRuntime& runtime);

    HistoricalReplay replay_;
};

// The reader of the generator's own form, the member "DalvorinHistoricalGenerator" of the generators' family.
Result<std::unique_ptr<simulator::TxGenerator>, record::ReadError> read_historical_generator(record::Reader& r);

}  // namespace ombrelix::generators
