/*
 * Tests of the call log: the exact text of CALL and WILL CALL lines, how the correlation id is
 * chosen for each line, appending to the log file, doing nothing when no log file is set, the
 * Error event when the file cannot be opened, whole lines under concurrent writers, and the texts
 * of CallOutcome and CacheStatus.
 */
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "cache/cache_fixture.hpp"
#include "ombrelix/data/cache/call_log.hpp"
#include "ombrelix/data/cache/call_outcome.hpp"

namespace ombrelix::data::test {
namespace {

class CallLogTest : public CacheTest {
protected:
    // Only log_file is set, so these settings have no cache folder.
    CacheSettings logging() {
        CacheSettings s;
        s.log_file = path("calls.log");
        return s;
    }
};

// Empty optionals with names, to keep the argument lists readable.
const std::optional<std::string> kNoError;
const std::optional<std::string> kNoPath;

TEST_F(CallLogTest, BuildsTheCallLine) {
    const std::optional<std::string> path = "/data/cache/blocks_by_number-4D534748CB81AA99";
    const std::string call = "blocks_by_number(blockchain = Ethereum, begin = 100, end = Some(200))";
    const auto start = utc("2024-05-01T12:00:00.250Z");
    // The line has the shape "[id] time: CALL call -> outcome [status path]" and ends in a
    // newline. Time shows three fraction digits, cut rather than rounded: .999999 becomes .999.
    EXPECT_EQ(call_log_line("run-7", start, {call, kNoError, 3, CacheStatus::read(), path}),
              "[run-7] 2024-05-01T12:00:00.250Z: CALL " + call +
                  " -> Success in 3_ms [Read /data/cache/blocks_by_number-4D534748CB81AA99]\n");
    const std::optional<std::string> error = "first line\nsecond line";
    // An empty id still shows "[]". Newlines in the error become spaces. mismatch_of(31) prints as
    // eight uppercase hex digits, 0000001F.
    EXPECT_EQ(call_log_line("", utc("2024-05-01T12:00:00Z"), {"f()", error, 0, CacheStatus::mismatch_of(31), path}),
              "[] 2024-05-01T12:00:00.000Z: CALL f() -> Failure(first line second line) in 0_ms [Mismatch(0000001F) "
              "/data/cache/blocks_by_number-4D534748CB81AA99]\n");
    // Without a cache path the status is not shown, whatever it is.
    EXPECT_EQ(
        call_log_line("9", utc("2024-05-01T12:00:00.999999Z"), {"f()", kNoError, 12, CacheStatus::write(), kNoPath}),
        "[9] 2024-05-01T12:00:00.999Z: CALL f() -> Success in 12_ms\n");
    // Status None is still shown once a path is present.
    EXPECT_EQ(call_log_line("9", start, {"f()", kNoError, 1, CacheStatus::none(), std::optional<std::string>("p")}),
              "[9] 2024-05-01T12:00:00.250Z: CALL f() -> Success in 1_ms [None p]\n");
    EXPECT_EQ(will_call_log_line("run-7", start, "f()"), "[run-7] 2024-05-01T12:00:00.250Z: WILL CALL f()\n");
}

// The environment variable, trimmed, wins over settings.correlation_id. A blank value gives the
// empty id. A value that is not Unicode falls back to the settings id with a warning. With neither
// set, the process id is used. Each call rereads the variable.
TEST_F(CallLogTest, CorrelationIdIsReadForEveryLine) {
    CacheSettings s = logging();
    const std::string pid = std::to_string(::getpid());
    EXPECT_EQ(current_correlation_id(s), pid);
    s.correlation_id = "from-start";
    EXPECT_EQ(current_correlation_id(s), "from-start");
    env_.set("DALVORIN_CORRELATION_ID", " run-8 ");
    EXPECT_EQ(current_correlation_id(s), "run-8");
    env_.set("DALVORIN_CORRELATION_ID", "  ");
    EXPECT_EQ(current_correlation_id(s), "");
    env_.set("DALVORIN_CORRELATION_ID", "\xff");
    EXPECT_EQ(current_correlation_id(s), "from-start");
    EXPECT_EQ(messages(log::Level::Warn).size(), 1u);  // the not-Unicode warning, again on every line
}

// The first append creates the file. Both lines carry the same start stamp through log_time_text.
TEST_F(CallLogTest, AppendsWholeLinesAndCreatesTheFile) {
    const CacheSettings s = logging();
    env_.set("DALVORIN_CORRELATION_ID", "r");
    const CallStart start = CallStart::now();
    log_will_call(s, start, "f(a = 1)");
    log_call_result(s, start, CacheStatus::read(), "f(a = 1)", std::optional<std::string>("/c/f-1"), kNoError);
    const auto lines = log_lines();
    ASSERT_EQ(lines.size(), 2u);
    const std::string stamp = log_time_text(start.utc);
    EXPECT_EQ(lines[0], "[r] " + stamp + ": WILL CALL f(a = 1)");
    EXPECT_TRUE(lines[1].starts_with("[r] " + stamp + ": CALL f(a = 1) -> Success in ")) << lines[1];
    EXPECT_TRUE(lines[1].ends_with("_ms [Read /c/f-1]")) << lines[1];
    EXPECT_TRUE(messages(log::Level::Error).empty());
}

// With no log file set, neither call logs an event or creates a file.
TEST_F(CallLogTest, WithoutALogFileNothingHappens) {
    env_.set("DALVORIN_CORRELATION_ID", "\xff");  // would warn if it were looked up
    log_will_call(CacheSettings{}, CallStart::now(), "f()");
    log_call_result(CacheSettings{}, CallStart::now(), CacheStatus::none(), "f()", kNoPath, kNoError);
    EXPECT_TRUE(events().empty());
    EXPECT_TRUE(files().empty());
}

// The OS error text is included with its code, and the message names the call and the path.
TEST_F(CallLogTest, ALogInAMissingFolderIsAnErrorEvent) {
    CacheSettings s;
    s.log_file = path("missing/calls.log");
    log_call_result(s, CallStart::now(), CacheStatus::none(), "f()", kNoPath, kNoError);
    EXPECT_EQ(messages(log::Level::Error), std::vector<std::string>{"Error logging call for f() in '" + *s.log_file +
                                                                    "': No such file or directory (os error 2)"});
}

// 8 threads each append 1000 lines of more than 200 characters. The digit read 14 characters past
// the match (the length of ": CALL thread_") gives the thread, and every line must still hold its
// full argument text.
TEST_F(CallLogTest, ThreadsNeverInterleaveLines) {
    const CacheSettings s = logging();
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            const std::string call = "thread_" + std::to_string(t) + "(" + std::string(200, 'x') + ")";
            for (int i = 0; i < 1000; ++i)
                log_call_result(s, CallStart::now(), CacheStatus::none(), call, kNoPath, kNoError);
        });
    for (auto& thread : threads) thread.join();
    const auto lines = log_lines();
    ASSERT_EQ(lines.size(), 8000u);
    std::vector<int> per_thread(8);
    for (const auto& line : lines) {
        const auto at = line.find(": CALL thread_");
        ASSERT_NE(at, std::string::npos) << line;
        const int t = line[at + 14] - '0';
        EXPECT_NE(line.find("(" + std::string(200, 'x') + ") -> Success in "), std::string::npos) << line;
        ++per_thread[t];
    }
    EXPECT_EQ(per_thread, std::vector<int>(8, 1000));
}

// A Failure with a path shows it as "[Read path]". Log has no cache part. mismatch_of(43981) gives
// 0000ABCD, its value in eight hex digits.
TEST(CallOutcome, Texts) {
    using O = CallOutcome;
    EXPECT_EQ((O{O::Success{12, std::nullopt}}).text(), "Success in 12_ms");
    EXPECT_EQ((O{O::Success{12, O::CachedFile{CacheStatus::write(), "/c/x"}}}).text(), "Success in 12_ms [Write /c/x]");
    EXPECT_EQ((O{O::Failure{"boom", 3, std::nullopt}}).text(), "Failure(boom) in 3_ms");
    EXPECT_EQ((O{O::Failure{"boom", 3, "/c/x"}}).text(), "Failure(boom) in 3_ms [Read /c/x]");
    EXPECT_EQ((O{O::Log{7}}).text(), "Log in 7_ms");
    EXPECT_EQ(CacheStatus::mismatch_of(43981).text(), "Mismatch(0000ABCD)");
}

}  // namespace
}  // namespace ombrelix::data::test
