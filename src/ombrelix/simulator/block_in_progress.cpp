/*
 * Converts a block in progress to and from the form an engine document keeps. of() maps the six
 * live stages onto four saved ones. It copies the gathering's answers, failures and inputs only
 * while generators are being asked, and stores next_costed and failed only when they differ from
 * their defaults. restored() rebuilds a BlockInProgress from that saved form, so a Gathered block
 * comes back as Gathering. record_read and record_write route every stored BlockInProgress through
 * SavedBlockInProgress, whose layout the describe functions give.
 */
#include "ombrelix/simulator/block_in_progress.hpp"

#include "ombrelix/base/overloaded.hpp"
#include "ombrelix/record/record.hpp"
#include "ombrelix/simulator/tx_request_form.hpp"

namespace ombrelix::simulator {
namespace {

using BlockStage = BlockInProgress::Stage;

// Failures are kept only by their debug texts. Inputs stay absent, rather than becoming an empty
// list, when no inputs pointer is passed, so restoring can tell a block whose consumers wanted
// none apart from an empty set.
SavedGathering saved_gathering(const GatheringProgress& gathering, const ObservedValues* inputs) {
    SavedGathering saved{gathering.asked, gathering.hint.block(), {}, {}, std::nullopt};
    saved.answers.reserve(gathering.ranked.size());
    for (const GatheringProgress::Ranked& entry : gathering.ranked) {
        saved.answers.push_back(SavedAnswer{entry.rank, entry.request});
    }
    for (const SimulatorError& failure : gathering.failures) saved.failures.push_back(failure.debug_text());
    if (inputs != nullptr) {
        saved.inputs.emplace();
        for (const auto& [field, value] : *inputs) saved.inputs->push_back(SavedInput{field, value});
    }
    return saved;
}

// Each failure comes back as a SimulatorError::Recorded holding only its text. Answers are fed
// back through add_request with their saved ranks rather than copied into ranked directly.
GatheringProgress restored_gathering(const SavedGathering& saved) {
    GatheringProgress gathering;
    gathering.asked = saved.asked;
    gathering.hint = NextBlock::of(saved.next_block);
    for (const std::string& failure : saved.failures) gathering.failures.push_back(SimulatorError::Recorded{failure});
    for (const SavedAnswer& answer : saved.answers) gathering.add_request(answer.rank, answer.request);
    return gathering;
}

}  // namespace

SavedBlockInProgress SavedBlockInProgress::of(const BlockInProgress& progress) {
    SavedBlockInProgress saved{Loaded{}, progress.hint.block(), std::nullopt, std::nullopt};
    // next_costed and failed stay unset at their defaults (false, 0) so that documents without
    // them are written as before; restored() reads their absence back as those defaults.
    if (progress.next_costed) saved.next_costed = true;
    if (progress.failed > 0) saved.failed = progress.failed;
    switch (progress.stage) {
        case BlockStage::Loaded: break;
        // Every generator answered: a simulator read back queues their requests at once.
        case BlockStage::Gathering:
        case BlockStage::Gathered:
            // Gathering and Gathered share one saved stage, so restored() always resumes either as
            // Gathering.
            saved.stage = saved_gathering(progress.gathering, progress.inputs ? &*progress.inputs : nullptr);
            break;
        case BlockStage::Executing: saved.stage = Executing{}; break;
        // A step never ends with the block done: it takes the outcome and leaves the block.
        case BlockStage::Executed:
        // Executed and Done both restore as Executed. The executed count, next_block and observed
        // are not part of the saved form.
        case BlockStage::Done: saved.stage = Executed{}; break;
    }
    return saved;
}

BlockInProgress SavedBlockInProgress::restored() const {
    BlockInProgress progress;
    progress.hint = NextBlock::of(next_block);
    progress.next_costed = next_costed.value_or(false);
    progress.failed = failed.value_or(0);
    // std::visit is given the std::variant base of Stage, since Stage is a type derived from it.
    std::visit(Overloaded{
                   [&](const Loaded&) { progress.stage = BlockStage::Loaded; },
                   [&](const SavedGathering& saved) {
                       progress.stage = BlockStage::Gathering;
                       progress.gathering = restored_gathering(saved);
                       // Inputs are put back only when the saved gathering carried them; a saved
                       // empty list restores as present but empty.
                       if (saved.inputs) {
                           ObservedValues& inputs = progress.inputs.emplace();
                           for (const SavedInput& input : *saved.inputs)
                               inputs.insert_or_assign(input.field, input.value);
                       }
                   },
                   [&](const Executing&) { progress.stage = BlockStage::Executing; },
                   [&](const Executed&) { progress.stage = BlockStage::Executed; },
               },
               static_cast<const Stage::variant&>(stage));
    return progress;
}

record::Status record_read(record::Reader& r, BlockInProgress& out) {
    // When reading fails, the error is returned and out is left as it was.
    const SavedBlockInProgress saved = OMBRELIX_TRY(record::read_new<SavedBlockInProgress>(r));
    out = saved.restored();
    return {};
}

void record_write(record::Writer& w, const BlockInProgress& progress) {
    record::write(w, SavedBlockInProgress::of(progress));
}

const record::RecordDesc& describe(record::Tag<SavedInput>) {
    using T = SavedInput;
    static const auto desc =
        record::RecordBuilder<T>("Input").field("field", &T::field).field("value", &T::value).build();
    return desc;
}

const record::RecordDesc& describe(record::Tag<SavedAnswer>) {
    using T = SavedAnswer;
    static const auto desc =
        record::RecordBuilder<T>("Answer").field("rank", &T::rank).field("request", &T::request).build();
    return desc;
}

const record::RecordDesc& describe(record::Tag<SavedGathering>) {
    using T = SavedGathering;
    static const auto desc = record::RecordBuilder<T>("Gathering")
                                 .field("asked", &T::asked)
                                 .field("next_block", &T::next_block)
                                 .field("answers", &T::answers)
                                 .field("failures", &T::failures)
                                 .field("inputs", &T::inputs)
                                 .build();
    return desc;
}

// Indices 0 to 3 follow the alternative order of SavedBlockInProgress::Stage; only Gathering
// carries a payload, its SavedGathering.
const record::EnumDesc& describe(record::Tag<SavedBlockInProgress::Stage>) {
    static const auto desc = record::EnumBuilder<SavedBlockInProgress::Stage>("Stage")
                                 .unit<0>("Loaded")
                                 .struct_variant<1>("Gathering")
                                 .unit<2>("Executing")
                                 .unit<3>("Executed")
                                 .build();
    return desc;
}

const record::RecordDesc& describe(record::Tag<SavedBlockInProgress>) {
    using T = SavedBlockInProgress;
    // next_costed and failed take skip_if_absent, matching of(), which leaves them unset at their
    // defaults.
    static const auto desc = record::RecordBuilder<T>("BlockInProgress")
                                 .field("stage", &T::stage)
                                 .field("next_block", &T::next_block)
                                 .field("next_costed", &T::next_costed, record::skip_if_absent, record::only_in_maps)
                                 .field("failed", &T::failed, record::skip_if_absent, record::only_in_maps)
                                 .build();
    return desc;
}

}  // namespace ombrelix::simulator
