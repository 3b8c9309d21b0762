#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "node/node_fixture.hpp"
#include "ombrelix/data/node/caching_transport.hpp"
#include "ombrelix/data/node/canonical_json.hpp"
#include "ombrelix/data/node/http_transport.hpp"
#include "ombrelix/data/node/transport_cache_service.hpp"

namespace ombrelix::data::node::test {
namespace {

const std::string kKey = "rpc/eth_blockNumber/b22f496bc882d1d1";
const std::string kRecorded = "eth_blockNumber(null)\n__DATA(JSON)__\n{\"id\":41,\"payload\":\"0xrecorded\"}\n";

record::Value json(std::string_view text) { return parse_json(text).value(); }

class TransportCacheTest : public NodeTest {
protected:
    Result<ResponsePacket, TransportError> send(CacheAction action, const std::string& scenario,
                                                std::stop_token stop = {}, std::uint64_t id = 0) {
        auto inner = std::make_shared<HttpTransport>(fake_node().url(scenario), std::nullopt);
        CachingTransport transport(inner, store(action));
        return transport.call(RpcRequest::make(id, "eth_blockNumber", std::nullopt), stop);
    }
    std::string cache_file() { return path(kKey + ".json"); }
    int hits(const std::string& scenario) { return static_cast<int>(fake_node().requests_to("/" + scenario).size()); }
};

TEST(TransportCacheKey, HashesTheCanonicalParameters) {
    EXPECT_EQ(cache_key("eth_blockNumber", record::Value()), "rpc/eth_blockNumber/b22f496bc882d1d1");
    EXPECT_EQ(cache_key("m", json("[1.50]")), cache_key("m", json("[1.5]")));
    EXPECT_NE(cache_key("m", json("[1]")), cache_key("m", json("[1.0]")));
    EXPECT_EQ(cache_key("m", json(R"([{"a":1,"b":{"c":1,"d":2}}])")),
              cache_key("m", json(R"([{"b":{"d":2,"c":1},"a":1}])")));
    EXPECT_NE(cache_key("m", json("[1,2]")), cache_key("m", json("[2,1]")));
    EXPECT_EQ(cache_key("m", json(R"(["\u0061"])")), cache_key("m", json(R"(["a"])")));
    EXPECT_EQ(transport_mismatch_paths("/c", kKey, 255).first,
              "/c/rpc/eth_blockNumber/b22f496bc882d1d1.mismatch_000000FF.ref.json");
    EXPECT_EQ(transport_mismatch_paths("/c/", kKey, 255).second,
              "/c/rpc/eth_blockNumber/b22f496bc882d1d1.mismatch_000000FF.call.json");
}

enum class File { None, Usable, Unusable };
enum class Got { Node, Cache, Missing, Invalid };

struct Cell {
    CacheAction action;
    File file;
    Got got;
    const char* status;  // of the log line; "" for none
    bool warns = false;
    bool records = false;  // the file then holds the node's answer
    bool mismatch = false;
};

TEST_F(TransportCacheTest, EveryCellOfTheActionTable) {
    const std::vector<Cell> cells = {
        {CacheAction::Cache, File::None, Got::Node, "Write", false, true},
        {CacheAction::Cache, File::Usable, Got::Cache, "Read"},
        {CacheAction::Cache, File::Unusable, Got::Node, "Write", true, true},
        {CacheAction::Write, File::None, Got::Node, "Write", false, true},
        {CacheAction::Write, File::Usable, Got::Node, "Write", false, true},
        {CacheAction::Write, File::Unusable, Got::Node, "Write", false, true},
        {CacheAction::Read, File::None, Got::Missing, "Read"},
        {CacheAction::Read, File::Usable, Got::Cache, "Read"},
        {CacheAction::Read, File::Unusable, Got::Invalid, "Read"},
        {CacheAction::TryRead, File::None, Got::Node, ""},
        {CacheAction::TryRead, File::Usable, Got::Cache, "Read"},
        {CacheAction::TryRead, File::Unusable, Got::Node, "", true},
        {CacheAction::Verify, File::None, Got::Missing, "Read"},
        {CacheAction::Verify, File::Usable, Got::Node, "Mismatch", false, false, true},
        {CacheAction::Verify, File::Unusable, Got::Invalid, "Read"},
    };
    for (const Cell& cell : cells) {
        const std::string mode(cache_action_text(cell.action));
        SCOPED_TRACE(mode + " file " + std::to_string(int(cell.file)));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(path("rpc/eth_blockNumber"));
        const std::string unusable = "eth_blockNumber(null)\n__DATA(JSON)__ \n{\"id\":41,\"payload\":1}\n";
        if (cell.file != File::None) write_file(cache_file(), cell.file == File::Usable ? kRecorded : unusable);
        const std::string before = cell.file == File::None ? "" : read_file(cache_file());
        const std::string scenario = unique("ok");

        const auto answer = send(cell.action, scenario);

        EXPECT_EQ(hits(scenario), cell.got == Got::Node ? 1 : 0);
        switch (cell.got) {
            case Got::Node: EXPECT_EQ(std::get<RpcResponse>(*answer).result(), "\"0x1036640\""); break;
            case Got::Cache:
                EXPECT_EQ(std::get<RpcResponse>(*answer).result(), "\"0xrecorded\"");
                EXPECT_EQ(std::get<RpcResponse>(*answer).id, record::Value::u64(41));  // the recorded id
                break;
            case Got::Missing:
            case Got::Invalid:
                EXPECT_EQ(answer.error().text, (cell.got == Got::Missing ? "Missing" : "Invalid") +
                                                   std::string(" cache data in ") + mode + " mode (key: " + kKey + ")");
                break;
        }
        if (cell.records) {
            EXPECT_EQ(read_file(cache_file()),
                      "eth_blockNumber(null)\n__DATA(JSON)__\n{\"id\":0,\"payload\":\"0x1036640\"}\n");
        } else if (cell.file == File::None) {
            EXPECT_FALSE(std::filesystem::exists(cache_file()));
        } else {
            EXPECT_EQ(read_file(cache_file()), before);
        }
        const auto lines = log_lines();
        if (std::string(cell.status).empty()) {
            EXPECT_TRUE(lines.empty());
        } else {
            ASSERT_EQ(lines.size(), 1u);
            const std::string outcome =
                cell.got == Got::Missing || cell.got == Got::Invalid
                    ? "Failure(" + answer.error().text.substr(0, answer.error().text.find(" (key")) + ")"
                    : "Success";
            EXPECT_NE(lines[0].find(": RPC eth_blockNumber(null) -> " + outcome + " in "), std::string::npos)
                << lines[0];
            EXPECT_NE(lines[0].find("_ms [" + std::string(cell.status)), std::string::npos) << lines[0];
            EXPECT_TRUE(lines[0].ends_with(" " + cache_file() + "]")) << lines[0];
        }
        const auto warnings = messages(log::Level::Warn);
        EXPECT_EQ(warnings.size(), cell.warns ? 1u : 0u);
        if (cell.warns) {
            EXPECT_EQ(warnings[0], "Invalid cache data for " + kKey + ", skipping caching");
        }
        std::size_t mismatch_files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(path("rpc/eth_blockNumber")))
            mismatch_files += entry.path().filename().string().find(".mismatch_") != std::string::npos;
        EXPECT_EQ(mismatch_files, cell.mismatch ? 2u : 0u);
    }
}

TEST_F(TransportCacheTest, VerifyComparesValuesAndKeepsBothOnADifference) {
    std::filesystem::create_directories(path("rpc/eth_blockNumber"));
    // The node's answer, members in another order: equal, nothing written or logged.
    write_file(cache_file(), "x\n__DATA(JSON)__\n{\"payload\":\"0x1036640\",\"id\":0}");
    ASSERT_TRUE(send(CacheAction::Verify, unique("ok")).ok());
    EXPECT_TRUE(log_lines().empty());
    // Another id is a difference.
    write_file(cache_file(), "x\n__DATA(JSON)__\n{\"id\":5,\"payload\":\"0x1036640\"}");
    ASSERT_TRUE(send(CacheAction::Verify, unique("ok")).ok());
    auto lines = log_lines();
    ASSERT_EQ(lines.size(), 1u);
    const auto at = lines[0].find("[Mismatch(");
    ASSERT_NE(at, std::string::npos);
    const auto number = static_cast<std::uint32_t>(std::stoul(lines[0].substr(at + 10, 8), nullptr, 16));
    const auto [ref, call] = transport_mismatch_paths(dir_.string(), kKey, number);
    EXPECT_EQ(read_file(ref), "{\n  \"id\": 5,\n  \"payload\": \"0x1036640\"\n}");
    EXPECT_EQ(read_file(call), "{\n  \"id\": 0,\n  \"payload\": \"0x1036640\"\n}");
    EXPECT_EQ(read_file(cache_file()), "x\n__DATA(JSON)__\n{\"id\":5,\"payload\":\"0x1036640\"}");

    // A recorded body that is no JSON never passes, not even against an error answer (also null).
    std::filesystem::remove(path("calls.log"));
    write_file(cache_file(), "x\n__DATA(JSON)__\n{\"id\":");
    auto reverted = send(CacheAction::Verify, unique("reverted"));
    ASSERT_TRUE(reverted.ok());
    EXPECT_FALSE(std::get<RpcResponse>(*reverted).ok());
    lines = log_lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("[Mismatch("), std::string::npos);
}

