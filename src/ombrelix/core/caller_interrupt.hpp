#pragma once
// Whether the caller that runs the engine has been interrupted (Ctrl-C in the Python call that runs a
// simulation): a callback raised KeyboardInterrupt or SystemExit, or a signal handler did. The one question
// the engine asks about it: after a failure, to tell an interrupt, whose work is to be taken up again where it
// stopped, from an error; and between the slices of a wait, which an interrupt ends. Asking may run the
// caller's pending signal handlers. The bindings install the query at start-up; without it nothing is ever
// interrupted.
namespace ombrelix::core {

using CallerInterruptedQuery = bool (*)();
void set_caller_interrupted_query(CallerInterruptedQuery query);

bool caller_interrupted();

}  // namespace ombrelix::core
