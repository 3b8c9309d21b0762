// Loading a historical run's blocks through the process-wide client, against the loopback data service.
// The client is built once per process: the suites run as ctest entries of their own
// (tests/cpp/data/test_deps.cmake).
#include "ombrelix/data/block_provider_fetch.hpp"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cache/cache_fixture.hpp"
#include "grpc/fake_data_service.hpp"

namespace ombrelix::data::test {
namespace {

using simulator::SimulatorError;

// These wrap a plain number or an RFC 3339 text as the BlockNumberOrTimestamp bounds that
// fetch_blocks takes.
core::BlockNumberOrTimestamp number(std::uint64_t n) { return core::BlockNumber{n}; }
core::BlockNumberOrTimestamp moment(std::string_view text) { return utc(text); }

// Reduces a fetch to one comparable string: the provider's debug text on success, the error text
// on failure.
std::string text_of(const Result<simulator::DalvorinBlockProvider, SimulatorError>& fetched) {
    return fetched.ok() ? fetched->debug_text() : fetched.error().text();
}

constexpr const char* kMismatched =
    "Mismatched block interval bounds: start and end must be the same type (both BlockNumber or both Timestamp)";

// Both rounds give the configuration error, even for the mismatched pair. So the client is checked
// before the bound types, and the failure repeats on a later call.
TEST(BlockFetchWithoutDataConfig, TheClientFailsEveryCallFirst) {
    EnvGuard env;
    env.unset("DALVORIN_CONFIG");
    for (int call = 0; call < 2; ++call) {
        EXPECT_EQ(text_of(fetch_blocks(number(1), number(2))),
                  "Dalvorin error: DALVORIN_CONFIG environment variable not set");
        EXPECT_EQ(text_of(fetch_blocks(number(1), moment("2024-01-01T00:00:00Z"))),
                  "Dalvorin error: DALVORIN_CONFIG environment variable not set");
    }
}

// DALVORIN_CONFIG names the loopback service; every call is fetched anew (action Write), written to the
// suite's cache folder and logged there.
class BlockFetchLoopback : public ::testing::Test {
protected:
    // mkdtemp gives each run a folder of its own. The TOML file points the gRPC url at the
    // loopback service, and the DALVORIN_* variables must be set before any fetch builds the
    // client.
    static void SetUpTestSuite() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ombrelix-blocks-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        std::filesystem::create_directory(cache_dir());
        std::ofstream(folder_ + "/data_source.toml") << "[grpc]\nurl = \"" << data_service().url() << "\"\n";
        ::setenv("DALVORIN_CONFIG", (folder_ + "/data_source.toml").c_str(), 1);
        ::setenv("DALVORIN_CACHE_DIR", cache_dir().c_str(), 1);
        ::setenv("DALVORIN_LOG", log_path().c_str(), 1);
        ::setenv("DALVORIN_CACHE_ACTION", "Write", 1);
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(folder_); }
    // The service is shared by every test in the suite. Resetting it before each test keeps
    // earlier requests out of sent().
    void SetUp() override { service().reset(); }

