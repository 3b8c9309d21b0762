/*
 * Checks how a whitelist of token symbols is built, searched and indexed. Building keeps the first
 * copy of each symbol in order, and extending skips symbols already present. Failed symbol and
 * pair lookups give exact error texts and error kinds, and a position past the end is refused.
 * Symbols come from the registry fixture's `symbol` helper.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ombrelix/fields/whitelist.hpp"
#include "registry_fixture.hpp"

namespace ombrelix::fields {
namespace {

using testing::symbol;

TEST(Whitelist, KeepsFirstOccurrencesInOrder) {
    // USDC appears twice, so the later copy is dropped: size 2, with USDC at 0 and WETH at 1.
    const std::vector<core::TokenSymbol> repeated{symbol("USDC"), symbol("WETH"), symbol("USDC")};
    auto whitelist = Whitelist::from_symbols(repeated);
    EXPECT_EQ(whitelist.size(), 2u);
    EXPECT_EQ(whitelist.index_of("USDC")->position, 0u);
    EXPECT_EQ(whitelist.index_of("WETH")->position, 1u);

    const std::vector<core::TokenSymbol> more{symbol("WETH"), symbol("USDC"), symbol("DAI")};
    Whitelist usdc = Whitelist::from_symbols(std::vector{symbol("USDC")});
    // WETH is new and is added, USDC is already present and is skipped, and DAI is added, giving
    // USDC, WETH, DAI.
    usdc.extend_unique(more);
    ASSERT_EQ(usdc.size(), 3u);
    EXPECT_EQ(usdc.symbols()[0].text(), "USDC");
    EXPECT_EQ(usdc.symbols()[1].text(), "WETH");
    EXPECT_EQ(usdc.symbols()[2].text(), "DAI");
    EXPECT_EQ(usdc.debug_text(),
              "Whitelist([TokenSymbol(SharedStr(\"USDC\")), TokenSymbol(SharedStr(\"WETH\")), "
              "TokenSymbol(SharedStr(\"DAI\"))])");
}

TEST(Whitelist, LookupFailures) {
    const Whitelist usdc = Whitelist::from_symbols(std::vector{symbol("USDC")});
    struct Case {
        std::string text;
        bool pair;
        std::string error;
    };
    // Matching is case-sensitive, so "usdc" is not listed. "a/b" and "" fail the pattern check for
    // element [0] before the list is consulted. Pair lookups report the first unlisted token, a
    // pair of identical tokens, or text that is not a pair at all.
    const std::vector<Case> cases{
        {"usdc", false, "Symbol usdc is not allowed here"},
        {"a/b", false, "[0]: does not match pattern /^[^/]+$/\n"},
        {"", false, "[0]: does not match pattern /^[^/]+$/\n"},
        {"WETH/USDC", true, "Symbol WETH is not allowed here"},
        {"USDC/DAI", true, "Symbol DAI is not allowed here"},
        {"USDC/USDC", true, "Tokens in token pair USDC/USDC cannot be the same"},
        {"USDC", true, "\"USDC\" is not a valid token pair"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.pair) {
            EXPECT_EQ(usdc.pair_of(c.text).error().text(), c.error);
        } else {
            EXPECT_EQ(usdc.index_of(c.text).error().text(), c.error);
        }
    }
    // A default-built whitelist is empty, so every symbol is refused.
    EXPECT_EQ(Whitelist().index_of("USDC").error().text(), "Symbol USDC is not allowed here");
    // An unlisted symbol and a malformed pair give different error kinds, each seen through its
    // own accessor.
    EXPECT_TRUE(usdc.index_of("usdc").error().not_listed() != nullptr);
    EXPECT_TRUE(usdc.pair_of("USDC/USDC").error().parse_error() != nullptr);
}

TEST(Whitelist, PositionsOutsideTheListFail) {
    const auto whitelist = testing::usdc_weth();
    EXPECT_EQ(whitelist.symbol_at(WhitelistIndex{1})->text(), "WETH");
    // The fixture holds two tokens, so only positions 0 and 1 resolve.
    EXPECT_EQ(whitelist.symbol_at(WhitelistIndex{5}).error().message(),
              "Token position 5 is outside the whitelist of 2 tokens");
}

}  // namespace
}  // namespace ombrelix::fields
