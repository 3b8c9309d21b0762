// The prefetch cache with a loader of our own: which chunks it asks for, when it waits, and what a failed,
// throwing or abandoned chunk does.
#include "ombrelix/simulator/prefetch_cache.hpp"
#include "ombrelix/simulator/spot/historical_spot_oracle.hpp"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace ombrelix::simulator {
namespace {

using Range = std::pair<std::uint64_t, std::uint64_t>;  // first and last block asked

// What the loader was asked, and how it answers: at once, or once the test opens the gate; failing or
// throwing once when told to.
struct LoaderScript {
    // One mutex guards every field, and `changed` wakes waiters on any change.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Range> asked;
    bool gated = false;
    bool fail_next = false;
    bool throw_next = false;
    bool saw_stop = false;

    void close() {
        std::lock_guard lock(mutex);
        gated = true;
    }
    void open() {
        std::lock_guard lock(mutex);
        gated = false;
        changed.notify_all();
    }
    // Waits (a minute at most, against a hang) until `done` holds.
    template <class Done>
    bool wait_until(Done done) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::minutes(1), done);
    }
};

struct TestLoader {
    using Rows = std::vector<std::uint64_t>;  // the blocks of the chunk
    std::shared_ptr<LoaderScript> script = std::make_shared<LoaderScript>();

    Result<Rows, SimulatorError> load_chunk(std::uint64_t start, std::uint64_t stop, std::stop_token token) const {
        std::unique_lock lock(script->mutex);
        // Records [start, stop) as its first and last block, then wakes anyone waiting on `asked`.
        script->asked.emplace_back(start, stop - 1);
        script->changed.notify_all();
        // While registered, a stop request wakes the wait below, so a cancelled chunk does not
        // stay stuck at a closed gate.
        std::stop_callback wake(token, [this] { script->changed.notify_all(); });
        script->changed.wait(lock, [&] { return !script->gated || token.stop_requested(); });
        if (token.stop_requested()) {
            script->saw_stop = true;
            script->changed.notify_all();
            return Rows{};
        }
        // exchange clears each flag, so only the next call throws or fails.
        if (std::exchange(script->throw_next, false)) throw std::runtime_error("loader broke");
        if (std::exchange(script->fail_next, false)) return err(SimulatorError::generic("chunk failed"));
        Rows rows;
        // Answers with at most the first three blocks of the chunk, which keeps `merged` short.
        for (std::uint64_t block = start; block < stop && rows.size() < 3; ++block) rows.push_back(block);
        return rows;
    }
    std::string debug_text() const { return "TestLoader"; }
};

class PrefetchCacheTest : public ::testing::Test {
protected:
    // The loader is copied, but the copy shares the fixture's script pointer, so every request
    // shows in asked().
    Cache<TestLoader> cache(bool ignore_past, std::uint64_t chunk, std::uint64_t cached_up_to) {
        return Cache<TestLoader>{
            .ignore_past = ignore_past,
            .chunk_size = chunk,
            .max_cache = 1'000'000,
            .cached_up_to = core::BlockNumber{cached_up_to},
            .gen = std::make_shared<TestLoader>(loader),
        };
    }
    // Rows from every ensure call, across all caches, pile up in `merged`.
    Result<void, SimulatorError> ensure(Cache<TestLoader>& c, std::optional<std::uint64_t> stop, std::uint64_t block) {
        return c.ensure_cached(stop, block, *runtime, [&](std::vector<std::uint64_t> rows) {
            merged.insert(merged.end(), rows.begin(), rows.end());
        });
    }
    std::vector<Range> asked() {
        std::lock_guard lock(loader.script->mutex);
        return loader.script->asked;
    }

    std::shared_ptr<util::AsyncRuntime> runtime = util::AsyncRuntime::build(2).value();
    TestLoader loader;
    std::vector<std::uint64_t> merged;
};

