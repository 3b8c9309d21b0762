/*
 * Holds the process's two runtime cells. Both use the same builder and differ only in the function
 * that turns a build failure into the stored error.
 */
#include "ombrelix/util/process_runtimes.hpp"

#include "ombrelix/util/runtime_cell.hpp"

namespace ombrelix::util {
namespace {

constexpr const char* kInitFailed = "Failed to initialize async runtime";

RuntimeCell::Outcome init_runtime() { return AsyncRuntime::build(); }

// The cells are never destroyed: their runtimes' workers end with the process.
RuntimeCell& simulator_cell() {
    // The cell is allocated and never deleted, so no destructor runs at exit while a worker thread
    // may still reach it.
    static RuntimeCell* cell = new RuntimeCell(&init_runtime, &simulator_runtime_init_error);
    return *cell;
}

RuntimeCell& data_provider_cell() {
    static RuntimeCell* cell = new RuntimeCell(&init_runtime, &runtime_init_error);
    return *cell;
}

}  // namespace

// The builder's error is dropped, and only the fixed text is kept.
Error simulator_runtime_init_error(const Error&) { return Error(kInitFailed); }

// A builder error "x" becomes "Failed to initialize async runtime: x".
Error runtime_init_error(const Error& builder_error) {
    return Error(std::string(kInitFailed) + ": " + builder_error.message());
}

Result<std::shared_ptr<AsyncRuntime>, Error> simulator_runtime() { return simulator_cell().get(); }

Result<std::shared_ptr<AsyncRuntime>, Error> data_provider_runtime() { return data_provider_cell().get(); }

}  // namespace ombrelix::util
