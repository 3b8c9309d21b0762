#pragma once
// Ctrl-C while native code runs. Python runs its signal handlers only between its own instructions, so
// native code that runs long, or waits, asks for them here. An exception a handler raised (KeyboardInterrupt)
// is kept on its thread until the running call returns to Python: the call boundary raises it in place of
// the call's own outcome (error.hpp). Until then every later check answers true, so that the call unwinds
// without waiting any further.
#include <Python.h>

namespace ombrelix::py {

// Runs the pending signal handlers (on a thread holding the interpreter lock; only the main thread has any
// to run). True when one raised, now or earlier in the running call.
bool check_interrupt();

// check_interrupt for loops over short steps, cheap enough to ask after each of them: the clock is read only
// every so many calls (fewer the longer the calls in between take), and the handlers run (or a kept exception
// is answered) once a few milliseconds have passed since they last ran.
bool poll_interrupt();

// True when an exception of a handler is kept on this thread.
bool interrupt_kept();

// Raises the kept exception (throws PyErrorSet) when there is one.
void raise_kept_interrupt();

// For the call boundary: sets the kept exception as the raised one, in place of any other. False when none
// is kept.
bool restore_kept_interrupt();

// Makes the engine's waits those of a Python caller (ombrelix/core/blocking_wait.hpp): contended lending
// cells and runtime tasks wait with the interpreter lock released, and a task's wait ends on Ctrl-C.
// Called at module start-up.
void install_blocking_wait_hooks();

}  // namespace ombrelix::py