TEST_F(PrefetchCacheTest, ARunWithAStopLoadsOnceAndWaitsAtItsFirstBlock) {
    // With cached_up_to 999 and stop 1050, one request covers 999 to 1050, since the run ends well
    // before a chunk of 100,000.
    auto c = cache(false, 100'000, 999);
    c.start(1050, *runtime);
    ASSERT_TRUE(ensure(c, 1050, 1000).ok());
    // One past the stop block.
    EXPECT_EQ(c.cached_up_to.value, 1051u);
    EXPECT_EQ(merged, (std::vector<std::uint64_t>{999, 1000, 1001}));
    for (std::uint64_t block = 1001; block <= 1050; ++block) ASSERT_TRUE(ensure(c, 1050, block).ok());
    // The later blocks of the run asked nothing more.
    EXPECT_EQ(asked(), std::vector<Range>{Range(999, 1050)});
    EXPECT_FALSE(c.current_task);
}

TEST_F(PrefetchCacheTest, LoadingAheadWaitsOnlyWhenCaughtUp) {
    // With chunk 50,000 from block 5,000, the first chunk is 5,000 through 54,999.
    auto c = cache(true, 50'000, 5'000);
    c.start(std::nullopt, *runtime);
    ASSERT_TRUE(ensure(c, std::nullopt, 5'000).ok());
    EXPECT_EQ(asked(), std::vector<Range>{Range(5'000, 54'999)});

    loader.script->close();
    // Block 5,001 is already cached, so ensure starts the chunk at 55,000 and returns while the
    // gate holds it.
    ASSERT_TRUE(ensure(c, std::nullopt, 5'001).ok());  // starts the next chunk and goes on
    ASSERT_TRUE(c.current_task);
    EXPECT_EQ(c.current_task->start_block, 55'000u);
    EXPECT_EQ(c.cached_up_to.value, 55'000u);

    loader.script->open();
    // Block 60,000 is past the cached data, so ensure waits for the running chunk; afterwards
    // cached_up_to is 105,000.
    ASSERT_TRUE(ensure(c, std::nullopt, 60'000).ok());  // waits for it
    EXPECT_EQ(asked(), (std::vector<Range>{Range(5'000, 54'999), Range(55'000, 104'999)}));
    EXPECT_EQ(c.cached_up_to.value, 105'000u);
    EXPECT_FALSE(c.current_task);
}

TEST_F(PrefetchCacheTest, AFailedChunkIsAskedAgain) {
    auto c = cache(false, 100, 0);
    loader.script->fail_next = true;
    // The failure is returned, and nothing is merged or advanced; the next call asks the same
    // range again.
    EXPECT_EQ(ensure(c, std::nullopt, 0).error().text(), "Generic error: chunk failed");
    EXPECT_EQ(c.cached_up_to.value, 0u);
    EXPECT_TRUE(merged.empty());
    ASSERT_TRUE(ensure(c, std::nullopt, 0).ok());
    EXPECT_EQ(asked(), (std::vector<Range>{Range(0, 99), Range(0, 99)}));
    EXPECT_EQ(c.cached_up_to.value, 100u);
}

TEST_F(PrefetchCacheTest, AThrowingChunkIsAnAsyncError) {
    auto c = cache(false, 100, 0);
    loader.script->throw_next = true;
    const std::string text = ensure(c, std::nullopt, 0).error().text();
    // The exception's text comes back inside an Async error, and the next call succeeds.
    EXPECT_EQ(text.rfind("Async: task panicked: ", 0), 0u) << text;
    EXPECT_NE(text.find("loader broke"), std::string::npos) << text;
    EXPECT_TRUE(ensure(c, std::nullopt, 0).ok());
}

TEST_F(PrefetchCacheTest, FarAheadNothingIsAsked) {
    auto c = cache(false, 100'000, 2'000'002);
    // Block 1,000 lies below cached_up_to 2,000,002, so nothing is loaded.
    ASSERT_TRUE(ensure(c, std::nullopt, 1'000).ok());
    EXPECT_TRUE(asked().empty());
    EXPECT_FALSE(c.current_task);
}

TEST_F(PrefetchCacheTest, ARestoredCacheStartsWhereItsDataEnds) {
    auto c = cache(false, 100, 5'000);  // as read back: no task
    ASSERT_TRUE(ensure(c, std::nullopt, 5'010).ok());
    // With no task, the load runs from the cached end 5,000 to block 5,010 plus the chunk of 100,
    // giving 5,000 through 5,109.
    EXPECT_EQ(asked(), std::vector<Range>{Range(5'000, 5'109)});
}

TEST_F(PrefetchCacheTest, ADroppedHolderCancelsItsChunk) {
    loader.script->close();
    {
        auto c = cache(false, 100, 0);
        c.start(std::nullopt, *runtime);
        // The loader is held at the closed gate; leaving the scope destroys the cache while its
        // chunk runs.
        ASSERT_TRUE(loader.script->wait_until([&] { return !loader.script->asked.empty(); }));
    }
    EXPECT_TRUE(loader.script->wait_until([&] { return loader.script->saw_stop; }));
}

// A built oracle is a copy of its builder's entry, and a pool factory builds one of its own before the run:
// every copy receives the chunk that was running when it was made.
TEST_F(PrefetchCacheTest, CopiesShareTheRunningChunkAndEachReceivesItsRows) {
    auto original = cache(false, 100, 0);
    original.start(std::nullopt, *runtime);
    // The copy shares the running task.
    auto copy = original;
    ASSERT_TRUE(ensure(copy, std::nullopt, 0).ok());
    ASSERT_TRUE(ensure(original, std::nullopt, 0).ok());
    // Each holder merges rows 0, 1 and 2, yet only one request was made.
    EXPECT_EQ(merged, (std::vector<std::uint64_t>{0, 1, 2, 0, 1, 2}));
    EXPECT_EQ(asked(), std::vector<Range>{Range(0, 99)});
    EXPECT_EQ(original.cached_up_to.value, 100u);
    EXPECT_EQ(copy.cached_up_to.value, 100u);
}

TEST(ExchangeRatesMerge, OverlappingChunksLeaveOneRatePerBlock) {
    const record::UtcDateTime epoch;
    ExchangeRates rates;
    // Merging sorts by block.
    rates.merge({{7, epoch, 1.7}, {5, epoch, 1.5}, {6, epoch, 1.6}});
    rates.merge({{7, epoch, 2.7}, {8, epoch, 2.8}, {8, epoch, 3.8}});
    // Block 7 keeps 1.7 from the earlier merge, and of the two block 8 rates the first one, 2.8,
    // is kept.
    EXPECT_EQ(rates.entries,
              (std::vector<ExchangeRate>{{5, epoch, 1.5}, {6, epoch, 1.6}, {7, epoch, 1.7}, {8, epoch, 2.8}}));
}

}  // namespace
}  // namespace ombrelix::simulator
