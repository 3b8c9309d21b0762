// The block queries against the loopback data service: what they send, the rows they make of what it
// streams, their failures, and the call cache in front of them.
#include "ombrelix/data/queries/block_queries.hpp"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "grpc/fake_data_service.hpp"
#include "ombrelix/core/block_number_or_timestamp.hpp"
#include "ombrelix/data/engine_queries/block_queries.hpp"
#include "ombrelix/util/async_runtime.hpp"

namespace ombrelix::data {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using namespace std::chrono_literals;

// The test texts are known to be valid, so value() is taken directly.
record::UtcDateTime utc(std::string_view text) { return record::parse_rfc3339(text).value(); }

DataSource config_at(const std::string& url, std::optional<std::string> api_key = std::nullopt) {
    return DataSource{EndpointDescriptor{url, std::move(api_key), false}, std::nullopt};
}

std::vector<std::pair<std::uint64_t, std::string>> rows_of(const BlockInfoList& blocks) {
    std::vector<std::pair<std::uint64_t, std::string>> out;
    // Each block becomes a (number, RFC 3339 time) pair, so rows compare as plain values.
    for (const BlockInfo& block : blocks) out.emplace_back(block.number, record::format_rfc3339(block.timestamp));
    return out;
}

// The helpers call the uncached queries for Ethereum against the loopback url, so no cache or call
// log is involved.
class BlockQueriesTest : public test::DataServiceTest {
protected:
    DataSource config(std::optional<std::string> api_key = std::nullopt) {
        return config_at(service().url(), std::move(api_key));
    }
    // The bytes of every request received, as hex.
    std::vector<std::string> sent() {
        std::vector<std::string> out;
        for (const auto& request : service().requests()) out.push_back(request.find("request")->text());
        return out;
    }
    Result<BlockInfoList, Error> by_number(std::uint64_t begin, std::optional<std::uint64_t> end) {
        return queries::blocks_by_number_uncached(config(), Blockchain::Ethereum, begin, end);
    }
    Result<BlockInfoList, Error> by_time(std::string_view begin, std::optional<std::string_view> end) {
        return queries::blocks_by_timestamp_uncached(config(), Blockchain::Ethereum, utc(begin),
                                                     end ? std::optional(utc(*end)) : std::nullopt);
    }
    Result<OptionalBlockInfo, Error> before(std::string_view at) {
        return queries::block_before_timestamp_uncached(config(), Blockchain::Ethereum, utc(at));
    }
};

TEST_F(BlockQueriesTest, IntervalsAsSent) {
    struct Case {
        std::uint64_t begin;
        std::optional<std::uint64_t> end;
        std::string hex;
    };
    for (const Case& c : {Case{100, std::nullopt, "086410ffffffff0f"}, Case{0, 5, "1005"}, Case{7, 7, "08071007"},
                          Case{0, 0, ""}, Case{4294967295, std::nullopt, "08ffffffff0f10ffffffff0f"}}) {
        SCOPED_TRACE(c.hex);
        service().reset();
        EXPECT_EQ(by_number(c.begin, c.end).value(), BlockInfoList{});
        EXPECT_EQ(sent(), std::vector<std::string>{c.hex});
    }
    // Both bounds become the same second: the fraction is dropped.
    service().reset();
    // The begin is .999 s and the end .000 s of the same second. The fractions are dropped before
    // the check that the end is not below the begin, so the call succeeds and both bounds are sent
    // the same.
    EXPECT_TRUE(by_time("2024-01-01T12:00:00.999Z", "2024-01-01T12:00:00.000Z").ok());
    EXPECT_EQ(sent(), std::vector<std::string>{"08c0d2caac0610c0d2caac06"});
}

TEST_F(BlockQueriesTest, RefusedIntervalsSendNothing) {
    struct Case {
        std::function<Result<BlockInfoList, Error>()> query;
        std::string text;
    };
    const auto no_grpc = [] { return DataSource{std::nullopt, std::nullopt}; };
    const std::vector<Case> cases{
        {[&] { return by_number(5, 4); },
         "gRPC error: Invalid argument: end_block must be greater than or equal to start_block"},
        {[&] { return by_number(4294967301, 1); },
         "gRPC error: Invalid argument: block number 4294967301 does not fit 32 bits"},
        {[&] { return by_number(1, 4294967296); },
         "gRPC error: Invalid argument: block number 4294967296 does not fit 32 bits"},
        {[&] { return queries::blocks_by_number_uncached(no_grpc(), Blockchain::Ethereum, 5, 4); },
         "gRPC configuration missing"},
        {[&] { return by_time("2024-01-01T12:00:00Z", "2024-01-01T11:59:59Z"); },
         "gRPC error: Invalid argument: end_timestamp must be greater than or equal to start_timestamp"},
        {[&] { return by_time("1969-12-31T23:59:59.500Z", std::nullopt); },
         "gRPC error: Invalid argument: timestamp 1969-12-31T23:59:59Z does not fit 32-bit Unix seconds"},
        {[&] { return by_time("2024-01-01T00:00:00Z", "2106-02-07T06:28:16Z"); },
         "gRPC error: Invalid argument: timestamp 2106-02-07T06:28:16Z does not fit 32-bit Unix seconds"},
        {[&] {
             // With no gRPC endpoint, even a reversed interval reports the missing configuration,
             // so the configuration is checked before the bounds. Above, 4294967296 is 2^32, and
             // 2106-02-07T06:28:16Z is one second past the 4294967295 s shown below. The pre-epoch
             // time loses its .5 s and becomes -1 s.
             return queries::blocks_by_timestamp_uncached(no_grpc(), Blockchain::Ethereum, utc("2024-01-02T00:00:00Z"),
                                                          utc("2024-01-01T00:00:00Z"));
         },
         "gRPC configuration missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.query().error().message(), c.text);
    }
    // A key holding a control byte fails with a gRPC error about the key before anything is sent.
    EXPECT_THAT(queries::blocks_by_number_uncached(config("a\x07key"), Blockchain::Ethereum, 1, 2).error().message(),
                AllOf(StartsWith("gRPC error: "), HasSubstr("invalid api key")));
    EXPECT_TRUE(sent().empty());
}

TEST_F(BlockQueriesTest, StreamedBlocksAreKeptAsTheyCome) {
    // Rows are kept in stream order, with the duplicate block 5 kept. A missing timestamp reads as
    // the epoch, and 4294967295 s is 2106-02-07T06:28:15Z.
    service().script("GetBlocksByNumber", R"({"messages": [{"fields": {"number": 7, "timestamp": 0}},
        {"fields": {"number": 5, "timestamp": 4294967295}}, {"fields": {"number": 5}}]})");
    EXPECT_EQ(rows_of(by_number(1, 9).value()),
              (std::vector<std::pair<std::uint64_t, std::string>>{
                  {7, "1970-01-01T00:00:00Z"}, {5, "2106-02-07T06:28:15Z"}, {5, "1970-01-01T00:00:00Z"}}));

