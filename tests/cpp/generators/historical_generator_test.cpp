// The replay generator over recorded calls laid down in the call cache: the ranges it loads and when, what
// each block gets, and its failures.
#include <gtest/gtest.h>

#include <filesystem>

#include "ombrelix/simulator/tx_request_form.hpp"
#include "ombrelix/uniswap_v3/actions/raw_uniswap_v3_action.hpp"
#include "replay_fixture.hpp"

namespace ombrelix::generators::test {
namespace {

using simulator::NextBlock;

std::string calls_text(std::uint64_t first, std::uint64_t last) {
    return "uniswap_v3_pool_calls(contract = Asset { address: " + std::string(kPoolHex) + " }, begin = BlockNumber(" +
           std::to_string(first) + "), end = Some(BlockNumber(" + std::to_string(last) +
           ")), limit = None, offset = None)";
}

// The amounts of the handed-out swaps, in order.
std::vector<std::string> amounts(const std::vector<simulator::TxRequest>& requests) {
    std::vector<std::string> out;
    for (const auto& request : requests) {
        const auto* action = request.payload->get_if<uniswap_v3::RawUniswapV3Action>();
        out.push_back(action ? std::get<uniswap_v3::RawSwap>(*action).amount_specified.value.to_string() : "?");
    }
    return out;
}

class HistoricalGeneratorTest : public ReplayTest {
protected:
    // The requests for `block` and the block named next.
    std::pair<std::vector<std::string>, NextBlock> at(DalvorinHistoricalGenerator& generator,
                                                      std::optional<std::uint64_t> stop, std::uint64_t block) {
        auto result = generator.next_at(stop, block, *runtime_);
        EXPECT_TRUE(result.ok()) << "at block " << block << ": " << (result.ok() ? "" : result.error().text());
        if (!result.ok()) return {{}, NextBlock::never()};
        auto next = std::move(result).value();
        return {amounts(next.now), next.next_block};
    }
    // A hand-made pool information of other token decimals, as the cache file of the pool-info query.
    void lay_down_decimals(std::uint8_t decimals0, std::uint8_t decimals1) const {
        data::UniswapV3PoolInfo info;
        info.token0_decimals = decimals0;
        info.token1_decimals = decimals1;
        ASSERT_TRUE(
            data::cache_result<data::OptionalPoolInfo>(settings(data::CacheAction::Cache), "uniswap_v3_pool_info",
                                                       "contract = Asset { address: " + std::string(kPoolHex) + " }",
                                                       [&] { return Result<data::OptionalPoolInfo, Error>(info); })
                .ok());
    }
};

TEST_F(HistoricalGeneratorTest, ABoundedRunLoadsItsOneRangeAtConstruction) {
    lay_down_pool_info();
    lay_down_calls(100, 149, {swap_row(100, 4, -1), swap_row(100, 2, -2), swap_row(120, 0, -3)});
    auto generator = create(100, 149).value();
    EXPECT_EQ(generator->id().view(), "backtest_pool_a");
    EXPECT_EQ(generator->replay().cache.cached_up_to.value, 150u);
    EXPECT_EQ(generator->replay().values.size(), 3u);

    // Two calls of one block, in delivered order; a block before the next call gets nothing and names it.
    EXPECT_EQ(at(*generator, 149, 100), std::pair(std::vector<std::string>{"-1", "-2"}, NextBlock::at(120)));
    EXPECT_EQ(at(*generator, 149, 110), std::pair(std::vector<std::string>{}, NextBlock::at(120)));
    EXPECT_EQ(at(*generator, 149, 120), std::pair(std::vector<std::string>{"-3"}, NextBlock::at(150)));
    // Past the stop block nothing more is asked for.
    EXPECT_EQ(at(*generator, 149, 150), std::pair(std::vector<std::string>{}, NextBlock::at(150)));
    EXPECT_EQ(logged_calls(), (std::vector<std::string>{calls_text(100, 149), calls_text(100, 149)}));

    // Each request replays its call for the pool, from the pool's address as source, sent by the recipient.
    generator = create(100, 149).value();
    auto requests = generator->next_at(149, 100, *runtime_).value().now;
    EXPECT_EQ(requests[0].protocol.text(), "pool_a");
    EXPECT_EQ(requests[0].source.view(), kPoolHex);
    EXPECT_EQ(requests[0].sender, address(kRecipientHex));
    EXPECT_EQ(generator->walletless_source(), requests[0].source);  // whose wallet the replay never asks for
    EXPECT_EQ(requests[0].order, 0.0);
}

TEST_F(HistoricalGeneratorTest, AnOpenRunLoadsTheNextRangeAheadAndWaitsForItOnlyWhenItGetsThere) {
    lay_down_pool_info();
    lay_down_calls(100, 50099, {swap_row(100, 0, -1)});
    lay_down_calls(50100, 100099, {swap_row(50100, 0, -2), swap_row(60000, 0, -3)});
    // Started at block 50100 at the latest; a range that fails once finished fails the step that finds it.
    lay_down_calls(100100, 150099, {});
    auto generator = create(100, std::nullopt).value();
    EXPECT_EQ(generator->replay().cache.cached_up_to.value, 50100u);
    EXPECT_EQ(at(*generator, std::nullopt, 100), std::pair(std::vector<std::string>{"-1"}, NextBlock::at(50100)));
    // The first step starts [50100, 100100) and waits for it only if it has finished already.
    const auto& cache = generator->replay().cache;
    if (cache.current_task) {
        EXPECT_EQ(cache.current_task->start_block, 50100u);
        EXPECT_EQ(cache.current_task->stop_block, 100100u);
    } else {
        EXPECT_EQ(cache.cached_up_to.value, 100100u);
    }
    // The second range started at the first step; the step at its first block takes it in.
    EXPECT_EQ(at(*generator, std::nullopt, 50100), std::pair(std::vector<std::string>{"-2"}, NextBlock::at(60000)));
    EXPECT_GE(cache.cached_up_to.value, 100100u);
    EXPECT_EQ(logged_calls()[4], calls_text(50100, 100099));
}

TEST_F(HistoricalGeneratorTest, ARunThatJumpsAheadLoadsFromItsBlock) {
    lay_down_pool_info();
    lay_down_calls(100, 50099, {});
    lay_down_calls(70000, 119999, {swap_row(70000, 0, -5)});
    auto generator = create(100, std::nullopt).value();
    EXPECT_EQ(generator->replay().cache.cached_up_to.value, 50100u);
    EXPECT_EQ(at(*generator, std::nullopt, 70000), std::pair(std::vector<std::string>{"-5"}, NextBlock::at(120000)));
}

TEST_F(HistoricalGeneratorTest, ALastStopBlockSaturates) {
    lay_down_pool_info();
    lay_down_calls(100, 50099, {swap_row(100, 0, -1)});
    auto generator = create(100, 18446744073709551615ull).value();
    EXPECT_EQ(generator->replay().cache.cached_up_to.value, 50100u);
}

TEST_F(HistoricalGeneratorTest, CallsOfBlocksNeverAskedForGoOutLateNotNever) {
    lay_down_pool_info();
    // Delivered out of order: the range is sorted by block, each block keeping its calls' order.
    lay_down_calls(100, 149, {swap_row(110, 0, -3), swap_row(100, 0, -1), swap_row(105, 0, -2), swap_row(110, 1, -4)});
    auto generator = create(100, 149).value();
    events();
    EXPECT_EQ(at(*generator, 149, 107), std::pair(std::vector<std::string>{"-1", "-2"}, NextBlock::at(110)));
    EXPECT_EQ(messages(log::Level::Warn),
              std::vector<std::string>{"replaying 2 call(s) recorded before block 107 at block 107"});
    EXPECT_EQ(at(*generator, 149, 110), std::pair(std::vector<std::string>{"-3", "-4"}, NextBlock::at(150)));
}

TEST_F(HistoricalGeneratorTest, FailuresOfTheFetches) {
    // A pool the data library does not know.
    const char* unknown = "0x00000000000000000000000000000000000000aa";
    auto time = simulator::SimulationTime::make(100, 149);
    auto missing =
        DalvorinHistoricalGenerator::create(core::IdentifierOrAddr::create("pool_a").value(), address(unknown), time,
                                            runtime_, client(data::CacheAction::Cache));
    EXPECT_EQ(missing.error().text(), "Pool not found: Asset { address: " + std::string(unknown) + " }");

    // A recorded call that cannot be replayed fails the whole range, and the range is asked again later.
    lay_down_pool_info();
    auto flash = swap_row(101, 0, -1);
    flash.call_name = "Flash";
    lay_down_calls(100, 149, {swap_row(100, 0, -1), flash});
    EXPECT_EQ(create(100, 149).error().text(),
              "JSON error: unknown variant `Flash`, expected one of `Mint`, `mint`, `Burn`, `burn`, `Swap`, `swap`, "
              "`Collect`, `collect`");

    // A range the query cannot give (here: no cache file to read).
    const auto failed = create(200, 249);
    EXPECT_TRUE(failed.error().text().starts_with("Generic error: ")) << failed.error().text();
}

TEST_F(HistoricalGeneratorTest, AnAddressKeyNamesTheReplayToo) {
    lay_down_pool_info();
    lay_down_calls(100, 149, {swap_row(100, 0, -1)});
    auto generator = create(100, 149, kPoolHex).value();
    EXPECT_EQ(generator->id().view(), "backtest_" + std::string(kPoolHex));
    EXPECT_EQ(generator->next_at(149, 100, *runtime_).value().now.at(0).protocol.text(), kPoolHex);
}

TEST_F(HistoricalGeneratorTest, FactorsComeFromTheTokensDecimals) {
    const struct {
        std::optional<std::pair<std::uint8_t, std::uint8_t>> decimals;  // none: the table's USDC (6) / WETH (18)
        std::string factor, factor0, factor1;
    } cases[] = {
        {std::nullopt, "1000000000000", "1000000", "1000000000000000000"},
        {std::pair(18, 6), "1000000000000", "1000000000000000000", "1000000"},
        {std::pair(18, 7), "1000000000000", "1000000000000000000", "10000000"},  // half the sum, rounded down
    };
    for (const auto& c : cases) {
        for (const auto& entry : std::filesystem::directory_iterator(dir_)) std::filesystem::remove_all(entry.path());
        if (c.decimals) {
            lay_down_decimals(c.decimals->first, c.decimals->second);
        } else {
            lay_down_pool_info();
        }
        lay_down_calls(100, 149, {});
        const auto generator = create(100, 149).value();
        const HistoricalLoader& loader = *generator->replay().cache.gen;
        EXPECT_EQ(loader.factor.to_string(), c.factor);
        EXPECT_EQ(loader.factor0.to_string(), c.factor0);
        EXPECT_EQ(loader.factor1.to_string(), c.factor1);
    }
}

TEST_F(HistoricalGeneratorTest, ACopyHasItsOwnLoaderAndNoFetch) {
    lay_down_pool_info();
    lay_down_calls(100, 50099, {swap_row(100, 0, -1), swap_row(200, 0, -2)});
    lay_down_calls(50100, 100099, {});
    auto generator = create(100, std::nullopt).value();
    at(*generator, std::nullopt, 100);  // starts the second range
    const auto copy = generator->clone();
    const auto& replay = dynamic_cast<const DalvorinHistoricalGenerator&>(*copy).replay();
    EXPECT_EQ(replay.cache.current_task, nullptr);
    EXPECT_NE(replay.cache.gen, generator->replay().cache.gen);
    EXPECT_EQ(*replay.cache.gen, *generator->replay().cache.gen);
    EXPECT_EQ(replay.values.size(), 1u);
}

}  // namespace
}  // namespace ombrelix::generators::test
