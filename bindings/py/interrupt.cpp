#include "bindings/py/interrupt.hpp"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <utility>

#include "bindings/py/ref.hpp"
#include "ombrelix/core/blocking_wait.hpp"

namespace ombrelix::py {
namespace {

using Clock = std::chrono::steady_clock;

// The handlers run at most every kPollInterval from poll_interrupt. The clock is read every so many polls (at
// most kMaxPollsPerClockRead: a read costs about as much as a short step), a number that doubles while reads
// come less than a quarter of the interval apart and halves when they come more than the interval apart.
constexpr std::chrono::microseconds kPollInterval{2000};
constexpr std::uint32_t kMaxPollsPerClockRead = 64;

// All of it is read and written with the interpreter lock held. The cadence of the polls is the process's;
// an exception is kept by the thread whose handler raised it, and `g_kept_threads` spares the common case (none
// kept) the thread-local lookup.
struct PollCadence {
    std::uint32_t polls = 0;
    std::uint32_t polls_per_read = 1;
    Clock::time_point last_read{};
    Clock::time_point last_check{};
};

PollCadence g_cadence;
std::uint32_t g_kept_threads = 0;
thread_local PyObject* t_kept = nullptr;  // owned

}  // namespace

bool check_interrupt() {
    if (interrupt_kept()) return true;
    PyObject* raised_before = PyErr_GetRaisedException();  // a handler must not see it, nor take its place
    if (PyErr_CheckSignals() != 0) {
        t_kept = PyErr_GetRaisedException();
        ++g_kept_threads;
    }
    PyErr_SetRaisedException(raised_before);
    return t_kept != nullptr;
}

bool poll_interrupt() {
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
    if (now - c.last_check < kPollInterval && !interrupt_kept()) return false;
    c.last_check = now;
    return check_interrupt();
}

bool interrupt_kept() { return g_kept_threads != 0 && t_kept != nullptr; }

void raise_kept_interrupt() {
    if (restore_kept_interrupt()) throw_error_set();
}

bool restore_kept_interrupt() {
    if (!interrupt_kept()) return false;
    --g_kept_threads;
    PyErr_SetRaisedException(std::exchange(t_kept, nullptr));
    return true;
}

void install_blocking_wait_hooks() {
    core::set_blocking_wait_hook([](void* context, void (*wait)(void*)) {
        if (Py_IsInitialized() && PyGILState_Check()) {
            GilRelease released;
            wait(context);
        } else {
            wait(context);
        }
    });
    core::set_interrupt_check([] { return Py_IsInitialized() && PyGILState_Check() && check_interrupt(); });
}

}  // namespace ombrelix::py
