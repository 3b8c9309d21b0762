#pragma once
// How far the work of the current block went when a step ended inside it. An interrupt (Ctrl-C inside a
// Python callback, or in a wait of the step) ends a step at once, and the next step goes on from where it
// stopped rather than working the block again, so that nothing is lost and nothing done twice: the spot
// oracle is not moved again, a generator that answered is not asked again, an executed request is not
// executed again.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "ombrelix/record/record_desc.hpp"
#include "ombrelix/simulator/mem_pool.hpp"
#include "ombrelix/simulator/next_block.hpp"

namespace ombrelix::simulator {

struct BlockInProgress {
    enum class Stage : std::uint8_t {
        Loaded,     // the spot oracle is at the block; the generators are still to be asked
        Gathering,  // some generators answered: `gathering`
        Executing,  // the mem pool holds the requests not yet executed, in order
        Executed,   // every request ran; the observation is left
    };
    Stage stage = Stage::Loaded;
    // From Gathering on: the consumers' hint, combined with the generators' once they all answered.
    NextBlock hint = NextBlock::never();
    bool inputs_observed = false;         // from Gathering on: the generators' inputs are the step's last observed
    GatheringProgress gathering;          // Gathering: the answers so far
    bool first_request_adjusted = false;  // Executing: the mem pool's first request went through its cost model
    std::size_t failed = 0;               // requests of the block that failed so far
};

// What an engine document keeps of it: the stage and the hint. Answers gathered so far are not written (a
// document read back asks every generator again), nor are the counts.
struct SavedBlockInProgress {
    BlockInProgress::Stage stage = BlockInProgress::Stage::Loaded;
    std::optional<std::uint64_t> next_block;

    static SavedBlockInProgress of(const BlockInProgress& progress);
    BlockInProgress restored() const;
};

const record::EnumDesc& describe(record::Tag<BlockInProgress::Stage>);
const record::RecordDesc& describe(record::Tag<SavedBlockInProgress>);

}  // namespace ombrelix::simulator
