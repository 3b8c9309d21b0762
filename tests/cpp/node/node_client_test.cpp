/*
 * Builds NodeClients with node_client_from_endpoint and checks them against the loopback fake
 * node. The calls covered are an eth_call of slot0 that goes through the transport cache on disk,
 * JSON-RPC ids, block lookup by number, and answers that do not decode as slot0. It also checks
 * the errors raised while building a client from the environment. The cache directory, log and
 * correlation id come from environment variables set through the fixture's env_.
 */
#include <string>

#include <gtest/gtest.h>

#include "node/node_fixture.hpp"
#include "ombrelix/data/node/canonical_json.hpp"
#include "ombrelix/data/node/node_client.hpp"
#include "ombrelix/data/node/node_url.hpp"
#include "ombrelix/data/node/transport_cache_service.hpp"

namespace ombrelix::data::node::test {
namespace {

// The USDC/WETH 0.05 % pool.
const core::EthAddr kPool = core::EthAddr::parse("0x88e6a0c2ddd26feeb64f039a2c41296fcb3f5640").value();

class NodeClientTest : public NodeTest {
protected:
    // Each call builds a fresh client with its own id counter.
    SharedNodeClient client(const std::string& scenario) {
        return node_client_from_endpoint({fake_node().url(scenario), std::string(kTestKey), false}).value();
    }
};

// Block 17,000,000 is sent as its hexadecimal form "0x1036640". The cache key is the method plus a
// hash of the parameters, and the file path under the cache directory follows that key. Two fresh
// clients make the same call: the first fetches and writes the file, and the second reads it. So
// the node sees one request, and the log has a Write line, prefixed with the correlation id, then
// a Read line.
TEST_F(NodeClientTest, ReadsSlot0ThroughTheTransportCache) {
    env_.set("DALVORIN_CACHE_DIR", dir_.string());
    env_.set("DALVORIN_LOG", path("calls.log"));
    env_.set("DALVORIN_CORRELATION_ID", "run-9");
    const std::string scenario = unique("ok");
    const CallRequest call = encode_slot0_call({kPool, {}});
    EXPECT_EQ(cache_key("eth_call", parse_json(eth_call_params(call, 17'000'000)).value()),
              "rpc/eth_call/3356dfa0f092ba75");
    for (int run = 0; run < 2; ++run) {
        auto node = client(scenario);
        expect_no_key(node->debug_text());
        const auto bytes = node->rpc().eth_call(call, 17'000'000).value();
        const Slot0Return slot0 = decode_slot0_return(bytes).value();
        EXPECT_EQ(slot0.sqrtPriceX96.to_string(), "1987031604123529768473284327407512");
        EXPECT_EQ(slot0.tick, -100);
        EXPECT_EQ(slot0.observationIndex, 7);
        EXPECT_EQ(slot0.observationCardinality, 100);
        EXPECT_EQ(slot0.observationCardinalityNext, 120);
        EXPECT_EQ(slot0.feeProtocol, 68);
        EXPECT_TRUE(slot0.unlocked);
    }
    // The second client was answered from the file the first one recorded.
    const auto requests = fake_node().requests_to("/" + scenario);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(
        compact_json(*requests[0].find("body")),
        R"({"jsonrpc":"2.0","id":0,"method":"eth_call","params":[{"to":"0x88e6a0c2ddd26feeb64f039a2c41296fcb3f5640",)"
        R"("data":"0x3850c7bd"},"0x1036640"]})");
    const std::string file = read_file(path("rpc/eth_call/3356dfa0f092ba75.json"));
    EXPECT_TRUE(file.starts_with(R"(eth_call([{"to":"0x88e6a0c2ddd26feeb64f039a2c41296fcb3f5640","data":"0x3850c7bd"},)"
                                 R"("0x1036640"])
__DATA(JSON)__
{"id":0,"payload":"0x)"))
        << file;
    const auto lines = log_lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].starts_with("[run-9] ")) << lines[0];
    EXPECT_NE(lines[0].find(" [Write " + path("rpc/eth_call/3356dfa0f092ba75.json") + "]"), std::string::npos);
    EXPECT_NE(lines[1].find(" [Read "), std::string::npos);
}

// The first client sends ids 0 and 1; a new client on the same scenario starts again at 0.
TEST_F(NodeClientTest, IdsCountFromZeroPerClient) {
    const std::string scenario = unique("ok");
    auto node = client(scenario);
    EXPECT_TRUE(node->rpc().request("eth_blockNumber", std::nullopt).ok());
    EXPECT_TRUE(node->rpc().request("eth_blockNumber", std::nullopt).ok());
    EXPECT_TRUE(client(scenario)->rpc().request("eth_blockNumber", std::nullopt).ok());
    const auto requests = fake_node().requests_to("/" + scenario);
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].find("body")->find("id")->as_u64(), 0u);
    EXPECT_EQ(requests[1].find("body")->find("id")->as_u64(), 1u);
    EXPECT_EQ(requests[2].find("body")->find("id")->as_u64(), 0u);
}

