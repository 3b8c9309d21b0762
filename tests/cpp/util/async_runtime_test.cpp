/*
 * Tests the async runtime, which runs tasks on a fixed number of worker threads, together with the
 * RuntimeCell that builds a runtime lazily once and the two process-wide runtimes. block_on runs a
 * callable on a worker and waits for it. spawn returns a JoinHandle that can be waited on, polled,
 * and cancelled through the task's stop token; a cancelled or panicking task is reported as a
 * JoinError. Waits go through the core blocking-wait hook and caller-interrupt query, and waiting
 * from a worker thread raises an InternalFault. The last tests check that a forked child gets
 * working pools.
 */
#include "ombrelix/util/async_runtime.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <latch>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "ombrelix/core/blocking_wait.hpp"
#include "ombrelix/core/caller_interrupt.hpp"
#include "ombrelix/util/process_runtimes.hpp"
#include "ombrelix/util/runtime_cell.hpp"

namespace ombrelix::util {
namespace {

using namespace std::chrono_literals;

// This is the exact fault text expected whenever a worker thread waits.
constexpr std::string_view kWorkerFault = "Cannot block on the async runtime from one of its worker threads";

std::shared_ptr<AsyncRuntime> runtime_of(std::size_t workers) { return AsyncRuntime::build(workers).value(); }

template <class F>
std::string fault_text(F&& f) {
    try {
        f();
    } catch (const InternalFault& fault) {
        return fault.text();
    }
    return "no fault";
}

// build() without a count uses cpu_count() workers. A callable that takes a stop_token is handed
// one, and a plain block_on never requests it.
TEST(AsyncRuntime, RunsTasksOnItsWorkers) {
    auto runtime = runtime_of(2);
    EXPECT_EQ(runtime->worker_count(), 2u);
    EXPECT_EQ(AsyncRuntime::build().value()->worker_count(), cpu_count());

    const auto caller = std::this_thread::get_id();
    EXPECT_NE(runtime->block_on([] { return std::this_thread::get_id(); }), caller);
    EXPECT_EQ(runtime->block_on([](std::stop_token stop) { return stop.stop_requested() ? 0 : 42; }), 42);
    int touched = 0;
    runtime->block_on([&] { touched = 1; });
    EXPECT_EQ(touched, 1);
    // The test's own thread is not a worker, while a task sees that it is.
    EXPECT_FALSE(AsyncRuntime::on_worker_thread());
    EXPECT_TRUE(runtime->block_on([] { return AsyncRuntime::on_worker_thread(); }));
}

// The single worker is held by a task waiting on a shared future, so the handle is unfinished and
// wait_for(1ms) times out. Once released, wait returns the task's value and wait_for(0ms) reports
// that the task has finished.
TEST(AsyncRuntime, JoinHandlesWaitAndTell) {
    auto runtime = runtime_of(1);
    std::promise<void> go;
    auto handle = runtime->spawn([started = go.get_future().share()] {
        started.wait();
        return std::string("done");
    });
    EXPECT_FALSE(handle.is_finished());
    EXPECT_FALSE(handle.wait_for(1ms));
    go.set_value();
    EXPECT_EQ(handle.wait().value(), "done");
    EXPECT_TRUE(handle.is_finished());
    EXPECT_TRUE(handle.wait_for(0ms));
}

// cancel only requests a stop through the task's token; the task returns when it sees fit and its
// value still arrives through wait.
TEST(AsyncRuntime, CancelTokenStopsARunningTask) {
    auto runtime = runtime_of(1);
    std::latch running(1);
    auto handle = runtime->spawn([&](std::stop_token stop) {
        running.count_down();
        int spins = 0;
        while (!stop.stop_requested()) {
            std::this_thread::sleep_for(1ms);
            ++spins;
        }
        // spins >= 0 is always true, so the value only shows that the task returned normally after
        // the stop.
        return spins >= 0;
    });
    running.wait();
    EXPECT_FALSE(handle.cancel_token().stop_requested());
    handle.cancel();
    EXPECT_TRUE(handle.cancel_token().stop_requested());
    EXPECT_TRUE(handle.wait().value());  // the task ends as it sees fit
}

// With the only worker busy on blocker, queued has not started when it is cancelled. After the
// release it is reported as Cancelled and its body never runs.
TEST(AsyncRuntime, TaskCancelledBeforeItStartsNeverRuns) {
    auto runtime = runtime_of(1);
    std::promise<void> release;
    auto blocker = runtime->spawn([gate = release.get_future().share()] { gate.wait(); });
    std::atomic<bool> ran = false;
    auto queued = runtime->spawn([&] { ran = true; });
    queued.cancel();
    release.set_value();
    ASSERT_TRUE(blocker.wait().ok());
    auto outcome = queued.wait();
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error().kind(), JoinError::Kind::Cancelled);
    EXPECT_EQ(outcome.error().text(), "task was cancelled");
    EXPECT_FALSE(ran);
}

// A panic in a spawned task becomes a Panicked JoinError. Through block_on the same panic is
// rethrown as an InternalFault carrying "boom", while an ordinary exception keeps its own type.
TEST(AsyncRuntime, FaultOfATaskReachesTheCaller) {
    auto runtime = runtime_of(1);
    auto outcome = runtime->spawn([]() -> int { panic("boom"); }).wait();
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error().kind(), JoinError::Kind::Panicked);
    EXPECT_EQ(outcome.error().text(), "task panicked: boom");
    EXPECT_EQ(fault_text([&] { runtime->block_on([] { panic("boom"); }); }), "boom");
    EXPECT_THROW(runtime->block_on([]() -> int { throw std::runtime_error("plain"); }), std::runtime_error);
    EXPECT_EQ(runtime->block_on([] { return 7; }), 7);  // the worker survived
}

