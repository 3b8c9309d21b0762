/*
 * Checks the embedded known-tokens table. The shipped CSV is read row by row to check that
 * verified tokens come first and their symbols are unique, and the loaded table is queried by
 * symbol and by address. Hand-built CSV text then drives load_known_tokens_csv through its
 * first-row-wins rule, its quoting, and each per-line error message. pool_matches_tokens is tested
 * last: a known symbol matches by the table's address, and an unknown one by the pool's own
 * symbol.
 */
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "ombrelix/data/address_parse_error.hpp"
#include "ombrelix/data/embedded_texts.hpp"
#include "ombrelix/data/tables/csv_line.hpp"
#include "ombrelix/data/tables/known_tokens_table.hpp"
#include "ombrelix/data/tables/pools_table.hpp"

namespace ombrelix::data {
namespace {

core::EthAddr addr(std::string_view text) { return parse_hex_address(text).value(); }
TokenDescriptor symbol(std::string_view text) { return core::TokenSymbol::create(text).value(); }

TEST(KnownTokensTable, ShipsVerifiedTokensFirstWithUniqueSymbols) {
    // The first next() skips the header row, so the loop sees data rows only.
    CsvLines lines(known_tokens_csv());
    (void)lines.next();
    std::vector<std::string_view> fields;
    std::set<std::string> verified_symbols;
    bool unverified_seen = false;
    std::size_t rows = 0;
    while (auto line = lines.next()) {
        split_csv_line(line->text, fields);
        ASSERT_EQ(fields.size(), 5u) << line->number;
        // Only the exact spelling "True" counts as verified here, although the loader itself also
        // accepts other letter cases such as "tRuE" and "TRUE".
        const bool verified = fields[4] == "True";
        // Once any unverified row has appeared, a verified row after it fails this check.
        EXPECT_FALSE(verified && unverified_seen) << "verified token after unverified ones, line " << line->number;
        unverified_seen |= !verified;
        if (verified) {
            // insert's second member is false when the symbol was already present, which flags a
            // duplicate verified symbol.
            EXPECT_TRUE(verified_symbols.insert(std::string(fields[0])).second) << fields[0];
        }
        ++rows;
    }
    EXPECT_GT(verified_symbols.size(), 100u);
    // The loaded table keeps one entry per symbol, so it has at most as many entries as there are
    // data rows.
    EXPECT_LT(known_token_table().value()->size(), rows + 1);
}

TEST(KnownTokensTable, FindsUsdcBySymbolAndByAddress) {
    const TokenInfo usdc = token_info_by_symbol("USDC").value().value();
    EXPECT_EQ(usdc.address, addr("0xa0b86991c6218b36c1d19d4a2e9eb0ce3606eb48"));
    EXPECT_EQ(usdc.decimals, 6);
    EXPECT_TRUE(usdc.verified);
    EXPECT_EQ(usdc.symbol, "USDC");
    EXPECT_EQ(token_info_by_address(usdc.address).value(), usdc);
    // Only the exact-case symbol is found, and the all-zero address has no entry.
    EXPECT_EQ(token_info_by_symbol("usdc").value(), std::nullopt);  // symbols are case-sensitive
    EXPECT_EQ(token_info_by_address(core::EthAddr{}).value(), std::nullopt);
    EXPECT_EQ(all_token_infos().value().size(), known_token_table().value()->size());
}

// CRLF line endings match those that token_line writes.
constexpr std::string_view kHeader = "symbol,address,name,decimals,verified\r\n";
constexpr std::string_view kA1 = "0x0000000000000000000000000000000000000001";
constexpr std::string_view kA2 = "0x0000000000000000000000000000000000000002";

// Joins the fields with commas and ends with CRLF without quoting, so a caller that needs a comma
// in a field quotes it itself.
std::string token_line(std::string_view symbol, std::string_view address, std::string_view name,
                       std::string_view decimals, std::string_view verified) {
    return std::string(symbol) + "," + std::string(address) + "," + std::string(name) + "," + std::string(decimals) +
           "," + std::string(verified) + "\r\n";
}

TEST(KnownTokensTable, KeepsTheFirstRowOfASymbol) {
    // Rows: a quoted name containing a comma and doubled quotes, a second "ABC" row that is
    // dropped, "abc" as a separate symbol with decimals "+6", an unverified "X" row followed by a
    // verified one, and a "Y" row with a sixth field that still loads. That makes four entries.
    const std::string text = std::string(kHeader) + token_line("ABC", kA1, "\"A, \"\"B\"\" C\"", "18", "tRuE") +
                             token_line("ABC", kA2, "second", "6", "false") +
                             token_line("abc", kA2, "", "+6", "FALSE") + token_line("X", kA1, "x", "0", "false") +
                             token_line("X", kA2, "y", "0", "TRUE") + "Y," + std::string(kA1) + ",n,1,false,more\r\n";
    const KnownTokenTable table = load_known_tokens_csv(text).value();
    ASSERT_EQ(table.size(), 4u);
    const KnownTokenRow& abc = table.at("ABC");
    // The outer quotes are removed, the inner comma stays part of the field, and the doubled
    // quotes stay doubled.
    EXPECT_EQ(abc.name, "A, \"\"B\"\" C");
    EXPECT_TRUE(abc.verified);
    EXPECT_EQ(abc.address, addr(kA1));
    EXPECT_EQ(table.at("abc").name, "");
    EXPECT_EQ(table.at("abc").decimals, 6);
    EXPECT_FALSE(table.at("X").verified);  // an unverified first row is not displaced by a verified one
    // An empty name stays an empty string rather than becoming nullopt.
    EXPECT_EQ(table.at("abc").to_token_info().name, std::optional<std::string>(""));
}

std::string load_error(const std::string& rows) {
    auto r = load_known_tokens_csv(std::string(kHeader) + rows);
    return r.ok() ? "loaded" : r.error().message();
}

TEST(KnownTokensTable, NamesTheLineAndTheFaultOfABadRow) {
    struct Case {
        std::string rows;
        std::string message;
    };
    // Only "true" or "false" in any letter case is accepted, with no spaces or "1". A decimals
    // value of 256 overflows the target type, and an empty one fails to parse. Two verified rows
    // of one symbol fail at the later line, while the earlier test shows that duplicates involving
    // an unverified row are dropped silently.
    const Case cases[] = {
        {"ABC,0x01,name,18\r\n", "known_tokens.csv:2: expected 5 columns, got 4"},
        {token_line("", kA1, "n", "1", "true"), "known_tokens.csv:2: empty symbol"},
        {token_line("A", "0x1", "n", "1", "true"),
         "known_tokens.csv:2: invalid address '0x1': input string has an invalid number of bytes"},
        {token_line("A", kA1, "n", "256", "true"),
         "known_tokens.csv:2: invalid decimals '256': number too large to fit in target type"},
        {token_line("A", kA1, "n", "", "true"),
         "known_tokens.csv:2: invalid decimals '': cannot parse integer from empty string"},
        {token_line("A", kA1, "n", "1", "yes"),
         "known_tokens.csv:2: invalid verified value 'yes', expected 'true' or 'false'"},
        {token_line("A", kA1, "n", "1", " True"),
         "known_tokens.csv:2: invalid verified value ' True', expected 'true' or 'false'"},
        {token_line("A", kA1, "n", "1", "1"),
         "known_tokens.csv:2: invalid verified value '1', expected 'true' or 'false'"},
        {token_line("A", kA1, "n", "1", "True") + token_line("B", kA1, "n", "1", "false") +
             token_line("A", kA2, "m", "2", "TRUE"),
         "known_tokens.csv:4: duplicate verified symbol 'A' (first at address " + std::string(kA1) + ", duplicate at " +
             std::string(kA2) + ")"},
    };
    for (const Case& c : cases) EXPECT_EQ(load_error(c.rows), c.message);
}

TEST(KnownTokensTable, MatchesPoolsByKnownAddressOrByUnknownSymbol) {
    // token0 carries USDC's table address, and token1 carries an address and symbol that the
    // known-tokens table does not hold.
    EmbeddedPoolRow pool;
    pool.token0 = addr("0xa0b86991c6218b36c1d19d4a2e9eb0ce3606eb48");  // USDC
    pool.token0_symbol = "USDC";
    pool.token1 = addr(kA2);
    pool.token1_symbol = "zzUnknownToken";
    const TokenDescriptor usdc = symbol("USDC");
    EXPECT_TRUE(pool_matches_tokens(pool, usdc, std::nullopt).value());
    // The unknown symbol matches token1's symbol although their letter case differs, while a
    // prefix of it (next checks) does not match.
    EXPECT_TRUE(pool_matches_tokens(pool, symbol("ZZUNKNOWNTOKEN"), usdc).value());
    EXPECT_TRUE(pool_matches_tokens(pool, addr(kA2), std::nullopt).value());
    EXPECT_FALSE(pool_matches_tokens(pool, usdc, usdc).value());  // one side cannot match both
    EXPECT_FALSE(pool_matches_tokens(pool, symbol("zzUnknownTok"), std::nullopt).value());
    // A known symbol matches by the table's address only, whatever the pool calls its token.
    pool.token0 = addr(kA1);
    EXPECT_FALSE(pool_matches_tokens(pool, usdc, std::nullopt).value());
}

}  // namespace
}  // namespace ombrelix::data