// A block the node does not have comes back as an empty optional, not as an error.
TEST_F(NodeClientTest, BlocksByNumber) {
    auto node = client(unique("ok"));
    const auto block = node->rpc().eth_get_block_by_number(17'000'000).value();
    ASSERT_TRUE(block.has_value());
    EXPECT_EQ(parse_json(*block).value().find("number")->text(), "0x1036640");
    EXPECT_EQ(node->rpc().eth_get_block_by_number(17'000'001).value(), std::nullopt);
}

// Each failure yields one text. Too short and too long results fail ABI decoding, a non-hex result
// fails before decoding, and node errors pass through with their code and data.
TEST_F(NodeClientTest, AnswersThatAreNoSlot0Fail) {
    const CallRequest call = encode_slot0_call({kPool, {}});
    const auto decoded = [&](const std::string& scenario) -> std::string {
        auto bytes = client(unique(scenario))->rpc().eth_call(call, 1);
        if (!bytes) return bytes.error().message();
        auto slot0 = decode_slot0_return(*bytes);
        return slot0 ? "(decoded)" : slot0.error().message();
    };
    EXPECT_EQ(decoded("short"), "ABI decoding failed: buffer overrun while deserializing");
    EXPECT_EQ(decoded("long"), "ABI decoding failed: reserialization did not match original");
    EXPECT_EQ(decoded("nothex"), "invalid hex in result");
    EXPECT_EQ(decoded("reverted"), R"(error code 3: execution reverted, data: "0x08c379a0")");
    EXPECT_EQ(decoded("blocknotfound"), "error code -32001: block not found");
}

// The first check runs with DALVORIN_CONFIG unset. The second uses a file with only a gRPC
// section, so the eth RPC part is missing. A URL with no scheme is refused as relative, and an
// empty DALVORIN_CACHE_DIR leaves the store with no cache directory.
TEST_F(NodeClientTest, BuildFailuresFromTheDataSource) {
    EXPECT_EQ(eth_rpc_config_from_env().error().message(),
              "DALVORIN_CONFIG environment variable not set or invalid: DALVORIN_CONFIG environment variable not set");
    // The data source is read once per process: this is the only test that loads it.
    write_file(path("source.toml"), "[grpc]\nurl = \"http://127.0.0.1:1\"\n");
    env_.set("DALVORIN_CONFIG", path("source.toml"));
    EXPECT_EQ(eth_rpc_config_from_env().error().message(),
              "eth RPC configuration missing: eth RPC configuration missing");
    env_.unset("DALVORIN_CONFIG");
    EXPECT_EQ(node_client_from_endpoint({"127.0.0.1:8545/x", std::string(kTestKey), false}).error().message(),
              "relative URL without a base");
    // DALVORIN_CACHE_DIR set to nothing is no cache.
    env_.set("DALVORIN_CACHE_DIR", "");
    EXPECT_EQ(client(unique("ok"))->store()->cache_dir(), std::nullopt);
}

}  // namespace
}  // namespace ombrelix::data::node::test
