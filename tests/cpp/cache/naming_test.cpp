/*
 * Checks how prepare_call turns a call name and its argument text into two things: the call text
 * that is logged and, when caching is on, the path of the cache file. The path is the folder, then
 * the name, a dash and 16 hex digits that change with the argument text. Each call logs one Debug
 * line under dalvorin_cache.
 */
#include <string>

#include <gtest/gtest.h>

#include "cache/cache_fixture.hpp"
#include "ombrelix/data/cache/prepared_call.hpp"

namespace ombrelix::data::test {
namespace {

class CallNamingTest : public CacheTest {};

// Builds settings that differ from the defaults only in cache_dir.
CacheSettings caching_in(std::optional<std::string> dir) {
    CacheSettings s;
    s.cache_dir = std::move(dir);
    return s;
}

TEST_F(CallNamingTest, NamesTheBlocksCallByItsArgumentHash) {
    const auto with_end = prepare_call(caching_in("/data/cache"), "blocks_by_number",
                                       "blockchain = Ethereum, begin = 100, end = Some(200)");
    // The call text is the name followed by the argument text in parentheses, as given.
    EXPECT_EQ(with_end.call, "blocks_by_number(blockchain = Ethereum, begin = 100, end = Some(200))");
    EXPECT_EQ(with_end.cache_path, "/data/cache/blocks_by_number-4D534748CB81AA99");
    const auto without_end =
        prepare_call(caching_in("/data/cache"), "blocks_by_number", "blockchain = Ethereum, begin = 100, end = None");
    // Changing only end gives a different suffix under the same name.
    EXPECT_EQ(without_end.cache_path, "/data/cache/blocks_by_number-22D51726D9EAC291");
    // Each prepare_call logs one Debug line in call order: CALL, the call text, then -> and the
    // path.
    EXPECT_EQ(events(), (std::vector<LogCapture::Line>{
                            {log::Level::Debug, "dalvorin_cache",
                             "CALL blocks_by_number(blockchain = Ethereum, begin = 100, end = Some(200)) -> "
                             "/data/cache/blocks_by_number-4D534748CB81AA99"},
                            {log::Level::Debug, "dalvorin_cache",
                             "CALL blocks_by_number(blockchain = Ethereum, begin = 100, end = None) -> "
                             "/data/cache/blocks_by_number-22D51726D9EAC291"}}));
}

TEST_F(CallNamingTest, ALineFeedAndABlankShareTheCallTextButNotTheFile) {
    const auto fed = prepare_call(caching_in("d"), "token_info", "descriptor = a\nb");
    const auto blank = prepare_call(caching_in("d"), "token_info", "descriptor = a b");
    // A line feed becomes a blank in the call text, but the file name still follows the arguments
    // as given. The two calls therefore share a log text but not a cache file.
    EXPECT_EQ(fed.call, "token_info(descriptor = a b)");
    EXPECT_EQ(fed.call, blank.call);
    EXPECT_NE(fed.cache_path, blank.cache_path);
    // A carriage return stays.
    EXPECT_EQ(prepare_call(caching_in("d"), "x", "a\r\nb").call, "x(a\r b)");
}

TEST_F(CallNamingTest, JoinsTheFolderWithOneSeparator) {
    const std::string name = cache_file_name("all_token_info", "blockchain = Ethereum");
    // A trailing slash on the folder is not doubled, so /c/ and /c give the same path.
    EXPECT_EQ(prepare_call(caching_in("/c/"), "all_token_info", "blockchain = Ethereum").cache_path, "/c/" + name);
    EXPECT_EQ(prepare_call(caching_in("/c"), "all_token_info", "blockchain = Ethereum").cache_path, "/c/" + name);
    // An empty folder (DALVORIN_CACHE_DIR set to "") names files in the working folder.
    EXPECT_EQ(prepare_call(caching_in(""), "all_token_info", "blockchain = Ethereum").cache_path, name);
    // An empty argument text hashes the byte 0xFF alone.
    EXPECT_EQ(prepare_call(caching_in("/c"), "f", "").call, "f()");
}

TEST_F(CallNamingTest, CachingOffNamesOnlyTheCall) {
    const auto prepared = prepare_call(CacheSettings{}, "blocks_by_number", "begin = 1");
    // Without a folder no path is made, and the log line ends after the call text.
    EXPECT_EQ(prepared.cache_path, std::nullopt);
    EXPECT_EQ(
        events(),
        (std::vector<LogCapture::Line>{{log::Level::Debug, "dalvorin_cache", "CALL blocks_by_number(begin = 1)"}}));
}

}  // namespace
}  // namespace ombrelix::data::test
