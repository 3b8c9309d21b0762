#pragma once
// How far the work of the current block went. The step works a block stage by stage; an interrupt (Ctrl-C
// inside a Python callback, or in a wait of the step) ends a step at once, and the next step goes on from the
// stage it stopped at rather than working the block again, so that nothing is lost and nothing done twice: the
// spot oracle is not moved again, a generator that answered is not asked again, an executed request is not
// executed again.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ombrelix/record/enum_desc.hpp"
#include "ombrelix/record/record_desc.hpp"
#include "ombrelix/simulator/mem_pool.hpp"
#include "ombrelix/simulator/metrics.hpp"
#include "ombrelix/simulator/next_block.hpp"
#include "ombrelix/simulator/observed_values.hpp"

namespace ombrelix::simulator {

struct BlockInProgress {
    enum class Stage : std::uint8_t {
        Loaded,     // the spot oracle is at the block; the generators' inputs are still to be observed
        Gathering,  // the generators are being asked, in turn: `gathering`
        Gathered,   // every generator answered; their requests are still to be queued in the mem pool
        Executing,  // the mem pool holds the block's requests in order; the first `executed` of them went
        Executed,   // every request went; the observation is left
        Done,       // `next_block` and `observed` are the block's outcome
    };
    Stage stage = Stage::Loaded;
    // The consumers' hint, combined with the generators' once their requests are queued.
    NextBlock hint = NextBlock::never();
    // From Gathering on, the generators' inputs: the fields the consumers wanted, observed at the block before;
    // none when they wanted none.
    std::optional<ObservedValues> inputs;
    GatheringProgress gathering;
    std::size_t executed = 0;  // Executing: requests of the mem pool that ran, or failed
    bool next_costed = false;  // Executing: the next request went through its cost model (and drew from the rng)
    std::size_t failed = 0;    // requests of the block that failed so far
    std::uint64_t next_block = 0;
    std::optional<SingleStepObservables> observed;  // Done, at an observation block
};

// What an engine document keeps of it: the stage and the hint; while the generators are being asked, what they
// answered (their requests with their ranks, their failures by their debug texts, their hint) and the inputs
// they were given; while the requests are executed, that the next one went through its cost model and how many
// failed; so that a simulator read back goes on as the one that wrote it would have. A step never ends with
// requests executed and still in the mem pool (an interrupt takes them out), nor with the block done.
struct SavedInput {
    fields::SimulationField field;
    std::optional<num::Decimal> value;
};
struct SavedAnswer {
    std::uint64_t rank = 0;
    TxRequest request;
};
struct SavedGathering {
    std::uint64_t asked = 0;
    std::optional<std::uint64_t> next_block;
    std::vector<SavedAnswer> answers;
    std::vector<std::string> failures;
    std::optional<std::vector<SavedInput>> inputs;
};
struct SavedBlockInProgress {
    struct Loaded {};
    struct Executing {};
    struct Executed {};
    struct Stage : std::variant<Loaded, SavedGathering, Executing, Executed> {
        using variant::variant;
    };
    Stage stage;
    std::optional<std::uint64_t> next_block;
    // Written only when set, so that other documents stay as they were.
    std::optional<bool> next_costed;      // the request to execute next went through its cost model
    std::optional<std::uint64_t> failed;  // requests of the block that failed

    static SavedBlockInProgress of(const BlockInProgress& progress);
    BlockInProgress restored() const;
};

const record::RecordDesc& describe(record::Tag<SavedInput>);
const record::RecordDesc& describe(record::Tag<SavedAnswer>);
const record::RecordDesc& describe(record::Tag<SavedGathering>);
const record::EnumDesc& describe(record::Tag<SavedBlockInProgress::Stage>);
const record::RecordDesc& describe(record::Tag<SavedBlockInProgress>);

// A block in progress is stored as its SavedBlockInProgress.
record::Status record_read(record::Reader& r, BlockInProgress& out);
void record_write(record::Writer& w, const BlockInProgress& progress);

}  // namespace ombrelix::simulator