// The waits of a Python caller: each runs through the blocking-wait hook (which releases the interpreter
// lock), and a caller found interrupted between slices cancels the task and waits for its end.
TEST(AsyncRuntime, WaitsRunThroughTheHookAndEndOnAnInterrupt) {
    // These are static so that the lambdas without captures can reach them.
    static std::atomic<int> hooked = 0;
    static std::atomic<bool> interrupted = false;
    // Installs both hooks for this test and clears them in the destructor at scope exit.
    struct Hooks {
        Hooks() {
            core::set_blocking_wait_hook([](void* context, void (*wait)(void*)) {
                ++hooked;
                wait(context);
            });
            core::set_caller_interrupted_query([] { return interrupted.load(); });
        }
        ~Hooks() {
            core::set_blocking_wait_hook(nullptr);
            core::set_caller_interrupted_query(nullptr);
        }
    } hooks;
    auto runtime = runtime_of(1);
    EXPECT_EQ(runtime->block_on([] {
        std::this_thread::sleep_for(10ms);
        return 1;
    }),
              1);
    // The wait went through the hook at least once.
    EXPECT_GT(hooked.load(), 0);

    // Once the caller reads as interrupted, the task's token is stopped, and the task's own return
    // value of 2 still reaches the caller.
    interrupted = true;
    std::atomic<bool> stopped = false;
    EXPECT_EQ(runtime->block_on([&](std::stop_token stop) {
        while (!stop.stop_requested()) std::this_thread::sleep_for(1ms);
        stopped = true;
        return 2;
    }),
              2);
    EXPECT_TRUE(stopped);  // the wait ended with the task
}

// A wait on a worker could be waiting for its own thread: it is refused whichever runtime it names.
TEST(AsyncRuntime, BlockingOnAWorkerIsAnInternalFault) {
    // All three forms of waiting from inside a task raise the same fault: on its own runtime, on
    // another runtime, and through another runtime's JoinHandle. block_on then carries the fault
    // out to the test thread.
    auto runtime = runtime_of(1);
    auto other = runtime_of(1);
    EXPECT_EQ(fault_text([&] { runtime->block_on([&] { return runtime->block_on([] { return 1; }); }); }),
              kWorkerFault);
    EXPECT_EQ(fault_text([&] { runtime->block_on([&] { other->block_on([] {}); }); }), kWorkerFault);
    EXPECT_EQ(fault_text([&] { runtime->block_on([&] { (void)other->spawn([] {}).wait(); }); }), kWorkerFault);
}

// Four threads force an empty cell at once. All four receive the same shared_ptr, and the builder
// runs exactly once.
TEST(RuntimeCell, ThreadsForcingOneCellGetOneRuntime) {
    std::atomic<int> builds = 0;
    RuntimeCell cell(
        [&] {
            ++builds;
            std::this_thread::sleep_for(20ms);  // keeps the other threads waiting at the guard
            return AsyncRuntime::build(1);
        },
        &runtime_init_error);
    std::vector<std::future<std::shared_ptr<AsyncRuntime>>> forced;
    for (int i = 0; i < 4; ++i) forced.push_back(std::async(std::launch::async, [&] { return cell.get().value(); }));
    const auto first = forced[0].get();
    for (std::size_t i = 1; i < forced.size(); ++i) EXPECT_EQ(forced[i].get(), first);
    EXPECT_EQ(builds, 1);
}

