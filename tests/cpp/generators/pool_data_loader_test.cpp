// A real pool's state as a back-test loads it (slot0, then positions, at the block before the run): what a
// failed slot0 leaves behind, the positions call as the call log and the call cache show it, the rows taken
// as they come, and the block passed on.
#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "historical_pool_fixture.hpp"

namespace ombrelix::generators::test {
namespace {

using data::test::data_service;
using data::test::json_text;

// Call texts and node requests carry the address with the `0x` prefix; the data-service request
// checked below carries the bare hex.
const std::string kPool = "0x" + std::string(data::test::kPoolHex);
const std::string kPriceOne = "79228162514264337593543950336";  // 2^96
// Left open after `at = ` so that each test appends the block it expects and a closing
// parenthesis.
const std::string kPositionsCall =
    "uniswap_v3_pool_liquidity_positions_by_number(contract = Asset { address: " + kPool + " }, at = ";

// The pool of the first built protocol; `at` throws if the build produced none.
const protocols::UniswapV3& pool_of(const protocols::BuiltPools& built) { return built.protocols.at(0)->pool(); }

class PoolDataLoaderTest : public HistoricalPoolTest {
protected:
    // The call-log lines of the positions call.
    std::vector<std::string> positions_log_lines() {
        std::vector<std::string> out;
        for (const std::string& line : log_lines())
            if (line.find("uniswap_v3_pool_liquidity_positions") != std::string::npos) out.push_back(line);
        return out;
    }
    bool positions_cached() const {
        for (const std::string& call : call_texts())
            if (call.starts_with("uniswap_v3_pool_liquidity_positions")) return true;
        return false;
    }
    // Clears every cache file and the call log, so that a loop iteration neither reads what the
    // previous one cached nor counts its log lines.
    void empty_the_folder() const {
        for (const auto& entry : std::filesystem::directory_iterator(dir_)) std::filesystem::remove_all(entry.path());
    }
};

TEST_F(PoolDataLoaderTest, AFailedSlot0LeavesNoTraceOfThePositions) {
    // The positions answer is scripted to succeed, so if positions were asked after a failed
    // slot0, `service_methods` would show it.
    data_service().script("GetPoolPositions", R"({"messages": [{"fields": {}}]})");
    // Block 15000000 is `kFirstBlock - 1`, the block before the run.
    const std::string not_found = "Contract Asset { address: " + kPool + " } not found at block 15000000";
    const struct {
        std::string scenario;
        bool with_node;
        std::string text;
    } cases[] = {
        {"reverted", true, not_found},
        {"empty", true, not_found},
        {"blocknotfound", true, "Block not found: 15000000"},
        {"long", true, "Generic error: ABI decoding failed"},
        {"header/null", true, "Generic error: Block not found"},  // slot0 answered, its block did not
        {"ok", false, "Generic error: eth RPC configuration missing"},
    };
    // Positions are fetched only after slot0 and its block header both succeed, so each failure
    // leaves no service request, no positions cache file and no positions log line.
    for (const auto& c : cases) {
        const auto built = build(client_with_history(c.scenario, kFirstBlock, c.with_node));
        ASSERT_FALSE(built.ok()) << c.scenario;
        EXPECT_EQ(built.error().message().substr(0, c.text.size()), c.text) << c.scenario;
        EXPECT_TRUE(service_methods().empty()) << c.scenario;
        EXPECT_FALSE(positions_cached()) << c.scenario;
        EXPECT_TRUE(positions_log_lines().empty()) << c.scenario;
    }
}

// The duplicate rows are added, not merged: each `"64"` counts 100, so two give 200, while the
// zero-liquidity row still creates ticks at -120 and 120 with gross 0.
TEST_F(PoolDataLoaderTest, ThePositionsCallIsLoggedCachedAndReadBackWithItsRowsAsTheyCame) {
    // One position twice, and one without liquidity.
    data_service().script("GetPoolPositions", R"({"messages": [{"fields": {"positions": [
        {"tick_lower": -60, "tick_upper": 60, "liquidity": "64"}, {"tick_lower": -60, "tick_upper": 60, "liquidity": "64"},
        {"tick_lower": -120, "tick_upper": 120, "liquidity": "00"}]}}]})");
    const auto expect_start = [](const protocols::UniswapV3& pool) {
        const auto& state = pool.initial_state;
        // Active liquidity is 200 because slot0's price of 2^96 puts the current tick at 0, inside
        // -60..60, but not on the zero-liquidity range's side.
        EXPECT_EQ(state.liquidity, num::U128(200u));
        std::vector<std::pair<std::int32_t, std::uint64_t>> gross;
        for (const auto& [tick, value] : state.ticks) gross.emplace_back(tick, value.liquidity_gross.low_u64());
        // Sorted because the tick map's iteration order is not part of what is checked.
        std::sort(gross.begin(), gross.end());
        EXPECT_EQ(gross,
                  (std::vector<std::pair<std::int32_t, std::uint64_t>>{{-120, 0}, {-60, 200}, {60, 200}, {120, 0}}));
    };
    expect_start(pool_of(build(client_with_history("slot0/" + kPriceOne + "/0")).value()));
    EXPECT_EQ(service_methods(), std::vector<std::string>{"/protocols.v1.UniswapV3Service/GetPoolPositions"});
    const auto first = positions_log_lines();
    ASSERT_EQ(first.size(), 1u);
    // The first load asks the service at block 15000000 and logs the call as a success.
    EXPECT_NE(first[0].find("CALL " + kPositionsCall + "15000000) -> Success"), std::string::npos) << first[0];
    EXPECT_TRUE(positions_cached());

    // A second load reads the cache file: the service is not asked again.
    data_service().reset();
    expect_start(pool_of(build(client_with_history("slot0/" + kPriceOne + "/0")).value()));
    EXPECT_TRUE(service_methods().empty());
    const auto second = positions_log_lines();
    // Both loads log to the same `calls.log`, so the second load adds a second line, marked as a
    // read.
    ASSERT_EQ(second.size(), 2u);
    EXPECT_NE(second[1].find("[Read "), std::string::npos) << second[1];
}

