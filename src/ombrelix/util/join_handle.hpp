#pragma once
// The caller's side of a task spawned on an async runtime: whether it has finished, a stop request through
// its cancel token, and a wait for its output. A task that threw, or that was dropped before it ran (its
// runtime went away, or it was cancelled before it started), ends with a JoinError instead of an output.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>

#include "ombrelix/base/result.hpp"
#include "ombrelix/core/blocking_wait.hpp"
#include "ombrelix/core/caller_interrupt.hpp"

namespace ombrelix::util {

class JoinError {
public:
    enum class Kind { Cancelled, Panicked };

    static JoinError cancelled() { return JoinError(Kind::Cancelled, nullptr); }
    static JoinError panicked(std::exception_ptr fault) { return JoinError(Kind::Panicked, std::move(fault)); }

    Kind kind() const { return kind_; }
    // "task was cancelled", or "task panicked: " and the fault's text.
    std::string text() const;
    // Throws the fault again on the caller's thread (a cancelled task: an internal fault with the text).
    [[noreturn]] void rethrow() const;

private:
    JoinError(Kind kind, std::exception_ptr fault) : kind_(kind), fault_(std::move(fault)) {}
    Kind kind_;
    std::exception_ptr fault_;
};

namespace detail {

// Shared by the task and its handles. The outcome is set once, under the mutex.
template <class T>
struct TaskState {
    std::mutex mutex;
    std::condition_variable done;
    std::optional<Result<T, JoinError>> outcome;
    std::atomic<bool> finished{false};
    std::stop_source stop;

    void finish(Result<T, JoinError> result) {
        {
            std::lock_guard lock(mutex);
            if (outcome) return;
            outcome.emplace(std::move(result));
            finished.store(true, std::memory_order_release);
        }
        done.notify_all();
    }
};

}  // namespace detail

// Refuses a blocking wait on a thread that runs tasks of a runtime, as an internal fault (the wait could be
// waiting for that very thread).
void check_blocking_allowed();

template <class T>
class JoinHandle {
public:
    explicit JoinHandle(std::shared_ptr<detail::TaskState<T>> state) : state_(std::move(state)) {}

    bool is_finished() const { return state_->finished.load(std::memory_order_acquire); }

    // Asks the task to stop: a task that has not started yet does not run (JoinError cancelled); a running
    // task sees the request through its token and ends as it sees fit.
    void cancel() const { state_->stop.request_stop(); }
    std::stop_token cancel_token() const { return state_->stop.get_token(); }

    // Waits up to `timeout`; true once the task has finished. The wait runs through the blocking-wait hook
    // (a Python caller waits with the interpreter lock released).
    template <class Rep, class Period>
    bool wait_for(std::chrono::duration<Rep, Period> timeout) const {
        check_blocking_allowed();
        if (is_finished()) return true;
        bool finished = false;
        core::blocking_wait([&] {
            std::unique_lock lock(state_->mutex);
            finished = state_->done.wait_for(lock, timeout, [&] { return state_->outcome.has_value(); });
        });
        return finished;
    }

    // Waits for the task's end: its output, or the JoinError. The output is moved out: wait once. A caller
    // interrupted meanwhile (Ctrl-C, see core/caller_interrupt.hpp) cancels the task and waits for its end, so
    // that nothing of it outlives the wait.
    Result<T, JoinError> wait() const {
        // An interrupt stays kept once seen, so a cancelled task is asked again at every check until it ends.
        while (!wait_for(core::kInterruptCheckInterval)) {
            if (core::caller_interrupted()) cancel();
        }
        std::lock_guard lock(state_->mutex);
        return std::move(*state_->outcome);
    }

private:
    std::shared_ptr<detail::TaskState<T>> state_;
};

}  // namespace ombrelix::util
