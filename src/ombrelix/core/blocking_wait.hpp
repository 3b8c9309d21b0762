#pragma once
// How a thread waits when it may be a Python caller holding the interpreter lock: a contended lock of a lent
// value, a task of an async runtime. The bindings install two hooks at start-up: one runs the wait with the
// interpreter lock released (so that other Python threads, and the tasks that need the lock, go on), the
// other runs the caller's signal handlers (Ctrl-C) between slices of an interruptible wait. Without them a
// wait just waits and is never interrupted.
#include <chrono>
#include <type_traits>

namespace ombrelix::core {

// How long an interruptible wait lasts before it asks whether the caller was interrupted.
inline constexpr std::chrono::milliseconds kInterruptCheckInterval{100};

using BlockingWaitHook = void (*)(void* context, void (*wait)(void* context));
using InterruptCheck = bool (*)();
void set_blocking_wait_hook(BlockingWaitHook hook);
void set_interrupt_check(InterruptCheck check);

// Runs `wait(context)` through the hook.
void run_blocking_wait(void* context, void (*wait)(void* context));

// Runs `wait()` through the hook.
template <class F>
void blocking_wait(F&& wait) {
    using Wait = std::remove_reference_t<F>;
    run_blocking_wait(static_cast<void*>(&wait), [](void* context) { (*static_cast<Wait*>(context))(); });
}

// True when the waiting caller was interrupted: a signal handler it ran raised (the bindings keep the
// exception for Python). An interrupted wait stops what it waits for and unwinds; asked on the waiting
// thread, between slices of the wait.
bool wait_interrupted();

}  // namespace ombrelix::core
