#include "bindings/py/interrupt.hpp"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <utility>

#include "bindings/py/errors.hpp"
#include "ombrelix/core/blocking_wait.hpp"
#include "ombrelix/core/caller_interrupt.hpp"

namespace ombrelix::py {
namespace {

using Clock = std::chrono::steady_clock;

// The handlers run at most every kPollInterval from poll_interrupt. The clock is read every so many polls (at
// most kMaxPollsPerClockRead: a read costs about as much as a short step), a number that doubles while reads
// come less than a quarter of the interval apart and halves when they come more than the interval apart.
constexpr std::chrono::microseconds kPollInterval{2000};
constexpr std::uint32_t kMaxPollsPerClockRead = 64;

// All of it is read and written with the interpreter lock held. The cadence of the polls is the process's;
// an interrupt is kept by the thread it reached, and `g_kept_threads` spares the common case (none kept) the
// thread-local lookup.
struct PollCadence {
    std::uint32_t polls = 0;
    std::uint32_t polls_per_read = 1;
    Clock::time_point last_read{};
    Clock::time_point last_check{};
};

PollCadence g_cadence;
std::uint32_t g_kept_threads = 0;
thread_local PyObject* t_kept = nullptr;  // owned

bool is_interrupt(PyObject* exc) {
    return !PyObject_TypeCheck(exc, reinterpret_cast<PyTypeObject*>(PyExc_Exception)) &&
           !PyObject_TypeCheck(exc, reinterpret_cast<PyTypeObject*>(panic_exception_type()));
}

// The first interrupt of a call is the one raised: a later one (a handler that runs again) adds nothing.
void keep(PyObject* exc) {
    if (t_kept != nullptr) return;
    t_kept = Ref::borrow(exc).release();
    ++g_kept_threads;
}

}  // namespace

bool check_interrupt() {
    if (interrupt_kept()) return true;
    PyObject* raised_before = PyErr_GetRaisedException();  // a handler must not see it, nor take its place
    if (PyErr_CheckSignals() != 0) {
        Ref raised = Ref::steal(PyErr_GetRaisedException());
        keep(raised.get());
    }
    PyErr_SetRaisedException(raised_before);
    return interrupt_kept();
}

bool poll_interrupt() {
    if (interrupt_kept()) return true;
    PollCadence& c = g_cadence;
    if (++c.polls < c.polls_per_read) return false;
    c.polls = 0;
    const Clock::time_point now = Clock::now();
    const Clock::duration since_read = now - std::exchange(c.last_read, now);
    if (since_read < kPollInterval / 4) {
        c.polls_per_read = std::min(c.polls_per_read * 2, kMaxPollsPerClockRead);
    } else if (since_read > kPollInterval) {
        c.polls_per_read = std::max(c.polls_per_read / 2, std::uint32_t{1});
    }
    if (now - c.last_check < kPollInterval) return false;
    c.last_check = now;
    return check_interrupt();
}

bool interrupt_kept() { return g_kept_threads != 0 && t_kept != nullptr; }

Ref take_raised_exception() {
    Ref exc = Ref::steal(PyErr_GetRaisedException());
    if (exc && is_interrupt(exc.get())) keep(exc.get());
    return exc;
}

void clear_raised_exception() { take_raised_exception(); }

bool report_unraisable(PyObject* object) {
    Ref exc = Ref::steal(PyErr_GetRaisedException());
    if (!exc) return true;
    if (is_interrupt(exc.get())) {
        keep(exc.get());
        return false;
    }
    PyErr_SetRaisedException(exc.release());
    PyErr_WriteUnraisable(object);
    return true;
}

void raise_kept_interrupt() {
    if (restore_kept_interrupt()) throw_error_set();
}

bool restore_kept_interrupt() {
    if (!interrupt_kept()) return false;
    --g_kept_threads;
    PyErr_SetRaisedException(std::exchange(t_kept, nullptr));
    return true;
}

void install_interrupt_hooks() {
    core::set_blocking_wait_hook([](void* context, void (*wait)(void*)) {
        if (Py_IsInitialized() && PyGILState_Check()) {
            GilRelease released;
            wait(context);
        } else {
            wait(context);
        }
    });
    // A thread without the interpreter lock is no Python caller (a runtime's worker): nothing reaches it.
    core::set_caller_interrupted_query([] { return Py_IsInitialized() && PyGILState_Check() && check_interrupt(); });
}

}  // namespace ombrelix::py