TEST_F(PoolDataLoaderTest, BothReadsTakeTheBlockBeforeTheRunAndBlockZeroStaysZero) {
    // From block 1 the block before is 0; from block 0 it stays 0 instead of wrapping below zero,
    // so both runs must make identical requests.
    for (const std::uint64_t first : {1u, 0u}) {
        // Each iteration starts with an empty folder and a reset service, and the positions answer
        // is scripted again after the reset.
        empty_the_folder();
        data_service().reset();
        data_service().script("GetPoolPositions", R"({"messages": [{"fields": {}}]})");
        ASSERT_TRUE(build(client_with_history("header/0x0", first), first).ok()) << first;
        // The node sees the slot0 `eth_call` and then the header request, both at block `"0x0"`.
        EXPECT_EQ(node_requests(),
                  (std::vector<std::string>{R"(eth_call [{"to":")" + kPool + R"(","data":"0x3850c7bd"},"0x0"])",
                                            R"(eth_getBlockByNumber ["0x0",false])"}))
            << first;
        // The data service gets the bare hex address and block 0 as a number.
        EXPECT_EQ(json_text(data_service().requests().at(0).find("fields")),
                  R"({"pool_address":")" + std::string(data::test::kPoolHex) + R"(","block_number":0})")
            << first;
        EXPECT_EQ(call_texts().size(), 3u) << first;  // pool information, positions, the run's calls
        EXPECT_TRUE(positions_cached());
        ASSERT_EQ(positions_log_lines().size(), 1u) << first;
        // The positions call text ends with block 0.
        EXPECT_NE(positions_log_lines()[0].find(kPositionsCall + "0)"), std::string::npos) << first;
    }
}

}  // namespace
}  // namespace ombrelix::generators::test
