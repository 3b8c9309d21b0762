#pragma once
// Blocking a Python caller on an async runtime. The interpreter lock is released while the task runs, in
// slices of at most 100 ms; between slices the caller's pending signals are handled (Ctrl-C). When a
// handler raises, the task's cancel token is set, its end is awaited (a stopped task writes no cache file
// and no call-log line), and the handler's exception (KeyboardInterrupt) goes to Python.
#include <chrono>
#include <type_traits>
#include <utility>

#include "bindings/py/ref.hpp"
#include "ombrelix/util/async_runtime.hpp"

namespace ombrelix::py {

inline constexpr std::chrono::milliseconds kSignalCheckInterval{100};

// Runs `task` on `runtime` and returns its output. A task that threw throws again here (an internal fault
// becomes the panic exception at the call boundary); on a worker thread this is an internal fault.
template <class F>
util::TaskOutput<std::decay_t<F>> block_on(util::AsyncRuntime& runtime, F&& task) {
    util::check_blocking_allowed();
    auto handle = runtime.spawn(std::forward<F>(task));
    for (;;) {
        bool finished = false;
        {
            GilRelease released;
            finished = handle.wait_for(kSignalCheckInterval);
        }
        if (finished) break;
        if (PyErr_CheckSignals() != 0) {
            handle.cancel();
            {
                GilRelease released;
                (void)handle.wait();
            }
            throw_error_set();
        }
    }
    auto outcome = handle.wait();
    if (!outcome.ok()) outcome.error().rethrow();
    if constexpr (!std::is_void_v<util::TaskOutput<std::decay_t<F>>>) return std::move(outcome).value();
}

}  // namespace ombrelix::py