    // 86399 s is the last second of the first day and 86400 s is the start of the next.
    service().script("GetBlocksByTimestamp", R"({"messages": [{"fields": {"number": 1, "timestamp": 86399}},
        {"fields": {"number": 2, "timestamp": 86400}}]})");
    EXPECT_EQ(
        rows_of(by_time("1970-01-01T00:00:00Z", std::nullopt).value()),
        (std::vector<std::pair<std::uint64_t, std::string>>{{1, "1970-01-01T23:59:59Z"}, {2, "1970-01-02T00:00:00Z"}}));
}

TEST_F(BlockQueriesTest, AStatusWithinTheStreamDropsTheRows) {
    // Both methods are scripted first, so each call in the list below meets a status sent after
    // two good messages. The whole call fails, and the rows already received are not returned.
    for (const std::string method : {"GetBlocksByNumber", "GetBlocksByTimestamp"}) {
        service().script(method, R"({"messages": [{"fields": {"number": 7}}, {"fields": {"number": 8}}],
                                     "status": {"code": 13, "message": "service broke"}})");
    }
    for (const auto& outcome : {by_number(1, 9), by_time("2024-01-01T00:00:00Z", std::nullopt)}) {
        ASSERT_FALSE(outcome.ok());
        EXPECT_THAT(outcome.error().message(), AllOf(StartsWith("stream error: status: "), HasSubstr("service broke")));
    }
}

