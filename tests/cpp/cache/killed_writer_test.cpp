/*
 * Kills cache writers at random moments and checks what they leave behind. Each writer runs in a
 * forked child that receives SIGKILL after a delay. run_and_kill runs the writer, and time_of
 * measures an undisturbed write so the kill delays can cover it. check_folder sorts the leftovers:
 * dot-named .tmp temporaries are counted and deleted, and each final name must read back as the
 * exact value. The tests check three things: a final name never holds a partial entry, the next
 * write in a folder removes what dead writers left, and racing threads or processes on one entry
 * end with one readable file.
 */
#include <algorithm>
#include <chrono>
#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "cache/cache_fixture.hpp"
#include "ombrelix/data/cache/cache_result.hpp"

namespace ombrelix::data::test {
namespace {

using Clock = std::chrono::steady_clock;

class KilledWriterTest : public CacheTest {
protected:
    // Memory-backed where there is one: the test is about who wins and what is left, not about the disk.
    std::filesystem::path base_folder() const override {
        // Falls back to the fixture's folder when /dev/shm is not a directory, so the tests still
        // run on systems without it.
        return std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : CacheTest::base_folder();
    }
    // Runs `work` in a child process and kills it with SIGKILL after `delay` (unless it ended before).
    template <class Work>
    void run_and_kill(Work work, std::chrono::microseconds delay) {
        // The child gets a copy of the parent's memory, so work can use captured values such as
        // the 20 MB list without passing them over.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // _exit ends the child right after work without running exit handlers or flushing
            // stdio buffers copied from the parent; those belong to the parent's test run.
            work();
            ::_exit(0);
        }
        // If the child has already ended, it stays a zombie until waitpid, so the kill cannot
        // reach another process; waitpid then reaps it in either case.
        std::this_thread::sleep_for(delay);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
    }
    // Checks every final name in the folder reads back as `expected(name)`; counts and removes the
    // temporaries of killed writers. Returns the number of final files.
    template <CacheResult T, class Expected>
    int check_folder(Expected expected, int& temporaries) {
        int finals = 0;
        for (const auto& name : files()) {
            // Names starting with a dot belong to writers that died before producing the final
            // name. They are deleted here so the next round starts from an empty folder.
            if (name.starts_with(".")) {
                EXPECT_TRUE(name.ends_with(".tmp")) << name;
                ++temporaries;
                std::filesystem::remove(path(name));
                continue;
            }
            // Any other name is final and must decode in full to the value expected for it; a
            // partial file under a final name would fail the read or the comparison.
            ++finals;
            const auto [call, value] = expected(name);
            auto read = read_cache_entry<T>(call, path(name));
            EXPECT_TRUE(read.ok()) << name << ": " << (read.ok() ? "" : read.error().message());
            if (read.ok()) {
                EXPECT_TRUE(*read == value) << name;
            }
        }
        return finals;
    }
    // Wall time of one call on the steady clock, in microseconds; this is the span over which the
    // kills are spread.
    static std::chrono::microseconds time_of(const std::function<void()>& work) {
        const auto start = Clock::now();
        work();
        return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
    }
};

const std::string kBigCall =
    "uniswap_v3_pool_calls(contract = 0x01, begin = 1, end = None, limit = None, offset = None)";
std::string small_call(int k) {
    return "blocks_by_number(blockchain = Ethereum, begin = " + std::to_string(k) + ", end = None)";
}

// A 20 MB list: 2,000 rows of about 10 kB each.
PoolCallsList big_list() {
    // Letters cycle with i % 26, so row 27 is all 'b'; the rows differ without any random input.
    PoolCallsList rows(2000);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].block_number = i;
        rows[i].call_name = std::string(10'000, static_cast<char>('a' + i % 26));
    }
    return rows;
}

