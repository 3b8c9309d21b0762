/*
 * Builds the fixed error that a stopped run repeats, and the two-field stored form that keeps a
 * stopped run stopped after it is read back.
 */
#include "ombrelix/simulator/stopped_run.hpp"

#include "ombrelix/record/record.hpp"

namespace ombrelix::simulator {

Error StoppedRun::error() const {
    return Error("Simulator stopped after an error at block " + std::to_string(block) + ": " + failure);
}

const record::RecordDesc& describe(record::Tag<StoppedRun>) {
    using T = StoppedRun;
    static const auto desc =
        record::RecordBuilder<T>("StoppedRun").field("block", &T::block).field("failure", &T::failure).build();
    return desc;
}

}  // namespace ombrelix::simulator
