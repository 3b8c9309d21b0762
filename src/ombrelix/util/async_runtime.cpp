/*
 * Runs tasks on a Boost.Asio thread pool and tracks forks, so that a runtime used in a forked
 * child starts new threads. process_generation counts forks through a pthread_atfork child
 * handler. Each runtime stores the generation its pool was made in, and pool() compares it on
 * every post, building a new pool when it differs. post wraps each job so the worker marks itself
 * as running this runtime, which block_on and the destructor read through t_running.
 */
#include "ombrelix/util/async_runtime.hpp"

#include <pthread.h>
#include <sched.h>

#include <system_error>
#include <thread>

#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>

namespace ombrelix::util {
namespace {

// The runtime whose task this thread is running, if any.
thread_local const AsyncRuntime* t_running = nullptr;

// Only the fork handler bumps this, and it runs in the child process.
std::atomic<std::uint64_t> g_generation{0};

void count_fork() { g_generation.fetch_add(1, std::memory_order_relaxed); }

}  // namespace

std::string JoinError::text() const {
    if (kind_ == Kind::Cancelled) return "task was cancelled";
    try {
        // Rethrowing is how the stored exception's message is read.
        std::rethrow_exception(fault_);
    } catch (const std::exception& e) {
        return std::string("task panicked: ") + e.what();
    } catch (...) {
        return "task panicked";
    }
}

void JoinError::rethrow() const {
    if (kind_ == Kind::Cancelled) panic(text());
    std::rethrow_exception(fault_);
}

void check_blocking_allowed() {
    // t_running is set for tasks of every runtime, so this refuses any worker thread, not only
    // this runtime's.
    if (AsyncRuntime::on_worker_thread()) panic("Cannot block on the async runtime from one of its worker threads");
}

std::size_t cpu_count() {
    cpu_set_t set;
    // The affinity mask counts the CPUs this process is allowed to use, which may be fewer than
    // the machine has.
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) return static_cast<std::size_t>(count);
    }
    const unsigned hardware = std::thread::hardware_concurrency();
    return hardware > 0 ? hardware : 1;
}

std::uint64_t process_generation() {
    // The handler is registered on the first call, which every runtime's constructor makes, so
    // every fork after a runtime exists is counted.
    static const bool registered = [] { return pthread_atfork(nullptr, nullptr, &count_fork) == 0; }();
    (void)registered;
    return g_generation.load(std::memory_order_relaxed);
}

Result<std::shared_ptr<AsyncRuntime>, Error> AsyncRuntime::build(std::size_t workers) {
    try {
        // Constructing the pool starts its threads; a system_error from that is returned as an
        // error, while other exceptions pass through.
        return std::shared_ptr<AsyncRuntime>(new AsyncRuntime(workers));
    } catch (const std::system_error& e) {
        return err(Error(e.what()));
    }
}

AsyncRuntime::AsyncRuntime(std::size_t workers) : workers_(workers > 0 ? workers : 1) {
    // The generation is read before the pool is made, which marks the pool as belonging to this
    // process.
    generation_.store(process_generation());
    pool_.store(new boost::asio::thread_pool(workers_));
}

AsyncRuntime::~AsyncRuntime() {
    boost::asio::thread_pool* pool = pool_.load();
    // A pool of another process has no threads here, and a worker cannot join itself: both are left as
    // they are.
    if (generation_.load() != process_generation() || t_running == this) {
        // Inside a task of this runtime, the pool is only stopped and the pool object is not
        // deleted.
        if (t_running == this) pool->stop();
        return;
    }
    pool->stop();
    pool->join();
    delete pool;  // drops the tasks that never started, which end cancelled
}

bool AsyncRuntime::on_worker_thread() { return t_running != nullptr; }

boost::asio::thread_pool& AsyncRuntime::pool() {
    const std::uint64_t generation = process_generation();
    // On the fast path, the acquire load pairs with the release store below, so a thread that sees
    // the current generation also sees the pointer stored before it.
    if (generation_.load(std::memory_order_acquire) == generation) return *pool_.load(std::memory_order_relaxed);
    std::lock_guard lock(rebuild_);
    if (generation_.load(std::memory_order_relaxed) != generation) {
        // The old pool is neither stopped, joined nor deleted; its threads exist only in the
        // parent.
        pool_.store(new boost::asio::thread_pool(workers_), std::memory_order_relaxed);
        generation_.store(generation, std::memory_order_release);
    }
    return *pool_.load(std::memory_order_relaxed);
}

void AsyncRuntime::post(std::unique_ptr<Runnable> job) {
    boost::asio::post(pool(), [this, job = std::move(job)]() mutable {
        const AsyncRuntime* outer = std::exchange(t_running, this);
        job->run();
        // The job is dropped before t_running is restored. Any destructor it runs, including the
        // runtime's own if the task held its last reference, therefore still sees this thread as
        // one of its workers.
        job.reset();
        t_running = outer;
    });
}

}  // namespace ombrelix::util