TEST_F(KilledWriterTest, AKilledWriterNeverLeavesAFileThatReads) {
    const PoolCallsList big = big_list();
    std::vector<BlockInfoList> small;
    for (int k = 0; k < 400; ++k) small.push_back(blocks(k, 1 + k % 5));
    // Writes 400 small entries named small-0 to small-399, odd k in JSON and even k in
    // MessagePack, so one kill can land between writes or inside one.
    const auto write_small = [&] {
        for (int k = 0; k < 400; ++k)
            write_cache_entry(small_call(k), path("small-" + std::to_string(k)), 0, small[k],
                              k % 2 ? CacheFormat::JSON : CacheFormat::MessagePack);
    };
    // How long an undisturbed writer takes: the kills fall anywhere in that time and a little after.
    const auto big_time = time_of([&] { write_cache_entry(kBigCall, path("big"), 0, big, CacheFormat::MessagePack); });
    const auto small_time = time_of(write_small);
    // Clears the timing writes, so check_folder in the first round sees only what a killed writer
    // left.
    for (const auto& name : files()) std::filesystem::remove(path(name));

    std::mt19937 random(20240501);
    int temporaries = 0, finals = 0;
    CacheSettings settings;
    settings.cache_dir = dir_.string();
    for (int round = 0; round < 200; ++round) {
        // Even rounds kill the big writer and odd rounds the batch of small writes. The span is
        // 5/4 of the measured time: with big_time at 80,000 us, delays fall in 0 to 100,000 us,
        // and about one kill in five comes after the writer has finished.
        const auto span = (round % 2 == 0 ? big_time : small_time) * 5 / 4;
        const std::chrono::microseconds delay(std::uniform_int_distribution<long>(0, span.count())(random));
        // round % 4 < 2 gives MessagePack for the first two rounds of every four, so the big
        // writer alternates between MessagePack (rounds 0, 4, ...) and JSON (rounds 2, 6, ...);
        // the small batch keeps its own formats.
        const CacheFormat format = round % 4 < 2 ? CacheFormat::MessagePack : CacheFormat::JSON;
        if (round % 2 == 0) {
            run_and_kill([&] { write_cache_entry(kBigCall, path("big"), 0, big, format); }, delay);
            finals +=
                check_folder<PoolCallsList>([&](const std::string&) { return std::pair{kBigCall, big}; }, temporaries);
            // A later run with the default action gets the right value whatever the killed writer left.
            auto again =
                cache_result<PoolCallsList>(settings, "uniswap_v3_pool_calls",
                                            "contract = 0x01, begin = 1, end = None, limit = None, offset = None",
                                            [&]() -> Result<PoolCallsList, Error> { return big; });
            EXPECT_TRUE(again.ok() && *again == big);
        } else {
            run_and_kill(write_small, delay);
            finals += check_folder<BlockInfoList>(
                [&](const std::string& name) {
                    // Only final names reach here, all of the form small-<k>. Skipping the six
                    // characters of small- leaves k, so small-37 is checked against small_call(37)
                    // and small[37].
                    const int k = std::stoi(name.substr(6));
                    return std::pair{small_call(k), small[k]};
                },
                temporaries);
        }
        // Also removes the entry that cache_result wrote, so each round begins in an empty folder.
        for (const auto& name : files()) std::filesystem::remove(path(name));
    }
    // The kills must have caught writers in the middle, and let others finish.
    EXPECT_GT(temporaries, 0);
    EXPECT_GT(finals, 0);
    std::cout << "writers of " << big_time.count() << " us (20 MB) and " << small_time.count()
              << " us (400 entries) killed: " << temporaries << " temporaries left, " << finals
              << " final files read back\n";
}

TEST_F(KilledWriterTest, TheNextWriteInTheFolderRemovesWhatKilledWritersLeft) {
    // The writers die in a folder of their own, which no write of this process has swept yet.
    const std::string folder = path("killed");
    std::filesystem::create_directory(folder);
    const auto names = [&] {
        std::vector<std::string> out;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) out.push_back(entry.path().filename());
        std::sort(out.begin(), out.end());
        return out;
    };
    const PoolCallsList big = big_list();
    const auto big_time =
        time_of([&] { write_cache_entry(kBigCall, path("timed"), 0, big, CacheFormat::MessagePack); });
    std::mt19937 random(20240502);
    bool left = false;
    // Kills big writers until one leaves a temporary whose name starts with .big., giving up after
    // 200 rounds. The final big file of any writer that finished is removed each round.
    for (int round = 0; round < 200 && !left; ++round) {
        const std::chrono::microseconds delay(std::uniform_int_distribution<long>(0, big_time.count() * 5 / 4)(random));
        run_and_kill([&] { write_cache_entry(kBigCall, folder + "/big", 0, big, CacheFormat::MessagePack); }, delay);
        for (const std::string& name : names()) left = left || name.starts_with(".big.");
        std::filesystem::remove(folder + "/big");
    }
    // Without a leftover temporary, the write below would have nothing to remove.
    ASSERT_TRUE(left) << "no writer was killed in the middle";

    const BlockInfoList small = blocks(1, 2);
    // This is the first write in the folder from this process, so it is the one that must remove
    // the .big. temporaries.
    write_cache_entry(small_call(1), folder + "/small", 0, small, CacheFormat::JSON);
    // Only the new entry remains, so the leftovers were swept away.
    EXPECT_EQ(names(), std::vector<std::string>{"small"});
    EXPECT_EQ(read_cache_entry<BlockInfoList>(small_call(1), folder + "/small").value(), small);
    // The sweep logs nothing.
    EXPECT_TRUE(events().empty());
}

TEST_F(KilledWriterTest, ConcurrentWritersOfOneEntryMakeOneEqualFile) {
    const BlockInfoList value = blocks(100, 20'000);
    std::vector<std::thread> threads;
    // Eight threads write the same entry, odd ones in JSON and even ones in MessagePack; whichever
    // finishes last, one whole file must remain.
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            write_cache_entry(kBigCall, path("one"), 0, value, t % 2 ? CacheFormat::JSON : CacheFormat::MessagePack);
        });
    for (auto& thread : threads) thread.join();
    // Two processes race for another entry.
    std::vector<pid_t> children;
    // Two forked children write the same entry at once, so the race also crosses processes.
    for (int p = 0; p < 2; ++p) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            write_cache_entry(kBigCall, path("two"), 0, value, CacheFormat::MessagePack);
            ::_exit(0);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        // Each child must have exited normally with status 0 rather than been ended by a signal.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // Exactly the two final names remain: no writer, thread or process, left a temporary behind.
    EXPECT_EQ(files(), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(read_cache_entry<BlockInfoList>(kBigCall, path("one")).value(), value);
    EXPECT_EQ(read_cache_entry<BlockInfoList>(kBigCall, path("two")).value(), value);
    EXPECT_TRUE(events().empty());
}

}  // namespace
}  // namespace ombrelix::data::test
