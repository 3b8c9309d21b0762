#pragma once
// Historical pools built by the native factory over the data library, against both loopback peers: slot0
// from the loopback node, positions from the loopback data service, and no calls recorded over the run's
// blocks (laid down in the client's call cache, so the replay generator loads without the service).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/pool_peers_fixture.hpp"
#include "ombrelix/data/cache/cache_result.hpp"
#include "ombrelix/data/queries/pool_range_arguments.hpp"
#include "ombrelix/generators/dalvorin_pool_history.hpp"
#include "ombrelix/protocols/uniswap_v3/pool_factory.hpp"
#include "ombrelix/protocols/uniswap_v3/uniswap_v3_native.hpp"

namespace ombrelix::generators::test {

inline constexpr std::uint64_t kFirstBlock = 15'000'001;
inline constexpr std::uint64_t kRunBlocks = 10;

// No token is looked up for a historical pool.
class NoTokens final : public simulator::TokenLookup {
public:
    Result<void, Error> runtime() override { return {}; }
    Result<std::optional<simulator::TokenLookupInfo>, Error> find(const core::TokenSymbol&) override {
        return err(Error("no token lookup expected"));
    }
};

class HistoricalPoolTest : public data::test::PoolPeersTest {
protected:
    void SetUp() override {
        PoolPeersTest::SetUp();
        runtime_ = util::AsyncRuntime::build(2).value();
    }
    // The client of the node scenario (none: no node endpoint), its call log in "calls.log" of the test's
    // folder, with no calls recorded over the run that starts at `first`.
    std::shared_ptr<data::DalvorinClient> client_with_history(const std::string& scenario,
                                                              std::uint64_t first = kFirstBlock,
                                                              bool with_node = true) {
        const data::DalvorinClient base = client(scenario, with_node);
        data::CacheSettings settings = base.cache_settings;
        settings.log_file = path("calls.log");
        auto made = std::make_shared<data::DalvorinClient>(settings, base.data_source);
        const std::string arguments =
            data::queries::pool_range_arguments(data::test::usdc_weth_pool(), core::BlockNumber{first},
                                                core::BlockNumber{first + kRunBlocks - 1}, std::nullopt, std::nullopt);
        EXPECT_TRUE(
            data::cache_result<data::PoolCallsList>(base.cache_settings, "uniswap_v3_pool_calls", arguments, [] {
                return Result<data::PoolCallsList, Error>(data::PoolCallsList{});
            }).ok());
        return made;
    }
    // The back-test's pool "pool_a" over the USDC/WETH pool, for a run of ten blocks from `first`.
    Result<protocols::BuiltPools, Error> build(protocols::PoolHistory& history, std::uint64_t first = kFirstBlock) {
        NoTokens tokens;
        simulator::SpotOracleBuilder spot(core::TokenSymbol::create("USDC").value());
        protocols::PoolFactorySources sources{spot, tokens, &history};
        const protocols::InitialState state{protocols::UniswapV3HistoricalState{data::test::usdc_weth_pool().address}};
        return protocols::create_pool(core::IdentifierOrAddr::create("pool_a").value(),
                                      simulator::SimulationTime::make(first, first + kRunBlocks - 1), sources, state);
    }
    Result<protocols::BuiltPools, Error> build(std::shared_ptr<data::DalvorinClient> client,
                                               std::uint64_t first = kFirstBlock) {
        DalvorinPoolHistory history(std::move(client), runtime_);
        return build(history, first);
    }

    std::shared_ptr<util::AsyncRuntime> runtime_;
};

}  // namespace ombrelix::generators::test
