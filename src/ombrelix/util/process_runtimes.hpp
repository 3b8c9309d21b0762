#pragma once
// The process's two async runtimes, on which all network work runs; no other runtime is built. Each is
// a RuntimeCell, built on first use and kept until the process ends:
//   SIMULATOR_RUNTIME      the simulator's side (shared states, spot oracles, clocks, wallets' token
//                          lookups); a failed build keeps "Failed to initialize async runtime"
//   DATA_PROVIDER_RUNTIME  the Python data providers; a failed build keeps "Failed to initialize async
//                          runtime: " and the builder's error
#include <memory>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/util/async_runtime.hpp"

namespace ombrelix::util {

// SIMULATOR_RUNTIME: a new handle, or a new error with the stored text.
Result<std::shared_ptr<AsyncRuntime>, Error> simulator_runtime();

// DATA_PROVIDER_RUNTIME: a new handle, or a new error with the stored text.
Result<std::shared_ptr<AsyncRuntime>, Error> data_provider_runtime();

// The failures the cells keep for the builder's error: SIMULATOR_RUNTIME's drops it, DATA_PROVIDER_RUNTIME's
// (runtime_init_error) appends it.
Error simulator_runtime_init_error(const Error& builder_error);
Error runtime_init_error(const Error& builder_error);

}  // namespace ombrelix::util