// A failed build is stored, so both gets return the same error and builds stays at 1. The
// FailureText decides the chain: runtime_init_error appends the build's own message, while
// simulator_runtime_init_error shows only its own text.
TEST(RuntimeCell, FailureIsKeptAndNeverRetried) {
    struct Case {
        RuntimeCell::FailureText failure;
        std::string text;
    };
    for (const Case& c : {Case{&runtime_init_error, "Failed to initialize async runtime: no threads left"},
                          Case{&simulator_runtime_init_error, "Failed to initialize async runtime"}}) {
        int builds = 0;
        RuntimeCell cell(
            [&]() -> RuntimeCell::Outcome {
                ++builds;
                return err(Error("no threads left", {"resource busy"}));
            },
            c.failure);
        for (int i = 0; i < 2; ++i) {
            auto forced = cell.get();
            ASSERT_FALSE(forced.ok());
            EXPECT_EQ(forced.error().full_chain(), c.text);
        }
        EXPECT_EQ(builds, 1);
    }
}

// A panicking build stores nothing. The first get rethrows the fault, the second builds again and
// succeeds, and the third returns that same runtime, so builds ends at 2.
TEST(RuntimeCell, ThrowingBuildLeavesTheCellEmpty) {
    int builds = 0;
    RuntimeCell cell(
        [&]() -> RuntimeCell::Outcome {
            if (++builds == 1) panic("interrupted build");
            return AsyncRuntime::build(1);
        },
        &runtime_init_error);
    EXPECT_EQ(fault_text([&] { (void)cell.get(); }), "interrupted build");
    auto runtime = cell.get();
    ASSERT_TRUE(runtime.ok());
    EXPECT_EQ(cell.get().value(), *runtime);
    EXPECT_EQ(builds, 2);
}

// The two accessors are separate cells. Each returns the same runtime on every call, the two
// runtimes differ, and their tasks run on different threads.
TEST(ProcessRuntimes, TwoCellsTwoPools) {
    auto simulator = simulator_runtime().value();
    auto data_provider = data_provider_runtime().value();
    EXPECT_NE(simulator, data_provider);
    EXPECT_EQ(simulator_runtime().value(), simulator);
    EXPECT_EQ(data_provider_runtime().value(), data_provider);
    const auto simulator_worker = simulator->block_on([] { return std::this_thread::get_id(); });
    const auto data_worker = data_provider->block_on([] { return std::this_thread::get_id(); });
    EXPECT_NE(simulator_worker, data_worker);
    EXPECT_EQ(simulator->worker_count(), cpu_count());
}

// Has every worker of `runtime` run a task, so that none is still starting (and allocating) when the test
// forks: the sanitizers' allocator, unlike the C library's, is not locked around a fork.
void start_every_worker(AsyncRuntime& runtime) {
    // Every task waits at the latch until all worker_count tasks have arrived, so they must run at
    // the same time, one per worker.
    std::latch all_running(static_cast<std::ptrdiff_t>(runtime.worker_count()));
    std::vector<JoinHandle<void>> tasks;
    for (std::size_t i = 0; i < runtime.worker_count(); ++i)
        tasks.push_back(runtime.spawn([&] { all_running.arrive_and_wait(); }));
    for (auto& task : tasks) ASSERT_TRUE(task.wait().ok());
}

// The child has none of the parent's worker threads: the cells and the handles it inherited start pools of
// its own. A child that hangs is ended by its alarm.
TEST(ProcessRuntimes, ForkedChildGetsAWorkingRuntime) {
    auto inherited = simulator_runtime().value();
    start_every_worker(*inherited);
    start_every_worker(*data_provider_runtime().value());
    // This pause gives the workers time to return to idle after their tasks.
    std::this_thread::sleep_for(20ms);  // and back at rest
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child must run a task on three runtimes: a fresh simulator runtime, the inherited handle
    // and the data provider runtime. _exit leaves without running the test framework's teardown or
    // exit handlers.
    if (child == 0) {
        // If the child hangs, SIGALRM ends it by default, which makes the WIFEXITED check below
        // fail and report the signal.
        alarm(10);
        auto own = simulator_runtime();
        const bool works = own.ok() && (*own)->block_on([] { return 2; }) == 2 &&
                           inherited->block_on([] { return 3; }) == 3 &&
                           data_provider_runtime().value()->block_on([] { return 4; }) == 4;
        _exit(works ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "child ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(inherited->block_on([] { return 5; }), 5);  // the parent's pool is untouched
}

}  // namespace
}  // namespace ombrelix::util
