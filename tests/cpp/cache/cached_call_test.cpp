/*
 * Table-driven tests of cache_result over every CacheAction, every state of the cache file
 * (absent, written for this call, written for another call, cut short) and a fetch that succeeds
 * or fails. Each case checks the returned value or error, how often the fetch ran, the lines of
 * "calls.log" and what is left in the folder. CachedCallTest builds settings that point the cache
 * and the log into the test's own folder, and its run helper wraps cache_result around a fetch
 * that counts its calls. Further tests cover caching turned off, a stop requested during the
 * fetch, Verify of equal values, precall off, reading either format whatever the setting, and a
 * log that cannot be written.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cache/cache_fixture.hpp"
#include "ombrelix/data/cache/cache_result.hpp"

namespace ombrelix::data::test {
namespace {

// prepare_call joins kName and kArgs into the call text and the cache path, so entry() and call()
// name the same file and header line that cache_result uses.
constexpr std::string_view kName = "blocks_by_number";
constexpr std::string_view kArgs = "blockchain = Ethereum, begin = 1, end = None";

// Foreign is a well-formed entry whose first line names another call. Corrupt has the right call
// line and a header declaring size 9, but only one body byte follows.
enum class File { Missing, Matching, Foreign, Corrupt };
enum class Fetch { Ok, Fails };
// Cached means blocks(1, 2) from the file and Fetched means blocks(1, 3) from the fetch.
// ReadError's message prefix depends on the file state, and FetchError carries the fetch's own
// message.
enum class Got { Cached, Fetched, ReadError, FetchError };
// Unchanged compares the file byte for byte with its content before the call. Fetched means the
// file now decodes to the fresh value.
enum class After { Absent, Unchanged, Fetched };

// One expected outcome. status is the word that follows "[" in the final CALL line, and
// mismatch_files counts folder names containing ".mismatch_".
struct Row {
    CacheAction action;
    File file;
    Fetch fetch;
    Got got;
    const char* status;
    int fetches;  // also the WILL CALL lines, precall being on
    After after;
    // Only the Verify row over a matching file with a differing fresh value expects 2. Every other
    // row expects 0.
    int mismatch_files = 0;
};

// The table of the five actions over every state of the cache file and both outcomes of the fetch.
const std::vector<Row> kRows = {
    // action                file            fetch        result          status    n  file after
    {CacheAction::Cache, File::Missing, Fetch::Ok, Got::Fetched, "Write", 1, After::Fetched},
    {CacheAction::Cache, File::Missing, Fetch::Fails, Got::FetchError, "Write", 1, After::Absent},
    {CacheAction::Cache, File::Matching, Fetch::Ok, Got::Cached, "Read", 0, After::Unchanged},
    {CacheAction::Cache, File::Matching, Fetch::Fails, Got::Cached, "Read", 0, After::Unchanged},
    {CacheAction::Cache, File::Foreign, Fetch::Ok, Got::Fetched, "Write", 1, After::Unchanged},
    {CacheAction::Cache, File::Foreign, Fetch::Fails, Got::FetchError, "Write", 1, After::Unchanged},
    {CacheAction::Cache, File::Corrupt, Fetch::Ok, Got::Fetched, "Write", 1, After::Unchanged},
    {CacheAction::Cache, File::Corrupt, Fetch::Fails, Got::FetchError, "Write", 1, After::Unchanged},
    {CacheAction::Write, File::Missing, Fetch::Ok, Got::Fetched, "Write", 1, After::Fetched},
    {CacheAction::Write, File::Missing, Fetch::Fails, Got::FetchError, "Write", 1, After::Absent},
    {CacheAction::Write, File::Matching, Fetch::Ok, Got::Fetched, "Write", 1, After::Unchanged},
    {CacheAction::Write, File::Matching, Fetch::Fails, Got::FetchError, "Write", 1, After::Unchanged},
    {CacheAction::Write, File::Foreign, Fetch::Ok, Got::Fetched, "Write", 1, After::Unchanged},
    {CacheAction::Write, File::Foreign, Fetch::Fails, Got::FetchError, "Write", 1, After::Unchanged},
    {CacheAction::Write, File::Corrupt, Fetch::Ok, Got::Fetched, "Write", 1, After::Unchanged},
    {CacheAction::Write, File::Corrupt, Fetch::Fails, Got::FetchError, "Write", 1, After::Unchanged},
    {CacheAction::Read, File::Missing, Fetch::Ok, Got::ReadError, "Read", 0, After::Absent},
    {CacheAction::Read, File::Missing, Fetch::Fails, Got::ReadError, "Read", 0, After::Absent},
    {CacheAction::Read, File::Matching, Fetch::Ok, Got::Cached, "Read", 0, After::Unchanged},
    {CacheAction::Read, File::Matching, Fetch::Fails, Got::Cached, "Read", 0, After::Unchanged},
    {CacheAction::Read, File::Foreign, Fetch::Ok, Got::ReadError, "Read", 0, After::Unchanged},
    {CacheAction::Read, File::Foreign, Fetch::Fails, Got::ReadError, "Read", 0, After::Unchanged},
    {CacheAction::Read, File::Corrupt, Fetch::Ok, Got::ReadError, "Read", 0, After::Unchanged},
    {CacheAction::Read, File::Corrupt, Fetch::Fails, Got::ReadError, "Read", 0, After::Unchanged},
    {CacheAction::TryRead, File::Missing, Fetch::Ok, Got::Fetched, "None", 1, After::Absent},
    {CacheAction::TryRead, File::Missing, Fetch::Fails, Got::FetchError, "None", 1, After::Absent},
    {CacheAction::TryRead, File::Matching, Fetch::Ok, Got::Cached, "Read", 0, After::Unchanged},
    {CacheAction::TryRead, File::Matching, Fetch::Fails, Got::Cached, "Read", 0, After::Unchanged},
    {CacheAction::TryRead, File::Foreign, Fetch::Ok, Got::Fetched, "None", 1, After::Unchanged},
    {CacheAction::TryRead, File::Foreign, Fetch::Fails, Got::FetchError, "None", 1, After::Unchanged},
    {CacheAction::TryRead, File::Corrupt, Fetch::Ok, Got::Fetched, "None", 1, After::Unchanged},
    {CacheAction::TryRead, File::Corrupt, Fetch::Fails, Got::FetchError, "None", 1, After::Unchanged},
    {CacheAction::Verify, File::Missing, Fetch::Ok, Got::ReadError, "Read", 0, After::Absent},
    {CacheAction::Verify, File::Missing, Fetch::Fails, Got::ReadError, "Read", 0, After::Absent},
    {CacheAction::Verify, File::Matching, Fetch::Ok, Got::Fetched, "Mismatch", 1, After::Unchanged, 2},
    {CacheAction::Verify, File::Matching, Fetch::Fails, Got::FetchError, "None", 1, After::Unchanged},
    {CacheAction::Verify, File::Foreign, Fetch::Ok, Got::ReadError, "Read", 0, After::Unchanged},
    {CacheAction::Verify, File::Foreign, Fetch::Fails, Got::ReadError, "Read", 0, After::Unchanged},
    {CacheAction::Verify, File::Corrupt, Fetch::Ok, Got::ReadError, "Read", 0, After::Unchanged},
    {CacheAction::Verify, File::Corrupt, Fetch::Fails, Got::ReadError, "Read", 0, After::Unchanged},
};

// The helpers all derive from kName and kArgs, so their paths and call texts agree with what
// cache_result computes.
class CachedCallTest : public CacheTest {
protected:
    // With precall true, every fetch is preceded by a WILL CALL line. The row checks depend on
    // this count.
    CacheSettings settings(CacheAction action, bool precall = true) {
        CacheSettings s;
        s.cache_dir = dir_.string();
        s.log_file = path("calls.log");
        s.precall = precall;
        s.action = action;
        return s;
    }
    // Only cache_dir matters for the path. value() fails the test if prepare_call gives no path
    // although a cache folder is set.
    std::string entry() {
        CacheSettings s;
        s.cache_dir = dir_.string();
        return prepare_call(s, kName, kArgs).cache_path.value();
    }
    // The call text needs no cache folder. It is the first line of a cache file and appears in
    // both kinds of log line.
    std::string call() { return prepare_call(CacheSettings{}, kName, kArgs).call; }
    // Runs one call with a fetch that counts its calls.
    Result<BlockInfoList, Error> run(const CacheSettings& s, Fetch fetch, const BlockInfoList& fresh, int& fetches) {
        // The closure runs only when cache_result decides to fetch, so fetches counts exactly
        // those decisions.
        return cache_result<BlockInfoList>(s, kName, kArgs, [&]() -> Result<BlockInfoList, Error> {
            ++fetches;
            // The message holds a newline and the error has a second part. The CALL line is later
            // expected to show "node down" on one line and no trace of that second part.
            if (fetch == Fetch::Fails) return err(Error("gRPC error: node\ndown", {"the cause stays out"}));
            return fresh;
        });
    }
};

// Cache fetches only when no matching file reads, and it writes only into an absent file. Write
// always fetches. Read never fetches. TryRead fetches on any read failure with status None and
// never writes. Verify fetches only after a successful read, and reports Mismatch or, if the fetch
// fails, None.
TEST_F(CachedCallTest, EveryActionOverEveryFileAndFetch) {
    const BlockInfoList cached = blocks(1, 2);
    const BlockInfoList fresh = blocks(1, 3);
    for (const Row& row : kRows) {
        SCOPED_TRACE(std::string(cache_action_text(row.action)) + " file " + std::to_string(int(row.file)) + " fetch " +
                     std::to_string(int(row.fetch)));
        // Removing calls.log too keeps each row's line count independent of earlier rows.
        for (const auto& name : files()) std::filesystem::remove(path(name));
        const std::string p = entry();
        if (row.file == File::Matching) write_cache_entry(call(), p, 0, cached, CacheFormat::MessagePack);
        if (row.file == File::Foreign) write_cache_entry(std::string("other()"), p, 0, cached, CacheFormat::JSON);
        if (row.file == File::Corrupt) write_file(p, call() + "\ncount=0, size=9\n__DATA(MessagePack)__\n" + "\x93");
        const std::string before = row.file == File::Missing ? "" : read_file(p);

        int fetches = 0;
        const auto result = run(settings(row.action), row.fetch, fresh, fetches);

        switch (row.got) {
            case Got::Cached: EXPECT_EQ(result.value(), cached); break;
            case Got::Fetched: EXPECT_EQ(result.value(), fresh); break;
            case Got::FetchError: EXPECT_EQ(result.error().message(), "gRPC error: node\ndown"); break;
            case Got::ReadError: {
                // Missing fails on opening (the OS error follows the path), Foreign fails on the
                // call-line check, and Corrupt fails when the MessagePack reader runs out of
                // bytes.
                const std::string expected = row.file == File::Missing   ? "Error reading cache file '" + p + "': "
                                             : row.file == File::Foreign ? "Inconsistent function call from cache file"
                                                                         : "IO error while reading marker";
                EXPECT_TRUE(result.error().message().starts_with(expected)) << result.error().message();
                break;
            }
        }
        EXPECT_EQ(fetches, row.fetches);
        const auto lines = log_lines();
        // One WILL CALL per fetch plus the final CALL line. Cache over a missing file gives 1 + 1
        // = 2 lines, and Read over a matching file gives 0 + 1 = 1.
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(row.fetches + 1));
        for (int i = 0; i < row.fetches; ++i) EXPECT_NE(lines[i].find(": WILL CALL " + call()), std::string::npos);
        const std::string& last = lines.back();
        EXPECT_NE(last.find(": CALL " + call() + " -> "), std::string::npos) << last;
        EXPECT_NE(last.find(" [" + std::string(row.status)), std::string::npos) << last;
        // The bracket always ends with the cache path, even when the file is absent or the call
        // failed.
        EXPECT_TRUE(last.ends_with(" " + p + "]")) << last;
        const bool success = row.got == Got::Cached || row.got == Got::Fetched;
        if (row.got == Got::FetchError) {
            // The newline in the fetch error appears as a space.
            EXPECT_NE(last.find("-> Failure(gRPC error: node down) in "), std::string::npos) << last;
        }
        if (success) {
            EXPECT_NE(last.find("-> Success in "), std::string::npos) << last;
        }

        switch (row.after) {
            case After::Absent: EXPECT_FALSE(std::filesystem::exists(p)); break;
            case After::Unchanged: EXPECT_EQ(read_file(p), before); break;
            case After::Fetched: EXPECT_EQ(read_cache_entry<BlockInfoList>(call(), p).value(), fresh); break;
        }
        const auto names = files();
        EXPECT_EQ(std::count_if(names.begin(), names.end(), [](auto& n) { return n.find(".mismatch_") != n.npos; }),
                  row.mismatch_files);
        // Read and fetch errors come back in the result. None of them is expected to be logged as
        // an Error event.
        EXPECT_TRUE(messages(log::Level::Error).empty());
    }
}

// With cache_dir unset, even Read and Verify, which fail without a file in the table above, just
// fetch once. The log holds WILL CALL and CALL for each of the two calls, so 4 lines. A CALL line
// with no cache path ends at "_ms" with no bracketed status, and no cache file appears.
TEST_F(CachedCallTest, CachingOffOnlyFetchesAndShowsNoStatus) {
    for (CacheAction action : {CacheAction::Verify, CacheAction::Read}) {
        CacheSettings s = settings(action);
        s.cache_dir.reset();
        int fetches = 0;
        EXPECT_EQ(run(s, Fetch::Ok, blocks(5, 1), fetches).value(), blocks(5, 1));
        EXPECT_EQ(fetches, 1);
    }
    const auto lines = log_lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(lines[1].ends_with("_ms")) << lines[1];
    EXPECT_EQ(files(), std::vector<std::string>{"calls.log"});
}

// Stopped while it fetched (Ctrl-C in Python): the call leaves no file and no CALL line behind.
TEST_F(CachedCallTest, AStoppedCallLeavesNothingBehind) {
    // precall is off here, so no WILL CALL line is written. The fetch requests the stop itself,
    // yet its value is still returned.
    for (CacheAction action : {CacheAction::Cache, CacheAction::Write, CacheAction::TryRead, CacheAction::Verify}) {
        SCOPED_TRACE(std::string(cache_action_text(action)));
        for (const auto& name : files()) std::filesystem::remove(path(name));
        if (action == CacheAction::Verify) write_cache_entry(call(), entry(), 0, blocks(1, 2), CacheFormat::JSON);
        const std::string before = action == CacheAction::Verify ? read_file(entry()) : "";
        std::stop_source stop;
        const auto result = cache_result<BlockInfoList>(
            settings(action, false), kName, kArgs,
            [&]() -> Result<BlockInfoList, Error> {
                stop.request_stop();
                return blocks(1, 3);
            },
            stop.get_token());
        EXPECT_EQ(result.value(), blocks(1, 3));
        // Under Verify the pre-existing entry stays the only file, so no mismatch files appear.
        // Otherwise the folder stays empty: no cache file and no calls.log, since no line was
        // written.
        if (action == CacheAction::Verify)
            EXPECT_EQ(files(), std::vector<std::string>{std::filesystem::path(entry()).filename().string()});
        else
            EXPECT_TRUE(files().empty());
        // read_file of an absent file yields an empty string, which matches the empty before.
        EXPECT_EQ(read_file(entry()), before);
    }
}

// A Verify whose fetch equals the cached value reports Read, and leaves no mismatch file beside
// the entry and the log.
TEST_F(CachedCallTest, VerifyOfEqualValuesIsARead) {
    write_cache_entry(call(), entry(), 0, blocks(1, 2), CacheFormat::JSON);
    int fetches = 0;
    EXPECT_EQ(run(settings(CacheAction::Verify), Fetch::Ok, blocks(1, 2), fetches).value(), blocks(1, 2));
    EXPECT_TRUE(log_lines().back().find(" [Read ") != std::string::npos);
    EXPECT_EQ(files().size(), 2u);  // the cache file and the log
}

// The first Verify fails because there is no file to read, yet it still writes its CALL line. The
// second Verify finds a differing value. Two lines in all, and neither is WILL CALL.
TEST_F(CachedCallTest, VerifyWithoutPrecallWritesOnlyTheCallLine) {
    int fetches = 0;
    const auto failed = run(settings(CacheAction::Verify, false), Fetch::Ok, blocks(1, 1), fetches);
    EXPECT_FALSE(failed.ok());
    write_cache_entry(call(), entry(), 0, blocks(1, 2), CacheFormat::MessagePack);
    EXPECT_TRUE(run(settings(CacheAction::Verify, false), Fetch::Ok, blocks(1, 1), fetches).ok());
    const auto lines = log_lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].find("WILL CALL"), std::string::npos);
    EXPECT_NE(lines[1].find(" [Mismatch("), std::string::npos);
}

// A JSON file is read under the default setting; the failing fetch proves the cached value came
// from the file. After removal, the JSON setting writes JSON. The MessagePack setting then still
// reads that JSON file, so only one fetch runs.
TEST_F(CachedCallTest, AFileOfEitherFormatIsReadWhateverTheSetting) {
    write_cache_entry(call(), entry(), 0, blocks(1, 2), CacheFormat::JSON);
    CacheSettings s = settings(CacheAction::Cache);
    int fetches = 0;
    EXPECT_EQ(run(s, Fetch::Fails, {}, fetches).value(), blocks(1, 2));
    std::filesystem::remove(entry());
    s.format = CacheFormat::JSON;
    EXPECT_EQ(run(s, Fetch::Ok, blocks(3, 1), fetches).value(), blocks(3, 1));  // written in JSON now
    s.format = CacheFormat::MessagePack;
    EXPECT_EQ(run(s, Fetch::Fails, {}, fetches).value(), blocks(3, 1));
    EXPECT_EQ(fetches, 1);
    EXPECT_TRUE(read_file(entry()).starts_with(call() + "\ncount=0, size="));
}

// Each of the two log writes fails and becomes its own Error event. The fetched value is returned
// regardless.
TEST_F(CachedCallTest, ALogThatCannotBeWrittenLeavesTheResult) {
    CacheSettings s = settings(CacheAction::Cache);
    s.log_file = path("missing/calls.log");
    int fetches = 0;
    EXPECT_EQ(run(s, Fetch::Ok, blocks(1, 1), fetches).value(), blocks(1, 1));
    const auto errors = messages(log::Level::Error);
    ASSERT_EQ(errors.size(), 2u);  // the WILL CALL and the CALL line
    EXPECT_TRUE(errors[1].starts_with("Error logging call for " + call() + " in '" + *s.log_file + "': "));
}

}  // namespace
}  // namespace ombrelix::data::test