TEST_F(BlockQueriesTest, LastBlockBeforeATimestamp) {
    // The request: whole seconds, the epoch as an empty body.
    for (const auto& [at, hex] :
         std::vector<std::pair<std::string, std::string>>{{"2024-01-01T00:00:00Z", "088081c8ac06"},
                                                          {"2024-01-01T00:00:00.999999999Z", "088081c8ac06"},
                                                          {"1970-01-01T00:00:00Z", ""}}) {
        service().reset();
        // A message with no block field reads as "no block", which is nullopt and not an error.
        service().script("GetLastBlockBeforeTimestamp", R"({"messages": [{"fields": {}}]})");
        EXPECT_EQ(before(at).value(), std::nullopt) << at;
        EXPECT_EQ(sent(), std::vector<std::string>{hex});
    }
    // 1704067199 s is 2023-12-31T23:59:59Z, one second before the time asked for.
    service().script("GetLastBlockBeforeTimestamp",
                     R"({"messages": [{"fields": {"block": {"number": 19000000, "timestamp": 1704067199}}}]})");
    EXPECT_EQ(before("2024-01-01T00:00:00Z").value(), (BlockInfo{19000000, utc("2023-12-31T23:59:59Z")}));
    // A message given as raw bytes instead of fields yields block 0 at the epoch.
    service().script("GetLastBlockBeforeTimestamp", R"({"messages": [{"hex": "0a00"}]})");
    EXPECT_EQ(before("2024-01-01T00:00:00Z").value(), (BlockInfo{0, utc("1970-01-01T00:00:00Z")}));

    // No message at all is an error, unlike the empty message above that gave nullopt.
    service().script("GetLastBlockBeforeTimestamp", R"({"messages": []})");
    EXPECT_THAT(before("2024-01-01T00:00:00Z").error().message(),
                AllOf(StartsWith("gRPC error: "), HasSubstr("Missing response message.")));
    EXPECT_EQ(before("1969-12-31T23:59:59Z").error().message(),
              "gRPC error: Invalid argument: timestamp 1969-12-31T23:59:59Z does not fit 32-bit Unix seconds");
}

TEST(BlockQueryTexts, ArgumentTextsAndBounds) {
    const auto number_args = queries::blocks_by_number_args;
    // These texts go into the call log. A missing end prints None. The begin prints as
    // Timestamp(RFC 3339) and the end in a space-separated UTC form; both keep the .500 fraction.
    EXPECT_EQ(number_args(Blockchain::Ethereum, 100, 200), "blockchain = Ethereum, begin = 100, end = Some(200)");
    EXPECT_EQ(number_args(Blockchain::Ethereum, 100, std::nullopt), "blockchain = Ethereum, begin = 100, end = None");
    EXPECT_EQ(queries::blocks_by_timestamp_args(Blockchain::Ethereum, utc("2024-01-01T00:00:00Z"),
                                                utc("2024-01-02T00:00:00Z")),
              "blockchain = Ethereum, begin = Timestamp(2024-01-01T00:00:00Z), end = Some(2024-01-02 00:00:00 UTC)");
    EXPECT_EQ(queries::blocks_by_timestamp_args(Blockchain::Ethereum, utc("2024-01-01T00:00:00.500Z"),
                                                utc("2024-01-01T00:00:00.500Z")),
              "blockchain = Ethereum, begin = Timestamp(2024-01-01T00:00:00.500Z), "
              "end = Some(2024-01-01 00:00:00.500 UTC)");
    EXPECT_EQ(queries::block_before_timestamp_args(Blockchain::Ethereum, utc("2021-05-05T00:00:00Z")),
              "blockchain = Ethereum, at = Timestamp(2021-05-05T00:00:00Z)");
    EXPECT_EQ(core::BlockNumberOrTimestamp(core::BlockNumber{100}).text(), "BlockNumber(100)");
    EXPECT_EQ(core::BlockNumberOrTimestamp(utc("2024-01-01T00:00:00.500Z")).text(),
              "Timestamp(2024-01-01T00:00:00.500Z)");
}

