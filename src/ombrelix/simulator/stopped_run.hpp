#pragma once
// A run stopped for good: a step failed past the spot oracle at `block`, the block's requests taken from their
// generators and maybe executed in part, so that working the block again would not redo it. Every later step
// fails with "Simulator stopped after an error at block <block>: <failure>": in a copy, and in a run read back
// from its document, as in the run itself.
#include <cstdint>
#include <string>

#include "ombrelix/base/error.hpp"
#include "ombrelix/record/record_desc.hpp"

namespace ombrelix::simulator {

struct StoppedRun {
    std::uint64_t block = 0;
    std::string failure;  // the failure's text with its causes

    // What every later step fails with.
    Error error() const;

    friend bool operator==(const StoppedRun&, const StoppedRun&) = default;
};

// Stored form: {"block": 3, "failure": "..."}.
const record::RecordDesc& describe(record::Tag<StoppedRun>);

}  // namespace ombrelix::simulator
