/*
 * Writes a runtime handle as a fixed tag and, on reading, throws away the stored text and attaches
 * the process-wide runtime.
 */
#include "ombrelix/simulator/state_runtime.hpp"

#include "ombrelix/record/codec.hpp"
#include "ombrelix/util/process_runtimes.hpp"

namespace ombrelix::simulator {

Result<StateRuntime, Error> StateRuntime::shared() {
    auto runtime = OMBRELIX_TRY(util::simulator_runtime());
    return StateRuntime{std::move(runtime)};
}

record::Status record_read(record::Reader& r, StateRuntime& out) {
    std::string ignored;
    // The stored text is read only to move the reader past it and to require a string there.
    OMBRELIX_TRY(record::Codec<std::string>::read(r, ignored));
    auto runtime = StateRuntime::shared();
    // A runtime that cannot be built fails the read, and its message becomes the reader's error.
    if (!runtime.ok()) return err(r.error(runtime.error().message()));
    out = std::move(runtime).value();
    return {};
}

void record_write(record::Writer& w, const StateRuntime&) { w.str("StateRuntime"); }

}  // namespace ombrelix::simulator