    static std::string cache_dir() { return folder_ + "/cache"; }
    static std::string log_path() { return folder_ + "/calls.log"; }
    static std::string log() { return read_file(log_path()); }
    // Counts entries in the cache folder, so a test can show that no file was written.
    static long cache_files() { return std::distance(std::filesystem::directory_iterator(cache_dir()), {}); }
    const ScriptedPeer& service() const { return data_service(); }
    // The methods and request bytes received, "GetBlocksByNumber 0864106e".
    std::vector<std::string> sent() const {
        std::vector<std::string> out;
        for (const auto& request : service().requests()) {
            // The recorded method is a full path; only the part after the last '/' is kept.
            const std::string method = request.find("method")->text();
            out.push_back(method.substr(method.rfind('/') + 1) + " " + request.find("request")->text());
        }
        return out;
    }
    void stream_blocks(const std::string& messages) const {
        // Scripts a streamed reply for GetBlocksByNumber, joining the given messages into a JSON
        // array.
        service().script("GetBlocksByNumber", R"({"messages": [)" + messages + "]}");
    }
    static inline std::string folder_;
};

// Bounds of two different kinds are refused before any request, cache file or log line is made,
// whichever kind comes first.
TEST_F(BlockFetchLoopback, MismatchedBoundsAskNothing) {
    const std::string log_before = log();
    const long files_before = cache_files();
    EXPECT_EQ(text_of(fetch_blocks(number(1), moment("2024-01-01T00:00:00Z"))), kMismatched);
    EXPECT_EQ(text_of(fetch_blocks(moment("2024-01-01T00:00:00Z"), number(1))), kMismatched);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(cache_files(), files_before);
    EXPECT_EQ(log(), log_before);
}

// An end below the start is refused as a Generic error wrapping the gRPC invalid-argument text,
// and nothing is sent.
TEST_F(BlockFetchLoopback, QueryFailuresAreGeneric) {
    EXPECT_EQ(text_of(fetch_blocks(number(5), number(4))),
              "Generic error: gRPC error: Invalid argument: end_block must be greater than or equal to start_block");
    EXPECT_TRUE(sent().empty());
}

TEST_F(BlockFetchLoopback, BoundsAsAsked) {
    // Bytes of GetBlocksByNumber: field 1 the first block (absent for 0), field 2 the last.
    struct Case {
        std::uint64_t start, stop;
        std::string request;
    };
    for (const Case& c : {Case{0, 5, "GetBlocksByNumber 1005"}, Case{7, 7, "GetBlocksByNumber 08061007"},
                          Case{100, 200, "GetBlocksByNumber 086310c801"}}) {
        SCOPED_TRACE(c.request);
        service().reset();
        // An empty stream still succeeds, and the range keeps the bounds as asked.
        const auto time = historical_block_range(c.start, c.stop).value();
        EXPECT_EQ(sent(), std::vector<std::string>{c.request});
        EXPECT_EQ(time.start_block.value, c.start);
        EXPECT_EQ(time.stop_block->value, c.stop);
    }
    service().reset();
    // With no end, a request is still sent with a last-block field, and an empty stream gives a
    // provider with no cached blocks.
    EXPECT_EQ(text_of(fetch_blocks(number(3), std::nullopt)), "DalvorinBlockProvider { cache: [] }");
    EXPECT_EQ(sent(), std::vector<std::string>{"GetBlocksByNumber 080310ffffffff0f"});
    service().reset();
    EXPECT_TRUE(fetch_blocks(moment("2024-01-01T00:00:00Z"), std::nullopt).ok());
    EXPECT_EQ(sent(), std::vector<std::string>{"GetBlocksByTimestamp 088081c8ac0610ffffffff0f"});
    // The call log shows the query with end = None.
    EXPECT_NE(log().find("CALL blocks_by_timestamp(blockchain = Ethereum, begin = "
                         "Timestamp(2024-01-01T00:00:00Z), end = None)"),
              std::string::npos);
}

TEST_F(BlockFetchLoopback, BlocksBySortedNumberOnce) {
    // The blocks arrive unsorted and block 5 comes twice. The provider sorts by number and keeps
    // the first block 5 seen: 60 s becomes 00:01:00, and block 7's 84 s becomes 00:01:24.
    stream_blocks(R"({"fields": {"number": 7, "timestamp": 84}}, {"fields": {"number": 5, "timestamp": 60}},
                     {"fields": {"number": 5, "timestamp": 61}})");
    EXPECT_EQ(text_of(fetch_blocks(number(1), number(9))),
              "DalvorinBlockProvider { cache: [(5, 1970-01-01T00:01:00Z), (7, 1970-01-01T00:01:24Z)] }");
}

TEST_F(BlockFetchLoopback, TimesThatFallAreRefused) {
    // Sorted by number, block 7 at 84 s comes before block 8 at 60 s. The times fall, so the fetch
    // fails and names both blocks.
    stream_blocks(R"({"fields": {"number": 8, "timestamp": 60}}, {"fields": {"number": 7, "timestamp": 84}})");
    EXPECT_EQ(text_of(fetch_blocks(number(1), number(9))),
              "Generic error: Block times out of order: block 8 at 1970-01-01T00:01:00Z before block 7 at "
              "1970-01-01T00:01:24Z");
}

TEST_F(BlockFetchLoopback, ATimestampRangeFindsItsBlocks) {
    service().script("GetBlocksByTimestamp", R"({"messages": [{"fields": {"number": 10, "timestamp": 120}},
        {"fields": {"number": 11, "timestamp": 132}}, {"fields": {"number": 12, "timestamp": 144}}]})");
    // The bounds are 125 s and 144 s. The range takes its first and last block numbers from the
    // streamed blocks, 10 and 12, even though block 10's time of 120 s lies before the start.
    const auto time = historical_timestamp_range(utc("1970-01-01T00:02:05Z"), utc("1970-01-01T00:02:24Z")).value();
    EXPECT_EQ(time.start_block.value, 10u);
    EXPECT_EQ(time.stop_block->value, 12u);
    EXPECT_EQ(sent(), std::vector<std::string>{"GetBlocksByTimestamp 087d109001"});
}

}  // namespace
}  // namespace ombrelix::data::test
