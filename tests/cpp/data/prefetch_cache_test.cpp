// Historical spot sources against the loopback data service: what a chunk of exchange rates asks (read from
// the service's request log), what it gives, and the prices a source reads from the rates its prefetch cache
// loads ahead of the simulation.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "history_fixture.hpp"
#include "ombrelix/simulator/spot/spot_oracle.hpp"

namespace ombrelix::data::test {
namespace {

using simulator::ExchangeRate;
using simulator::HistoricalFetcher;
using simulator::HistoricalSpotOracle;
using simulator::SimulationClock;
using simulator::SimulationTime;

// The USDC/WETH pool of fee tier 500 (decimals 6 and 18): a square-root price of k * 2^96 is the rate
// k^2 * 1e-12 WETH per USDC.
constexpr const char* kPool = "0x88e6a0c2ddd26feeb64f039a2c41296fcb3f5640";
// The pool as the service's request log names it: bare hex, no 0x.
constexpr const char* kPoolHex = "88e6a0c2ddd26feeb64f039a2c41296fcb3f5640";
// Not in the shipped table, so fetching its rates fails before any request.
constexpr const char* kNotInTable = "0x00000000000000000000000000000000000000aa";

// rate(3) is 9e-12; the scripted answers give a block and the k of its rate.
double rate(int k) { return k * k * 1e-12; }

core::TokenSymbolPair pair(std::string_view text) { return core::TokenSymbolPair::parse(text).value(); }

// The log line for one GetExchangeRates request: method name, then JSON parameters whose start and
// end blocks are both inclusive.
std::string rates_request(std::uint64_t first, std::uint64_t last) {
    return fmt::format(R"(GetExchangeRates {{"pool_address":"{}","start_block":{},"end_block":{}}})", kPoolHex, first,
                       last);
}

class HistoricalSourceTest : public HistoryTest {
protected:
    simulator::DalvorinDataSource data_source() const {
        return simulator::DalvorinDataSource{std::make_shared<DalvorinClient>(client())};
    }
    HistoricalFetcher fetcher(const char* pool = kPool) const { return HistoricalFetcher{data_source(), asset(pool)}; }
    // Gives "block:rate " for each row in order, or the error text, so one string comparison
    // checks both.
    std::string fetched(std::uint64_t begin, std::uint64_t end, const char* pool = kPool) const {
        auto rows = fetcher(pool).fetch_exchange_rates(begin, end, {});
        if (!rows.ok()) return rows.error().text();
        std::string out;
        for (const auto& [block, time, value] : *rows) out += fmt::format("{}:{} ", block, value);
        return out;
    }
    // The pool's source for WETH/USDC (the pool lists USDC first).
    HistoricalSpotOracle source(const SimulationTime& time) const {
        // The pool lists USDC first, so the pair here is USDC/WETH with fee tier 500.
        simulator::HistoricalPoolInfo info{
            pair("USDC/WETH"), {}, {0, 0}, asset(kPool), 500, 1.0, simulator::PoolCalibrationParam::MaxTvl, true};
        return HistoricalSpotOracle::create(std::move(info), data_source(), simulator::StateRuntime::shared().value(),
                                            time);
    }
    // Registers the source under WETH/USDC, the reverse of the pool's order, so prices read back
    // as 1 / rate.
    static simulator::SpotOracle oracle_with(HistoricalSpotOracle source) {
        simulator::SpotOracle oracle{
            core::TokenSymbol::create("USDC").value(), simulator::ExecutionMode::Simulation, {}, {}, {}};
        oracle.processes.emplace(pair("WETH/USDC"), std::move(source));
        return oracle;
    }
    static double weth_price(const simulator::SpotOracle& oracle, const SimulationTime& time, std::uint64_t block) {
        return oracle.get_spot_price(core::TokenSymbol::create("WETH").value(), SimulationClock(time, block), block)
            .value();
    }
};

// fetch_exchange_rates excludes its end: 100 to 200 asks 100..199, yet 0 to 0 still asks block 0;
// with nothing scripted both give no rows.
TEST_F(HistoricalSourceTest, AChunkAsksItsBlocksWithTheEndIncluded) {
    EXPECT_EQ(fetched(100, 200), "");
    EXPECT_EQ(fetched(0, 0), "");
    EXPECT_EQ(requests(), (std::vector<std::string>{rates_request(100, 199), rates_request(0, 0)}));
    // The cache's call texts are listed sorted, block 0 before block 100, with the same inclusive
    // end the request used.
    EXPECT_EQ(
        call_texts(),
        (std::vector<std::string>{
            "uniswap_v3_pool_exchange_rate(contract = Asset { address: 0x88e6a0c2ddd26feeb64f039a2c41296fcb3f5640 }, "
            "begin = BlockNumber(0), end = Some(BlockNumber(0)), limit = None, offset = None)",
            "uniswap_v3_pool_exchange_rate(contract = Asset { address: 0x88e6a0c2ddd26feeb64f039a2c41296fcb3f5640 }, "
            "begin = BlockNumber(100), end = Some(BlockNumber(199)), limit = None, offset = None)"}));
}

TEST_F(HistoricalSourceTest, RatesComeAscendingOncePerBlockAndAgainFromTheCache) {
    script_blocks(0, 20);
    data_service().script("GetExchangeRates", rates_answer({{7, 1}, {5, 2}, {7, 3}, {5, 4}}));
    // Rows come ascending by block with the first answer for each block kept: block 5 gets k=2 and
    // block 7 gets k=1.
    const std::string expected = fmt::format("5:{} 7:{} ", rate(2), rate(1));
    EXPECT_EQ(fetched(0, 10), expected);
    const auto asked = requests().size();
    EXPECT_EQ(fetched(0, 10), expected);
    // The repeat fetch is served from the cache, so no request is added.
    EXPECT_EQ(requests().size(), asked);
}

TEST_F(HistoricalSourceTest, FetchFailures) {
    EXPECT_EQ(fetched(0, 10, kNotInTable),
              "Dalvorin error: no pool for Asset { address: 0x00000000000000000000000000000000000000aa }");
    // Status code 14 surfaces as a "Generic error: " text that carries the service's message.
    data_service().script("GetExchangeRates", R"({"status": {"code": 14, "message": "down"}})");
    const std::string failed = fetched(0, 10);
    EXPECT_EQ(failed.rfind("Generic error: ", 0), 0u) << failed;
    EXPECT_NE(failed.find("down"), std::string::npos) << failed;
}

TEST_F(HistoricalSourceTest, ASourceLoadsItsRunOnceAndPricesThePairTheOtherWayRound) {
    script_blocks(990, 100);
    data_service().script("GetExchangeRates", rates_answer({{999, 2}, {1'000, 3}, {1'020, 5}}));
    const SimulationTime time = SimulationTime::make(1'000, 1'050);
    simulator::SpotOracle oracle = oracle_with(source(time));
    for (std::uint64_t block = 1'000; block <= 1'050; ++block) {
        ASSERT_TRUE(oracle.ensure_loaded_for_block(SimulationClock(time, block), block).ok());
    }
    const std::vector<std::string> asked = requests();
    // The single request starts at 999, one block before the run, and ends at 1,050 inclusive.
    EXPECT_EQ(asked.front(), rates_request(999, 1'050));
    EXPECT_EQ(std::count_if(asked.begin(), asked.end(),
                            [](const std::string& r) { return r.starts_with("GetExchangeRates"); }),
              1);
    // A block without its own rate takes the latest earlier one: 1,019 still uses block 1,000's
    // k=3, and 1,050 uses block 1,020's k=5; each price is inverted for WETH/USDC.
    EXPECT_DOUBLE_EQ(weth_price(oracle, time, 1'000), 1 / rate(3));
    EXPECT_DOUBLE_EQ(weth_price(oracle, time, 1'019), 1 / rate(3));
    EXPECT_DOUBLE_EQ(weth_price(oracle, time, 1'050), 1 / rate(5));
}

TEST_F(HistoricalSourceTest, AFailedChunkStopsTheUpdateAndIsAskedAgain) {
    data_service().script("GetExchangeRates", R"({"status": {"code": 14, "message": "down"}})");
    const SimulationTime time = SimulationTime::make(0, 10);
    simulator::SpotOracle oracle = oracle_with(source(time));
    const auto failed = oracle.ensure_loaded_for_block(SimulationClock(time, 0), 0);
    ASSERT_FALSE(failed.ok());
    EXPECT_NE(failed.error().text().find("down"), std::string::npos) << failed.error().text();

    data_service().script("GetExchangeRates", rates_answer({}));
    ASSERT_TRUE(oracle.ensure_loaded_for_block(SimulationClock(time, 0), 0).ok());
    // The failed chunk was asked again with the same range, so a failure doesn't mark blocks as
    // loaded.
    EXPECT_EQ(requests(), (std::vector<std::string>{rates_request(0, 10), rates_request(0, 10)}));
    // An empty answer loads without error but leaves no rate, so the price lookup fails.
    EXPECT_EQ(
        oracle.get_spot_price(core::TokenSymbol::create("WETH").value(), SimulationClock(time, 0), 0).error().text(),
        "Spot error: No data source found for pair WETH/USDC");
}

// The replay generator's settings over the same loader: chunks of 50,000 that never start before the block
// worked on.
TEST_F(HistoricalSourceTest, AChunkAheadLoadsWhileTheRunGoesOn) {
    // cached_up_to starts at 5,000 and ignore_past keeps chunks from starting earlier; each chunk
    // spans 50,000 blocks.
    simulator::Cache<HistoricalFetcher> cache{
        .ignore_past = true,
        .chunk_size = 50'000,
        .max_cache = 1'000'000,
        .cached_up_to = core::BlockNumber{5'000},
        .gen = std::make_shared<HistoricalFetcher>(fetcher()),
    };
    auto runtime = simulator::StateRuntime::shared().value().runtime;
    const auto ignore = [](HistoricalFetcher::Rows) {};
    cache.start(std::nullopt, *runtime);
    ASSERT_TRUE(cache.ensure_cached(std::nullopt, 5'000, *runtime, ignore).ok());

    data_service().script("GetExchangeRates", R"({"delay": 1})");
    // With the reply delayed, the chunk ahead has started but has not finished.
    ASSERT_TRUE(cache.ensure_cached(std::nullopt, 5'001, *runtime, ignore).ok());
    ASSERT_TRUE(cache.current_task);
    EXPECT_FALSE(cache.current_task->handle.is_finished());
    // After block 60,000 only two chunks were asked, 5,000..54,999 and 55,000..104,999, no task is
    // left pending and cached_up_to is 5,000 + 2 × 50,000 = 105,000.
    ASSERT_TRUE(cache.ensure_cached(std::nullopt, 60'000, *runtime, ignore).ok());
    EXPECT_FALSE(cache.current_task);
    EXPECT_EQ(cache.cached_up_to.value, 105'000u);
    EXPECT_EQ(requests(), (std::vector<std::string>{rates_request(5'000, 54'999), rates_request(55'000, 104'999)}));
}

}  // namespace
}  // namespace ombrelix::data::test
