#pragma once
// An async runtime: a pool of worker threads (one per CPU) that runs tasks. A task is a function that may
// take a std::stop_token, its cancel token, which reaches every wait of the network clients it calls (a
// stopped call ends at its next wait). Callers on ordinary threads hand a task over and block until it
// ends (`block_on`), or keep its join handle (`spawn`).
//
// A forked child has none of its parent's threads: the first task that a runtime gets in a child starts a
// fresh pool there (the parent's is left untouched, never joined).
#include <atomic>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stop_token>
#include <type_traits>
#include <utility>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/util/join_handle.hpp"

namespace boost::asio {
class thread_pool;
}

namespace ombrelix::util {

// The output of a task `F`: what it returns when called with its cancel token, or without arguments.
template <class F>
using TaskOutput = std::conditional_t<std::invocable<F&, std::stop_token>, std::invoke_result<F&, std::stop_token>,
                                      std::invoke_result<F&>>::type;

// The number of CPUs this process may run on (at least 1).
std::size_t cpu_count();

// Changes in every forked child: what a process-wide value compares to know it was made in this process.
std::uint64_t process_generation();

class AsyncRuntime {
public:
    // A runtime with `workers` threads (default: one per CPU). Failure: the system's refusal to start a
    // thread, as its text.
    static Result<std::shared_ptr<AsyncRuntime>, Error> build(std::size_t workers = cpu_count());

    AsyncRuntime(const AsyncRuntime&) = delete;
    AsyncRuntime& operator=(const AsyncRuntime&) = delete;
    // Stops the workers after the task each is running; tasks not started end cancelled.
    ~AsyncRuntime();

    std::size_t worker_count() const { return workers_; }

    // Starts `task` on a worker.
    template <class F>
    JoinHandle<TaskOutput<std::decay_t<F>>> spawn(F&& task) {
        using T = TaskOutput<std::decay_t<F>>;
        auto state = std::make_shared<detail::TaskState<T>>();
        post(std::make_unique<Job<T, std::decay_t<F>>>(state, std::forward<F>(task)));
        return JoinHandle<T>(std::move(state));
    }

    // Runs `task` on a worker and waits for its output, as JoinHandle::wait does (a Python caller waits with
    // the interpreter lock released, and Ctrl-C cancels the task). A task that threw, or that was cancelled
    // before it started, throws here. Called on a worker thread of any runtime, it is an internal fault: the
    // wait could be waiting for itself.
    template <class F>
    TaskOutput<std::decay_t<F>> block_on(F&& task) {
        check_blocking_allowed();
        auto outcome = spawn(std::forward<F>(task)).wait();
        if (!outcome.ok()) outcome.error().rethrow();
        if constexpr (!std::is_void_v<TaskOutput<std::decay_t<F>>>) return std::move(outcome).value();
    }

    // True on a thread that is running a task of some runtime.
    static bool on_worker_thread();

private:
    explicit AsyncRuntime(std::size_t workers);

    // What the pool holds of a task.
    struct Runnable {
        virtual ~Runnable() = default;
        virtual void run() = 0;
    };

    // One task and its state. Dropped without having run (the pool shut down), it ends its task as
    // cancelled so that no one waits for ever.
    template <class T, class F>
    class Job final : public Runnable {
    public:
        Job(std::shared_ptr<detail::TaskState<T>> state, F task) : state_(std::move(state)), task_(std::move(task)) {}
        ~Job() override {
            if (state_) state_->finish(err(JoinError::cancelled()));
        }

        void run() override {
            const auto state = std::move(state_);
            if (state->stop.stop_requested()) return state->finish(err(JoinError::cancelled()));
            try {
                if constexpr (std::is_void_v<T>) {
                    invoke(state->stop.get_token());
                    state->finish({});
                } else {
                    state->finish(invoke(state->stop.get_token()));
                }
            } catch (...) {
                state->finish(err(JoinError::panicked(std::current_exception())));
            }
        }

    private:
        T invoke(std::stop_token token) {
            if constexpr (std::invocable<F&, std::stop_token>)
                return task_(std::move(token));
            else
                return task_();
        }

        std::shared_ptr<detail::TaskState<T>> state_;
        F task_;
    };

    // Queues the job on the pool (starting a pool of this process first, after a fork).
    void post(std::unique_ptr<Runnable> job);

    boost::asio::thread_pool& pool();

    std::size_t workers_;
    std::mutex rebuild_;
    std::atomic<boost::asio::thread_pool*> pool_{nullptr};  // owned, unless left behind in a forked child
    std::atomic<std::uint64_t> generation_{0};              // of the process the pool was started in
};

}  // namespace ombrelix::util
