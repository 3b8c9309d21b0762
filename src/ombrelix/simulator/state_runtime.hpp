#pragma once
// A record's reference to the process-wide simulator runtime. The runtime itself is never stored: the
// stored form is always the text "StateRuntime", and reading one attaches the runtime of the reading
// process (building it on first use).
#include <memory>
#include <string>

#include "ombrelix/record/reader.hpp"
#include "ombrelix/record/writer.hpp"
#include "ombrelix/util/async_runtime.hpp"

namespace ombrelix::simulator {

struct StateRuntime {
    std::shared_ptr<util::AsyncRuntime> runtime;

    // The process-wide runtime, or the failure to build it.
    static Result<StateRuntime, Error> shared();

    std::string debug_text() const { return "StateRuntime(Runtime)"; }
    // Every handle refers to the one runtime of the process.
    friend bool operator==(const StateRuntime&, const StateRuntime&) { return true; }
};

// Any text reads (its content is ignored); anything else: "invalid type: ..., expected a string".
record::Status record_read(record::Reader& r, StateRuntime& out);
void record_write(record::Writer& w, const StateRuntime& value);

}  // namespace ombrelix::simulator
