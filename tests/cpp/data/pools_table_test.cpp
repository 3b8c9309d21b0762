#include <cmath>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "ombrelix/data/address_parse_error.hpp"
#include "ombrelix/data/tables/pools_table.hpp"
#include "ombrelix/util/keccak256.hpp"

namespace ombrelix::data {
namespace {

core::EthAddr addr(std::string_view text) { return parse_hex_address(text).value(); }

// The address the Uniswap V3 factory gives the pool of (token0, token1, fee).
core::EthAddr create2_pool_address(const core::EthAddr& token0, const core::EthAddr& token1, std::uint32_t fee) {
    // The salt's input is three 32-byte words: token0 right-aligned after 12 zero bytes, token1
    // likewise at offset 44, and the fee big-endian in the last four bytes; fee 500 (0x01f4) sets
    // key[94] to 0x01 and key[95] to 0xf4.
    std::vector<std::uint8_t> key(96, 0);
    std::copy(token0.bytes.begin(), token0.bytes.end(), key.begin() + 12);
    std::copy(token1.bytes.begin(), token1.bytes.end(), key.begin() + 44);
    for (int i = 0; i < 4; ++i) key[95 - i] = std::uint8_t(fee >> (8 * i));
    const util::Hash256 salt = util::keccak256(key);

    const core::EthAddr factory = addr("0x1F98431c8aD98523631AE4a59f267346ea31F984");
    // The 32-byte init code hash is held as a 20-byte address and a 12-byte tail, written back to
    // back below.
    const core::EthAddr init_code_hash_head = addr("0xe34f199b19b2b4f47f68442619d555527d244f78");
    const std::uint8_t init_code_hash_tail[12] = {0xa3, 0x29, 0x7e, 0xa8, 0x93, 0x25,
                                                  0xf8, 0x43, 0xf8, 0x7b, 0x8b, 0x54};
    // Preimage of 85 bytes: 0xff, the 20-byte factory, the 32-byte salt and the 32-byte init code
    // hash.
    std::vector<std::uint8_t> preimage{0xff};
    preimage.insert(preimage.end(), factory.bytes.begin(), factory.bytes.end());
    preimage.insert(preimage.end(), salt.begin(), salt.end());
    preimage.insert(preimage.end(), init_code_hash_head.bytes.begin(), init_code_hash_head.bytes.end());
    preimage.insert(preimage.end(), std::begin(init_code_hash_tail), std::end(init_code_hash_tail));
    const util::Hash256 hash = util::keccak256(preimage);
    core::EthAddr out;
    // The pool address is the last 20 bytes of the 32-byte hash.
    std::copy(hash.begin() + 12, hash.end(), out.bytes.begin());
    return out;
}

TEST(PoolsTable, EveryShippedPoolIsAFactoryPoolOfOrderedTokens) {
    const PoolTable* table = uniswap_v3_pool_table().value();
    // Each row keys on its own pool address, lists token0 strictly below token1, uses one of the
    // four fee tiers with that tier's spacing, matches the recomputed address and has a NaN TVL.
    ASSERT_GT(table->size(), 2000u);
    const std::map<std::uint32_t, std::int64_t> spacing_of_fee{{100, 1}, {500, 10}, {3000, 60}, {10000, 200}};
    for (const auto& [address, row] : *table) {
        EXPECT_EQ(address, row.pool);
        EXPECT_LT(row.token0, row.token1) << address.lower_hex();
        ASSERT_TRUE(spacing_of_fee.contains(row.fee)) << address.lower_hex();
        EXPECT_EQ(row.tick_spacing, spacing_of_fee.at(row.fee)) << address.lower_hex();
        EXPECT_EQ(create2_pool_address(row.token0, row.token1, row.fee), row.pool) << address.lower_hex();
        EXPECT_TRUE(std::isnan(row.tvl_usd));
    }
}

TEST(PoolsTable, ListsTheUsdcWethFiveBasisPointPool) {
    const PoolTable* table = uniswap_v3_pool_table().value();
    const EmbeddedPoolRow& row = table->at(addr("0x88e6a0c2ddd26feeb64f039a2c41296fcb3f5640"));
    EXPECT_EQ(row.token0_symbol, "USDC");
    EXPECT_EQ(row.token1_symbol, "WETH");
    EXPECT_EQ(row.token0, addr("0xa0b86991c6218b36c1d19d4a2e9eb0ce3606eb48"));
    EXPECT_EQ(row.token0_decimals, 6);
    EXPECT_EQ(row.token1_decimals, 18);
    EXPECT_EQ(row.fee, 500u);
    EXPECT_EQ(row.tick_spacing, 10);
    EXPECT_EQ(row.block_number, 12376729u);
    EXPECT_EQ(row.date.seconds, 1620250931);  // 2021-05-05 21:42:11
    EXPECT_FALSE(table->contains(addr("0x0000000000000000000000000000000000000001")));
}

// The loader skips the first line whatever its text, and a CRLF ends it.
constexpr std::string_view kHeader = "anything at all\r\n";
constexpr std::string_view kPool = "0x88e6a0c2ddd26feeb64f039a2c41296fcb3f5640";
constexpr std::string_view kToken0 = "0xA0b86991c6218b36c1d19d4a2e9eb0ce3606eb48";
constexpr std::string_view kToken1 = "0xc02aaa39b223fe8d0a0e5c4f27ead9083c756cc2";

// A row whose `column` (0-based) is replaced by `value`.
std::string pool_line(std::size_t column = 99, std::string_view value = "") {
    // Eighteen columns in order: pool, token0, its symbol and decimals, token1, its symbol and
    // decimals, fee, tick spacing, six columns left empty, TVL ("NaN" is accepted), block and
    // date.
    std::vector<std::string> fields{std::string(kPool),
                                    std::string(kToken0),
                                    "USDC",
                                    "6",
                                    std::string(kToken1),
                                    "WETH",
                                    "18",
                                    "500",
                                    "10",
                                    "",
                                    "",
                                    "",
                                    "",
                                    "",
                                    "",
                                    "NaN",
                                    "12376729",
                                    "2021-05-05 21:42:11"};
    // The default column 99 is past the end, so the row comes back unchanged.
    if (column < fields.size()) fields[column] = value;
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) line += (i ? "," : "") + fields[i];
    return line;
}

// Gives "loaded" on success, so a case expecting an error fails with a readable mismatch.
std::string load_error(const std::string& rows) {
    auto r = load_uniswap_v3_pools_csv(std::string(kHeader) + rows);
    return r.ok() ? "loaded" : r.error().message();
}

TEST(PoolsTable, LoadsRowsOfTheFormat) {
    // The first row has an empty symbol and a 19th column yet still loads; it ends in CRLF and the
    // second in LF, and both name the same pool.
    const std::string text = std::string(kHeader) + pool_line(2, "") + ",extra\r\n" + pool_line(8, "-10") + "\n";
    const PoolTable table = load_uniswap_v3_pools_csv(text).value();
    ASSERT_EQ(table.size(), 1u);  // the later row of a repeated pool wins
    const EmbeddedPoolRow& row = table.begin()->second;
    EXPECT_EQ(row.token0_symbol, std::optional<std::string_view>("USDC"));
    EXPECT_EQ(row.tick_spacing, -10);
    // A lone row with no line end loads, and its empty symbol reads as an empty optional.
    EXPECT_EQ(load_uniswap_v3_pools_csv(std::string(kHeader) + pool_line(2, "")).value().begin()->second.token0_symbol,
              std::nullopt);
    EXPECT_TRUE(load_uniswap_v3_pools_csv("").value().empty());
    EXPECT_TRUE(load_uniswap_v3_pools_csv("header only").value().empty());
}

TEST(PoolsTable, NamesTheLineTheColumnAndTheReasonOfABadRow) {
    const std::string good = pool_line() + "\r\n";
    struct Case {
        std::string rows;
        std::string message;
    };
    // A blank line counts as a one-column row; "0X" is refused though upper-case hex digits pass;
    // decimals must fit an unsigned byte; "NaN" is a valid TVL but "n/a" and "" are not; the date
    // needs its time part.
    const Case cases[] = {
        {"\r\n", "uniswap_v3_pools.csv:2: expected 18 columns, got 1"},
        {good + "a,b,c", "uniswap_v3_pools.csv:3: expected 18 columns, got 3"},
        {pool_line(0, "0X88e6a0c2ddd26feeb64f039a2c41296fcb3f5640"),
         "uniswap_v3_pools.csv:2: invalid pool address '0X88e6a0c2ddd26feeb64f039a2c41296fcb3f5640': input string has "
         "an invalid prefix"},
        {pool_line(1, "0x12"),
         "uniswap_v3_pools.csv:2: invalid token0 address '0x12': input string has an invalid number of bytes"},
        {pool_line(4, "0xc02aaa39b2g3fe8d0a0e5c4f27ead9083c756cc2"),
         "uniswap_v3_pools.csv:2: invalid token1 address '0xc02aaa39b2g3fe8d0a0e5c4f27ead9083c756cc2': Invalid byte g "
         "at position 10"},
        {pool_line(3, "256"),
         "uniswap_v3_pools.csv:2: invalid token0_decimals '256': number too large to fit in target type"},
        {pool_line(6, "-1"), "uniswap_v3_pools.csv:2: invalid token1_decimals '-1': invalid digit found in string"},
        {pool_line(7, ""), "uniswap_v3_pools.csv:2: invalid fee '': cannot parse integer from empty string"},
        {pool_line(8, "-9223372036854775809"),
         "uniswap_v3_pools.csv:2: invalid tick_spacing '-9223372036854775809': number too small to fit in target type"},
        {pool_line(15, "n/a"), "uniswap_v3_pools.csv:2: invalid tvl_usd 'n/a': invalid float literal"},
        {pool_line(15, ""), "uniswap_v3_pools.csv:2: invalid tvl_usd '': cannot parse float from empty string"},
        {pool_line(16, "1.5"), "uniswap_v3_pools.csv:2: invalid block_number '1.5': invalid digit found in string"},
        {pool_line(17, "2021-05-05"), "uniswap_v3_pools.csv:2: invalid date '2021-05-05': premature end of input"},
        {pool_line() + "\r", "uniswap_v3_pools.csv:2: invalid date '2021-05-05 21:42:11\r': trailing input"},
        // The first failing field in parsing order decides: Token1 before Token0Decimals.
        {pool_line(3, "x").replace(pool_line().find(kToken1), kToken1.size(), "0x0"),
         "uniswap_v3_pools.csv:2: invalid token1 address '0x0': input string has an invalid number of bytes"},
    };
    for (const Case& c : cases) EXPECT_EQ(load_error(c.rows), c.message);
}

}  // namespace
}  // namespace ombrelix::data
