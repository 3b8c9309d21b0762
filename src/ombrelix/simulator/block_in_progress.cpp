#include "ombrelix/simulator/block_in_progress.hpp"

#include "ombrelix/record/enum_desc.hpp"
#include "ombrelix/record/record.hpp"

namespace ombrelix::simulator {

SavedBlockInProgress SavedBlockInProgress::of(const BlockInProgress& progress) {
    using Stage = BlockInProgress::Stage;
    // Answers gathered so far are not written: the block is taken up from the generators' first.
    if (progress.stage == Stage::Gathering || progress.stage == Stage::Loaded) return {Stage::Loaded, std::nullopt};
    return {progress.stage, progress.hint.block()};
}

BlockInProgress SavedBlockInProgress::restored() const {
    BlockInProgress progress;
    progress.stage = stage;
    progress.hint = next_block ? NextBlock::at(*next_block) : NextBlock::never();
    return progress;
}

const record::EnumDesc& describe(record::Tag<BlockInProgress::Stage>) {
    using Stage = BlockInProgress::Stage;
    static const auto desc = record::EnumBuilder<Stage>("Stage")
                                 .unit("Loaded", Stage::Loaded)
                                 .unit("Executing", Stage::Executing)
                                 .unit("Executed", Stage::Executed)
                                 .build();
    return desc;
}

const record::RecordDesc& describe(record::Tag<SavedBlockInProgress>) {
    using T = SavedBlockInProgress;
    static const auto desc = record::RecordBuilder<T>("BlockInProgress")
                                 .field("stage", &T::stage)
                                 .field("next_block", &T::next_block)
                                 .build();
    return desc;
}

}  // namespace ombrelix::simulator
