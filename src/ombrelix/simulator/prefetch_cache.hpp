#pragma once
// The prefetch cache of a historical source: historical data loaded in chunks of consecutive blocks on an
// async runtime, ahead of the block being simulated. The simulation thread waits for a chunk only when the
// block it works on is not loaded yet; otherwise the next chunk loads while the simulation goes on.
//
// The cache decides when to start a chunk, which blocks it covers and when to wait for it; its owner (the
// holder) keeps the loaded rows and merges each finished chunk into them. The loader (`gen`, shared with
// every running chunk) provides
//     using Rows = ...;  // what one chunk yields
//     Result<Rows, SimulatorError> load_chunk(std::uint64_t start, std::uint64_t stop, std::stop_token) const;
// which loads the blocks `start` to `stop` - 1.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>

#include "ombrelix/base/result.hpp"
#include "ombrelix/base/saturating.hpp"
#include "ombrelix/core/block_number.hpp"
#include "ombrelix/core/blocking_wait.hpp"
#include "ombrelix/simulator/simulator_error.hpp"
#include "ombrelix/util/async_runtime.hpp"

namespace ombrelix::simulator {

// The chunk being loaded: blocks `start_block` to `stop_block` - 1. Copies of a cache (a built oracle and its
// builder's entry) share the chunk, and each of them receives its rows. A chunk still loading when the last
// holder of it goes away is cancelled through its token, and nothing waits for it.
template <class Rows>
struct GeneratorTask {
    std::uint64_t start_block = 0;
    std::uint64_t stop_block = 0;
    util::JoinHandle<Result<Rows, SimulatorError>> handle;

    GeneratorTask(std::uint64_t start, std::uint64_t stop, util::JoinHandle<Result<Rows, SimulatorError>> h)
        : start_block(start), stop_block(stop), handle(std::move(h)) {}
    GeneratorTask(const GeneratorTask&) = delete;
    GeneratorTask& operator=(const GeneratorTask&) = delete;
    ~GeneratorTask() {
        if (!handle.is_finished()) handle.cancel();
    }

    // Waits for the chunk's end: its rows, its failure, or Async when the task threw or was cancelled (also
    // by Ctrl-C during the wait). The outcome is kept for the other holders; the last one (`last_holder`)
    // takes it. A holder that finds another one waiting waits for the lock as the task's wait does, through
    // the blocking-wait hook.
    Result<Rows, SimulatorError> outcome(bool last_holder) {
        std::unique_lock lock(mutex_, std::try_to_lock);
        if (!lock) core::blocking_wait([&] { lock.lock(); });
        if (!outcome_) {
            auto joined = handle.wait();
            if (joined.ok()) {
                outcome_.emplace(std::move(joined).value());
            } else {
                outcome_.emplace(err(SimulatorError(SimulatorError::Async{JoinError{joined.error().text()}})));
            }
        }
        if (last_holder) return std::move(*outcome_);
        return *outcome_;
    }

private:
    std::mutex mutex_;
    std::optional<Result<Rows, SimulatorError>> outcome_;
};

template <class Loader>
struct Cache {
    using Rows = typename Loader::Rows;

    bool ignore_past = false;        // a new chunk never starts before the block worked on
    std::uint64_t chunk_size = 0;    // blocks per chunk
    std::uint64_t max_cache = 0;     // how far beyond the block worked on loading may reach
    core::BlockNumber cached_up_to;  // the first block after the loaded data
    std::shared_ptr<Loader> gen;
    std::shared_ptr<GeneratorTask<Rows>> current_task{};  // at most one; never stored

    // Starts the first chunk of a new holder, from `cached_up_to`, without waiting for it.
    void start(std::optional<std::uint64_t> stop, util::AsyncRuntime& runtime) {
        start_chunk(stop, cached_up_to.value, runtime);
    }

    // Makes sure the data for `block` is loaded, or loading ahead of it. Starts a chunk when none is running
    // and the loaded data reaches at most `max_cache` blocks beyond `block`; waits for the running chunk when
    // `block` is not before it (or it has finished), then hands its rows to `merge` (rows of the holder's
    // kind, on this thread). A failed chunk is returned (a task that threw or was cancelled as Async) and
    // changes nothing: the next call starts the same chunk again.
    template <class Merge>
    Result<void, SimulatorError> ensure_cached(std::optional<std::uint64_t> stop, std::uint64_t block,
                                               util::AsyncRuntime& runtime, Merge&& merge) {
        if (!current_task) {
            if (cached_up_to.value > saturating_add(block, max_cache)) return {};
            if (!start_chunk(stop, block, runtime)) return {};
        }
        if (block < current_task->start_block && !current_task->handle.is_finished()) return {};
        return wait(std::forward<Merge>(merge));
    }

    std::string debug_text() const {
        const std::string task =
            current_task ? "Some(GeneratorTask { start_block: " + std::to_string(current_task->start_block) +
                               ", stop_block: " + std::to_string(current_task->stop_block) + " })"
                         : "None";
        return "Cache { ignore_past: " + std::string(ignore_past ? "true" : "false") +
               ", chunk_size: " + std::to_string(chunk_size) + ", max_cache: " + std::to_string(max_cache) +
               ", cached_up_to: " + cached_up_to.debug_text() + ", current_task: " + task +
               ", gen: " + (gen ? gen->debug_text() : std::string("None")) + " }";
    }
    // Equal settings and equal loaders (a running chunk is not compared).
    friend bool operator==(const Cache& a, const Cache& b) {
        return a.ignore_past == b.ignore_past && a.chunk_size == b.chunk_size && a.max_cache == b.max_cache &&
               a.cached_up_to == b.cached_up_to && (a.gen == b.gen || (a.gen && b.gen && *a.gen == *b.gen));
    }

private:
    // Spawns the chunk that the data for `block` needs; false when there is nothing left to load.
    bool start_chunk(std::optional<std::uint64_t> stop, std::uint64_t block, util::AsyncRuntime& runtime) {
        const std::uint64_t base = std::max(cached_up_to.value, block);
        std::uint64_t end = saturating_add(base, chunk_size);
        if (stop) end = std::min(end, saturating_add(*stop, 1));
        const std::uint64_t begin = ignore_past ? base : cached_up_to.value;
        // Past the stop block nothing is left; a chunk ending before it begins would be a refused query.
        if (begin >= end) return false;
        auto handle = runtime.spawn([loader = gen, begin, end](std::stop_token token) {
            return loader->load_chunk(begin, end, std::move(token));
        });
        current_task = std::make_shared<GeneratorTask<Rows>>(begin, end, std::move(handle));
        return true;
    }

    template <class Merge>
    Result<void, SimulatorError> wait(Merge&& merge) {
        const std::shared_ptr<GeneratorTask<Rows>> task = std::move(current_task);
        current_task.reset();
        Result<Rows, SimulatorError> loaded = task->outcome(task.use_count() == 1);
        if (!loaded.ok()) return err(std::move(loaded).error());
        cached_up_to.value = task->stop_block;
        merge(std::move(loaded).value());
        return {};
    }
};

}  // namespace ombrelix::simulator
