#pragma once
// The fixture of the pool queries that use both loopback peers: the data service (positions, the block
// lookup) and the JSON-RPC node (slot0, block headers), with a client whose node path is the test's own so
// that its node requests can be counted.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "grpc/fake_data_service.hpp"
#include "node/node_fixture.hpp"
#include "ombrelix/data/dalvorin_client.hpp"
#include "ombrelix/simulator/asset.hpp"

namespace ombrelix::data::test {

inline constexpr const char* kPoolHex = "88e6a0c2ddd26feeb64f039a2c41296fcb3f5640";  // USDC/WETH 0.05 %

inline simulator::Asset usdc_weth_pool() {
    return simulator::Asset{core::EthAddr::parse(std::string("0x") + kPoolHex).value()};
}

class PoolPeersTest : public node::test::NodeTest {
protected:
    void SetUp() override {
        NodeTest::SetUp();
        ASSERT_TRUE(data_service().running()) << "the loopback data service did not start";
        data_service().reset();
    }
    // A client whose node answers as `scenario` (a fresh path under it), with a cache folder of its own.
    DalvorinClient client(const std::string& scenario, bool with_node = true) {
        scenario_ = node::test::unique(scenario);
        CacheSettings settings;
        settings.cache_dir = dir_.string();
        DataSource source;
        source.grpc = EndpointDescriptor{data_service().url(), std::nullopt, false};
        if (with_node) source.eth_rpc = EndpointDescriptor{node::test::fake_node().url(scenario_), std::nullopt, false};
        return DalvorinClient(settings, std::make_shared<const DataSource>(source));
    }
    // The method and parameters of each node request of the last client, in order.
    std::vector<std::string> node_requests() const {
        std::vector<std::string> out;
        for (const auto& r : node::test::fake_node().requests_to("/" + scenario_)) {
            const record::Value* body = r.find("body");
            out.push_back(body->find("method")->text() + " " + json_text(body->find("params")));
        }
        return out;
    }
    // The data service's methods, in order.
    std::vector<std::string> service_methods() const {
        std::vector<std::string> out;
        for (const auto& request : data_service().requests()) out.push_back(request.find("method")->text());
        return out;
    }

    std::string scenario_;
};

}  // namespace ombrelix::data::test