// The cached queries, each with a cache folder and a call log of its own.
class CachedBlockQueriesTest : public BlockQueriesTest {
protected:
    void SetUp() override {
        BlockQueriesTest::SetUp();
        // Each test gets a fresh temporary folder with a cache subfolder and a call log file, and
        // TearDown removes them.
        std::string pattern = (std::filesystem::temp_directory_path() / "ombrelix-blocks-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        std::filesystem::create_directory(folder_ + "/cache");
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // The action chooses how the client uses the cache files: Read needs an existing file, while
    // Write and Cache query the service and write a file.
    DalvorinClient client(CacheAction action, DataSource source) const {
        CacheSettings settings;
        settings.cache_dir = folder_ + "/cache";
        settings.log_file = folder_ + "/calls.log";
        settings.action = action;
        return DalvorinClient(settings, std::make_shared<const DataSource>(std::move(source)));
    }
    DalvorinClient client(CacheAction action) { return client(action, config()); }

    std::string cache_file(const std::string& name) const { return folder_ + "/cache/" + name; }
    // The names are sorted so the comparison does not depend on directory order.
    std::vector<std::string> cache_files() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_ + "/cache"))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string log() const {
        std::ifstream in(folder_ + "/calls.log");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string folder_;
};

TEST_F(CachedBlockQueriesTest, ASecondCallReadsTheFile) {
    service().script("GetBlocksByNumber", R"({"messages": [{"fields": {"number": 100, "timestamp": 1200}}]})");
    const BlockInfoList expected{{100, utc("1970-01-01T00:20:00Z")}};
    EXPECT_EQ(engine_queries::blocks_by_number(client(CacheAction::Cache), 100, 200).value(), expected);
    EXPECT_EQ(engine_queries::blocks_by_number(client(CacheAction::Cache), 100, std::nullopt).value(), expected);
    // The two calls differ only in their end, 200 against none, so they are cached under two
    // different file names.
    EXPECT_EQ(cache_files(),
              (std::vector<std::string>{"blocks_by_number-22D51726D9EAC291", "blocks_by_number-4D534748CB81AA99"}));

    // The service is out of reach now: the file answers.
    const DalvorinClient offline = client(CacheAction::Cache, config_at("http://127.0.0.1:1"));
    EXPECT_EQ(engine_queries::blocks_by_number(offline, 100, 200).value(), expected);
    EXPECT_EQ(sent().size(), 2u);
    EXPECT_THAT(log(), HasSubstr("CALL blocks_by_number(blockchain = Ethereum, begin = 100, end = Some(200)) -> "
                                 "Success in "));
    EXPECT_THAT(log(), HasSubstr("_ms [Read " + cache_file("blocks_by_number-4D534748CB81AA99") + "]"));
}

TEST_F(CachedBlockQueriesTest, FailuresAreTheSimulatorsGenericError) {
    const std::string missing = cache_file("blocks_by_number-4D534748CB81AA99");
    // Read with no file present fails as a Generic error that names the missing file, and nothing
    // is sent.
    EXPECT_THAT(engine_queries::blocks_by_number(client(CacheAction::Read), 100, 200).error().text(),
                StartsWith("Generic error: Error reading cache file '" + missing + "': "));
    EXPECT_TRUE(sent().empty());

    EXPECT_EQ(engine_queries::blocks_by_timestamp(client(CacheAction::Write), utc("2024-01-02T00:00:00Z"),
                                                  utc("2024-01-01T00:00:00Z"))
                  .error()
                  .text(),
              "Generic error: gRPC error: Invalid argument: end_timestamp must be greater than or equal to "
              "start_timestamp");

    service().script("GetLastBlockBeforeTimestamp", R"({"messages": [{"fields": {}}]})");
    // The engine layer turns the "no block" reply into an error, whereas the uncached query
    // returned nullopt for it.
    EXPECT_EQ(
        engine_queries::block_before_timestamp(client(CacheAction::Cache), utc("2020-01-01T00:00:00Z")).error().text(),
        "Generic error: No block found before timestamp 2020-01-01 00:00:00 UTC");
    service().script("GetLastBlockBeforeTimestamp",
                     R"({"messages": [{"fields": {"block": {"number": 12000000, "timestamp": 1620172800}}}]})");
    EXPECT_EQ(engine_queries::block_before_timestamp(client(CacheAction::Write), utc("2021-05-05T00:00:00Z")).value(),
              (BlockInfo{12000000, utc("2021-05-05T00:00:00Z")}));
    EXPECT_THAT(log(), HasSubstr("CALL block_before_timestamp(blockchain = Ethereum, at = "
                                 "Timestamp(2021-05-05T00:00:00Z)) -> Success"));
}

TEST_F(CachedBlockQueriesTest, AKeyTheServiceEchoesIsScrubbedFromTheErrorAndTheLog) {
    const std::string key = "k3y/echo+SECRET";
    // The scripted status message and metadata carry the key back. The error and the log show
    // <redacted> in its place, and the binary metadata entry is reported only by its length.
    service().script("GetBlocksByNumber",
                     R"({"messages": [{"fields": {"number": 1}}], "status": {"code": 16, "message": "who is )"
                     R"({api_key}?", "metadata": [["x-echo", "key {api_key}"], ["trace-bin", "00"]]}})");
    const auto failed = engine_queries::blocks_by_number(client(CacheAction::Cache, config(key)), 1, 9);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().text(),
              "Generic error: stream error: status: 'The request does not have valid authentication "
              "credentials', self: \"who is <redacted>?\", metadata: {\"trace-bin\": <1 bytes>, \"x-echo\": \"key "
              "<redacted>\"}");
    // The request itself still carried the key in api_key.
    EXPECT_EQ(service().requests().at(0).find("api_key")->items().at(0).text(), key);
    EXPECT_THAT(log(), HasSubstr("who is <redacted>?"));
    EXPECT_THAT(log(), Not(HasSubstr("SECRET")));
}

// Ctrl-C in Python: the task's cancel token stops the call on a stalled service; nothing is left behind.
TEST_F(CachedBlockQueriesTest, AStoppedCallWritesNoFileAndNoLogLine) {
    // The stream sends one message and then holds the call open.
    service().script("GetBlocksByNumber", R"({"messages": [{"fields": {"number": 1}}], "stall": true})");
    auto runtime = util::AsyncRuntime::build(1).value();
    const DalvorinClient cached = client(CacheAction::Cache);
    auto task = runtime->spawn(
        [&](std::stop_token stop) { return queries::blocks_by_number(cached, Blockchain::Ethereum, 1, 9, stop); });
    while (sent().empty()) std::this_thread::sleep_for(10ms);
    EXPECT_FALSE(task.wait_for(100ms));  // the service holds the call open
    task.cancel();
    const auto outcome = task.wait();
    // The task itself finishes normally, while the query it ran reports failure. No cache file or
    // CALL line is left behind.
    ASSERT_TRUE(outcome.ok());
    EXPECT_FALSE(outcome.value().ok());
    EXPECT_TRUE(cache_files().empty());
    EXPECT_THAT(log(), Not(HasSubstr("CALL ")));
}

}  // namespace
}  // namespace ombrelix::data
