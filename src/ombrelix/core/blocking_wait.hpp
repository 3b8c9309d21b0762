#pragma once
// How a thread waits when it may be a Python caller holding the interpreter lock: a contended lock of a lent
// value, a task of an async runtime. The bindings install a hook at start-up that runs the wait with the
// interpreter lock released, so that other Python threads, and the tasks that need the lock, go on. Without it
// a wait just waits. A wait that the caller may interrupt (Ctrl-C) waits in slices and asks between them
// (caller_interrupt.hpp).
#include <chrono>
#include <type_traits>

namespace ombrelix::core {

// How long an interruptible wait lasts before it asks whether the caller was interrupted.
inline constexpr std::chrono::milliseconds kInterruptCheckInterval{100};

using BlockingWaitHook = void (*)(void* context, void (*wait)(void* context));
void set_blocking_wait_hook(BlockingWaitHook hook);

// Runs `wait(context)` through the hook.
void run_blocking_wait(void* context, void (*wait)(void* context));

// Runs `wait()` through the hook.
template <class F>
void blocking_wait(F&& wait) {
    using Wait = std::remove_reference_t<F>;
    run_blocking_wait(static_cast<void*>(&wait), [](void* context) { (*static_cast<Wait*>(context))(); });
}

}  // namespace ombrelix::core