TEST_F(TransportCacheTest, ErrorAnswersAndTransportErrorsAreNotRecorded) {
    auto reverted = send(CacheAction::Cache, unique("reverted"));
    ASSERT_TRUE(reverted.ok());
    EXPECT_EQ(std::get<RpcResponse>(*reverted).error().text(),
              R"(error code 3: execution reverted, data: "0x08c379a0")");
    auto refused = send(CacheAction::Write, unique("status/500"));
    EXPECT_TRUE(refused.error().text.starts_with("HTTP error 500: node says no "));
    auto batch = send(CacheAction::Cache, unique("batch"));
    EXPECT_TRUE(std::holds_alternative<std::vector<RpcResponse>>(*batch));
    EXPECT_FALSE(std::filesystem::exists(path("rpc")));
    const auto lines = log_lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(lines[0].find(R"(-> Failure(error code 3: execution reverted, data: "0x08c379a0") in )") !=
                std::string::npos);
    EXPECT_TRUE(lines[0].ends_with("_ms")) << lines[0];  // no path
    EXPECT_TRUE(lines[1].find("-> Failure(HTTP error 500: node says no ") != std::string::npos);
    EXPECT_TRUE(lines[2].find("-> Failure(Batch requests are not supported yet) in ") != std::string::npos);

    auto inner = std::make_shared<HttpTransport>(fake_node().url("ok"), std::nullopt);
    CachingTransport transport(inner, store(CacheAction::Cache));
    const std::vector<RpcRequest> two{RpcRequest::make(1, "a", std::nullopt), RpcRequest::make(2, "b", std::nullopt)};
    EXPECT_EQ(transport.call(two).error().text, "Batch requests are not supported yet");
}

TEST_F(TransportCacheTest, ARequestAbandonedBeforeTheAnswerWritesAndLogsNothing) {
    std::stop_source stop;
    std::thread abandon([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        stop.request_stop();
    });
    const auto answer = send(CacheAction::Write, unique("delay/3000"), stop.get_token());
    abandon.join();
    EXPECT_EQ(answer.error().kind, TransportError::Kind::Cancelled);
    EXPECT_FALSE(std::filesystem::exists(path("rpc")));
    EXPECT_FALSE(std::filesystem::exists(path("calls.log")));
}

TEST_F(TransportCacheTest, ParametersThatAreNoJsonStandAsNull) {
    auto inner = std::make_shared<HttpTransport>(fake_node().url(unique("ok")), std::nullopt);
    CachingTransport transport(inner, store(CacheAction::Cache));
    RpcRequest request = RpcRequest::make(3, "eth_blockNumber", std::nullopt);
    request.params = "{not json";
    ASSERT_TRUE(transport.call(request).ok());
    EXPECT_TRUE(std::filesystem::exists(cache_file()));
    EXPECT_EQ(CachingTransport(inner, transport.store()).store(), transport.store());
}

}  // namespace
}  // namespace ombrelix::data::node::test
