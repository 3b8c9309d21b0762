// A pair's pool: the data provider's description of it, and the historical pool of a spot source. The
// shipped pool table has no value locked: the token-pair rows come from cache files the tests write.
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cache/cache_fixture.hpp"
#include "ombrelix/data/address_parse_error.hpp"
#include "ombrelix/data/cache/cache_result.hpp"
#include "ombrelix/data/engine_queries/get_pool_info.hpp"
#include "ombrelix/data/historical_pool_lookup.hpp"
#include "ombrelix/record/record.hpp"

namespace ombrelix::data::test {
namespace {

// kUsdc and kWeth are always token0 and token1 of every planted row, whatever pool address the row
// carries.
constexpr const char* kUsdc = "0xa0b86991c6218b36c1d19d4a2e9eb0ce3606eb48";
constexpr const char* kWeth = "0xc02aaa39b223fe8d0a0e5c4f27ead9083c756cc2";
// The table's USDC/WETH pools by fee tier.
constexpr const char* kFee100 = "0xe0554a476a092703abdb3ef35c80e0d76d32939f";
constexpr const char* kFee500 = "0x88e6a0c2ddd26feeb64f039a2c41296fcb3f5640";
constexpr const char* kFee3000 = "0x8ad599c3a0ff1de082011efddc58f1908eb6e6d8";
constexpr const char* kFee10000 = "0x7bea39867e4169dbe237d55c8242a8f2fcdcc387";
// A well-formed address that has no row in the shipped pool table, for the cases where the lookup
// must fail after choosing it.
constexpr const char* kNotInTable = "0x00000000000000000000000000000000000000aa";
// NaN and infinity go into total_value_locked_usd to exercise the unknown and infinite
// value-locked rules.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Unwraps with value(), so each caller assumes the record converts to JSON.
std::string json(const record::Value& value) { return record::to_json(value).value(); }

core::EthAddr address(std::string_view text) { return parse_hex_address(text).value(); }

// Builds one planted row. Only the pool address and value locked vary by default, and the symbols
// can be changed or dropped to test symbol matching.
UniswapV3TokenPairPoolsRowData row(const char* pool, double tvl, std::optional<std::string> symbol0 = "USDC",
                                   std::optional<std::string> symbol1 = "WETH") {
    UniswapV3TokenPairPoolsRowData out;
    out.pool_address = address(pool);
    out.token0_address = address(kUsdc);
    out.token1_address = address(kWeth);
    out.token0_symbol = std::move(symbol0);
    out.token1_symbol = std::move(symbol1);
    out.fee_tier = 1;  // never read: the table's fee tier counts
    out.total_value_locked_usd = tvl;
    return out;
}

class PairPoolTest : public CacheTest {
protected:
    // Each call makes a fresh client over the fixture's cache folder. The gRPC endpoint is a
    // loopback port-1 address, and these tests get their rows from cache files that plant writes.
    DalvorinClient client(CacheAction action = CacheAction::Cache) const {
        CacheSettings settings;
        settings.cache_dir = dir_.string();
        settings.action = action;
        DataSource source;
        source.grpc = EndpointDescriptor{"http://127.0.0.1:1", std::nullopt, false};
        return DalvorinClient(settings, std::make_shared<const DataSource>(source));
    }
    // The token-pair pools call for (token0, token1) answers `rows` from now on.
    void plant(const std::string& token0, const std::string& token1, TokenPairPoolsList rows) const {
        // Writes through a Write-action client under the key "token0 = X, token1 = Some(Y)". A
        // later Cache-action lookup for that pair reads these rows only if it builds the same key
        // text. The lambda returns the rows as the query's result.
        const auto written =
            cache_result<TokenPairPoolsList>(client(CacheAction::Write).cache_settings, "uniswap_v3_token_pair_pools",
                                             "token0 = " + token0 + ", token1 = Some(" + token1 + ")",
                                             [&]() -> Result<TokenPairPoolsList, Error> { return rows; });
        ASSERT_TRUE(written.ok());
    }
    // Empties the cache folder, so each loop case sees only the rows it plants and not a file from
    // an earlier case.
    void reset_cache() {
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directory(dir_);
    }
    // Returns either the info as JSON or the error text, so one string comparison covers both
    // outcomes.
    std::string pool_info(std::string_view token0, std::string_view token1, std::string_view address0 = kUsdc,
                          std::string_view address1 = kWeth) const {
        auto info = engine_queries::get_pool_info(client(), token0, token1, address0, address1);
        return info.ok() ? json(*info) : info.error().text();
    }
    std::string pool_of(std::string_view pair) const {
        auto pool = fetch_pool(client(), core::TokenSymbolPair::parse(pair).value());
        return pool.ok() ? pool->debug_text() : pool.error().text();
    }
    Result<simulator::HistoricalPoolInfo, simulator::SimulatorError> pool_for(std::string_view pair) const {
        return fetch_pool(client(), core::TokenSymbolPair::parse(pair).value());
    }
};

// Plants kFee500 at value locked 1.0 and the case's pool at 2.0, so the max-TVL rule picks the
// case's pool. For kFee500 both rows name it and the second wins. The fee tier comes from the pool
// table, not from the row's fee_tier of 1.
TEST_F(PairPoolTest, PoolInfoDescribesTheChosenPool) {
    struct Case {
        const char* pool;
        std::string fee_tier;
    };
    for (const Case& c :
         {Case{kFee100, "0.0001"}, Case{kFee500, "0.0005"}, Case{kFee3000, "0.003"}, Case{kFee10000, "0.01"}}) {
        SCOPED_TRACE(c.pool);
        reset_cache();
        plant(kUsdc, kWeth, {row(kFee500, 1.0), row(c.pool, 2.0)});
        EXPECT_EQ(pool_info("USDC", "WETH"), std::string(R"({"spot":["USDC","WETH"],"pool_address":")") + c.pool +
                                                 R"(","fee_tier":)" + c.fee_tier +
                                                 R"(,"TVL":2.0,"protocol_name":"amm_uniswap_v3",)"
                                                 R"("calibration_param":"max_tvl"})");
    }
}

TEST_F(PairPoolTest, PoolInfoChoices) {
    struct Case {
        std::string name;
        TokenPairPoolsList rows;
        std::string chosen;  // the pool address and TVL, or the error
    };
    // Ties go to the later row. An infinite maximum is chosen but reported as null. When every
    // value is NaN the fee-tier rule picks 0x88e6 (kFee500). Symbols must match exactly, an empty
    // list and a list with no matching row give different errors, and a chosen pool absent from
    // the table fails.
    const std::vector<Case> cases{
        {"equal largest values: the later", {row(kFee500, 9), row(kFee3000, 9), row(kFee100, 5)}, "0x8ad5 9.0"},
        {"infinite value locked is null", {row(kFee500, 9), row(kFee3000, kInf)}, "0x8ad5 null"},
        {"only unknown values: the fee-tier rule", {row(kFee3000, kNaN), row(kFee500, kNaN)}, "0x88e6 null"},
        {"symbols must match as given",
         {row(kFee500, 1, "usdc", "WETH")},
         "Generic error: No valid pools found for the given token pair"},
        {"no symbol, no match",
         {row(kFee500, 1, std::nullopt)},
         "Generic error: No valid pools found for the given token pair"},
        {"no pools", {}, "Generic error: No pools found for the given token pair"},
        {"a pool the table lacks",
         {row(kNotInTable, 1)},
         "Generic error: Failed to get pool info for address: 0x00000000000000000000000000000000000000aa"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_cache();
        plant(kUsdc, kWeth, c.rows);
        auto info = engine_queries::get_pool_info(client(), "USDC", "WETH", kUsdc, kWeth);
        if (!info.ok()) {
            EXPECT_EQ(info.error().text(), c.chosen);
            continue;
        }
        // The comparison key is the address's first six characters plus the TVL, e.g. "0x8ad5 9.0"
        // for the tie case.
        const std::string tvl = info->find("TVL")->is_null() ? "null" : json(*info->find("TVL"));
        EXPECT_EQ(info->find("pool_address")->text().substr(0, 6) + " " + tvl, c.chosen);
    }
}

// The rows are planted under the key (WETH, USDC) because the caller names WETH first. The spot
// field echoes the caller's order even though the row has USDC as token0.
TEST_F(PairPoolTest, PoolInfoInTheCallersOrder) {
    // The caller names WETH first; the pool lists USDC first.
    plant(kWeth, kUsdc, {row(kFee500, 1)});
    const auto info = engine_queries::get_pool_info(client(), "WETH", "USDC", kWeth, kUsdc).value();
    EXPECT_EQ(json(*info.find("spot")), R"(["WETH","USDC"])");
    EXPECT_EQ(info.find("pool_address")->text(), kFee500);
}

// With both addresses invalid, the token0 message is reported, so token0 is checked first. The
// empty folder shows that no cache file was written before validation failed.
TEST_F(PairPoolTest, PoolInfoAddressesAreCheckedBeforeAnyQuery) {
    EXPECT_EQ(pool_info("USDC", "WETH", "0xabc", "nonsense"), "Generic error: Invalid token0 address: 0xabc");
    EXPECT_EQ(pool_info("USDC", "WETH", kUsdc, "0xabc"), "Generic error: Invalid token1 address: 0xabc");
    EXPECT_TRUE(files().empty());
}

// The fetch_pool path: the largest value locked wins, later rows win ties, and NaN rows are
// skipped. Signed zeros are ordered, since +0.0 wins in either position, while a plain
// greater-than with later-wins ties would pick -0.0 in the first zero case. With only NaN the
// fee-tier rule picks kFee500.
TEST_F(PairPoolTest, HistoricalPoolByValueLocked) {
    struct Case {
        std::string name;
        TokenPairPoolsList rows;
        const char* chosen;
    };
    const std::vector<Case> cases{
        {"5, 9, 9: the third", {row(kFee500, 5), row(kFee3000, 9), row(kFee100, 9)}, kFee100},
        {"NaN, 3, NaN: the 3", {row(kFee500, kNaN), row(kFee3000, 3), row(kFee100, kNaN)}, kFee3000},
        {"+inf beats every number", {row(kFee500, kInf), row(kFee3000, 1e300)}, kFee500},
        {"+0.0 beats -0.0", {row(kFee500, 0.0), row(kFee3000, -0.0)}, kFee500},
        {"-0.0 then +0.0", {row(kFee500, -0.0), row(kFee3000, 0.0)}, kFee3000},
        {"nearest zero of negatives", {row(kFee500, -5), row(kFee3000, -1), row(kFee100, -3)}, kFee3000},
        {"only NaN: the fee-tier rule", {row(kFee3000, kNaN), row(kFee500, kNaN)}, kFee500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_cache();
        plant("WETH", "USDC", c.rows);
        EXPECT_EQ(pool_for("WETH/USDC").value().pool_address.address, address(c.chosen));
    }
}

// The result keeps the pool's token order (USDC/WETH) and flags reversed because the caller asked
// for WETH/USDC. The fee tier 500 comes from the table even though the row says 1.
TEST_F(PairPoolTest, HistoricalPoolInThePoolsOrder) {
    plant("WETH", "USDC", {row(kFee500, 1)});
    const simulator::HistoricalPoolInfo weth_usdc = pool_for("WETH/USDC").value();
    EXPECT_EQ(weth_usdc.tokens.text(), "USDC/WETH");
    EXPECT_TRUE(weth_usdc.reversed);
    EXPECT_EQ(weth_usdc.token_addresses.first, address(kUsdc));
    EXPECT_EQ(weth_usdc.token_decimals, (core::Pair<std::uint8_t>{0, 0}));
    EXPECT_EQ(weth_usdc.fee_tier, 500u);  // the table's, not the row's
    EXPECT_EQ(weth_usdc.tvl, 1.0);

    // These plants use keys different from the first plant, so no reset is needed. The lowercase
    // "usdc" still finds the pool here but does not equal token0's symbol "USDC", and the result
    // is reported reversed.
    plant("USDC", "WETH", {row(kFee500, 1)});
    EXPECT_FALSE(pool_for("USDC/WETH").value().reversed);
    plant("usdc", "WETH", {row(kFee500, 1)});
    EXPECT_TRUE(pool_for("usdc/WETH").value().reversed);
}

// An empty list and a pool absent from the table give the same message. In the second case the row
// with the most value locked (9) is chosen before its symbols are checked, so its missing token1
// symbol fails the lookup even though the other row has both.
TEST_F(PairPoolTest, HistoricalPoolFailures) {
    struct Case {
        std::string name;
        TokenPairPoolsList rows;
        std::string text;
    };
    const std::vector<Case> cases{
        {"no pool", {}, "Spot error: No data source found for pair WETH/USDC"},
        {"no token1 symbol, though another pool has both",
         {row(kFee500, 9, "USDC", std::nullopt), row(kFee3000, 1)},
         "Spot error: Pool info missing token symbol: Asset { address: 0x88e6a0c2ddd26feeb64f039a2c41296fcb3f5640 }"},
        {"a pool the table lacks", {row(kNotInTable, 1)}, "Spot error: No data source found for pair WETH/USDC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_cache();
        plant("WETH", "USDC", c.rows);
        EXPECT_EQ(pool_of("WETH/USDC"), c.text);
    }
}

// Unsets DALVORIN_CONFIG so the default lookup cannot build its client, and the client's error
// text is passed through unchanged.
TEST(PairPoolWithoutDataConfig, TheLookupFailsWithTheClientsText) {
    EnvGuard env;
    env.unset("DALVORIN_CONFIG");
    const auto found = DalvorinPoolLookup().find_pool(core::TokenSymbolPair::parse("WETH/USDC").value());
    EXPECT_EQ(found.error().text(), "Generic error: DALVORIN_CONFIG environment variable not set");
}

}  // namespace
}  // namespace ombrelix::data::test
