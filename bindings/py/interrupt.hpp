#pragma once
// Ctrl-C while native code runs. An interrupt (KeyboardInterrupt, SystemExit: a BaseException that is no
// Exception, other than the panic) can reach native code two ways: a signal handler raises it when native code
// runs the handlers (Python runs them only between its own instructions, so code that runs long, or waits,
// asks for them here), or Python code the module calls raises it. Either way it is kept in one slot of its
// thread until the running call returns to Python, and the call boundary raises it in place of the call's own
// outcome (errors.hpp): a call never reports an interrupt as an error of its own. Until then every check
// answers true, so that the call unwinds without waiting or calling back any further.
#include <Python.h>

#include "bindings/py/ref.hpp"

namespace ombrelix::py {

// Runs the pending signal handlers (on a thread holding the interpreter lock; only the main thread has any
// to run). True when an interrupt is kept, now or earlier in the running call.
bool check_interrupt();

// check_interrupt for loops over short steps, cheap enough to ask after each of them: the clock is read only
// every so many calls (fewer the longer the calls in between take), and the handlers run once a few
// milliseconds have passed since they last ran. A kept interrupt is answered at once.
bool poll_interrupt();

// True when an interrupt is kept on this thread.
bool interrupt_kept();

// Takes the exception being raised (the error indicator is left clear), for code that makes something else
// of it (an error's text, a fallback). An interrupt is kept as well, so that what is made of it never takes
// its place. Outside this layer these two are the only way to take it (tests/check_raised_exception.py).
Ref take_raised_exception();
// Clears the exception being raised, keeping it when it is an interrupt.
void clear_raised_exception();
// Hands the exception being raised to sys.unraisablehook, with `object` for where it came from, for code that has
// no caller to raise it to; an interrupt is kept instead, for the call boundary to raise. False for an interrupt.
// Outside this layer the only way to report an exception as unraisable (tests/check_raised_exception.py).
bool report_unraisable(PyObject* object);

// Raises the kept interrupt (throws PyErrorSet with it set) when there is one.
void raise_kept_interrupt();

// For the call boundary: sets the kept interrupt as the raised exception, in place of any other. False when
// none is kept.
bool restore_kept_interrupt();

// Makes the engine a Python caller's (ombrelix/core/blocking_wait.hpp, caller_interrupt.hpp): contended lending
// cells and runtime tasks wait with the interpreter lock released, and the engine's question whether its caller
// was interrupted runs the handlers and answers from the slot. Called at module start-up.
void install_interrupt_hooks();

}  // namespace ombrelix::py
