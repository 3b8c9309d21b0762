/*
 * Checks the text types. Identifier accepts only strings that match its pattern in full, and
 * TokenSymbol accepts any text that is not empty and has no slash. Copies share their text but
 * compare and hash by content. Debug forms quote and escape the text. TokenSymbolPair splits at
 * the first slash and reports one of three error kinds. ValidationReport prefixes each message
 * with the dotted or indexed path of the value that failed.
 */
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "ombrelix/core/identifier.hpp"
#include "ombrelix/core/token_symbol.hpp"
#include "ombrelix/core/token_symbol_pair.hpp"

namespace ombrelix::core {
namespace {

// Errors from create are reported at path "[0]", followed by the pattern that failed.
const std::string kIdentifierReport = "[0]: does not match pattern /^[a-zA-Z_][a-zA-Z0-9_]*$/\n";
const std::string kSymbolReport = "[0]: does not match pattern /^[^/]+$/\n";

TEST(Identifier, AcceptsOnlyTheWholeRule) {
    for (std::string_view good : {"_", "a_1", "Pool9", "z"}) {
        auto id = Identifier::create(good);
        ASSERT_TRUE(id) << good;
        EXPECT_EQ(id->text(), good);
    }
    // Each input breaks the whole-string match: empty, a leading digit, punctuation, non-ASCII
    // bytes, a trailing newline, a leading space.
    for (std::string_view bad : {"", "9a", "a-b", "a.b", "\xC3\xA9", "abc\n", " a"}) {
        auto id = Identifier::create(bad);
        ASSERT_FALSE(id) << bad;
        EXPECT_EQ(id.error().text(), kIdentifierReport) << bad;
    }
}

TEST(TokenSymbol, AcceptsAnyTextWithoutSlash) {
    // Spaces, non-ASCII bytes and newlines are all accepted; only a slash or empty text is
    // rejected.
    for (std::string_view good : {"ETH", "eth", "USD Coin", "\xCE\xA9", "A\nB"}) {
        EXPECT_TRUE(TokenSymbol::create(good)) << good;
    }
    for (std::string_view bad : {"", "a/b", "/"}) {
        auto symbol = TokenSymbol::create(bad);
        ASSERT_FALSE(symbol) << bad;
        EXPECT_EQ(symbol.error().text(), kSymbolReport);
    }
}

// A copy shares storage with its source; a second create with the same text does not, yet still
// compares and hashes equal. Comparison is case-sensitive.
TEST(SharedText, CopiesShareAndCompareByText) {
    const Identifier a = Identifier::create("pool").value();
    const Identifier copy = a;
    EXPECT_TRUE(copy.shared().shares_text_with(a.shared()));
    const Identifier other = Identifier::create("pool").value();
    EXPECT_FALSE(other.shared().shares_text_with(a.shared()));
    EXPECT_EQ(other, a);
    EXPECT_EQ(std::hash<Identifier>{}(other), std::hash<Identifier>{}(a));
    EXPECT_NE(Identifier::create("Pool").value(), a);
}

TEST(DebugForms, QuoteAndEscapeTheText) {
    EXPECT_EQ(Identifier::create("abc").value().debug_text(), "Identifier(SharedStr(\"abc\"))");
    EXPECT_EQ(TokenSymbol::create("a\"b\\c\nd\x01").value().debug_text(),
              "TokenSymbol(SharedStr(\"a\\\"b\\\\c\\nd\\u{1}\"))");
    EXPECT_EQ(TokenSymbolPair::parse("ETH/USDC").value().debug_text(),
              "TokenSymbolPair { base: TokenSymbol(SharedStr(\"ETH\")), quote: TokenSymbol(SharedStr(\"USDC\")) }");
}

TEST(TokenSymbolPair, ParsesAtTheFirstSlash) {
    auto pair = TokenSymbolPair::parse("ETH/USDC");
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->base().text(), "ETH");
    EXPECT_EQ(pair->quote().text(), "USDC");
    EXPECT_EQ(pair->text(), "ETH/USDC");
    EXPECT_EQ(TokenSymbolPair::parse(pair->text()).value(), *pair);
    // The same-token check is case-sensitive, so "ETH/eth" is accepted.
    EXPECT_TRUE(TokenSymbolPair::parse("ETH/eth"));
}

TEST(TokenSymbolPair, FailuresAndTheirTexts) {
    // kind is the index of the error variant: 0 for text that does not form a pair, 1 for two
    // equal tokens, 2 for a symbol failing its pattern.
    struct Case {
        std::string_view input;
        std::size_t kind;
        std::string text;
    };
    // "ETH/USDC/DAI" is kind 2: splitting at the first slash leaves the quote "USDC/DAI", which
    // contains a slash.
    const Case cases[] = {
        {"ETHUSDC", 0, "\"ETHUSDC\" is not a valid token pair"},
        {"a\"b", 0, "\"a\\\"b\" is not a valid token pair"},
        {"ETH/ETH", 1, "Tokens in token pair ETH/ETH cannot be the same"},
        {"/USDC", 2, kSymbolReport},
        {"ETH/", 2, kSymbolReport},
        {"ETH/USDC/DAI", 2, kSymbolReport},
    };
    for (const auto& c : cases) {
        auto pair = TokenSymbolPair::parse(c.input);
        ASSERT_FALSE(pair) << c.input;
        EXPECT_EQ(pair.error().kind().index(), c.kind) << c.input;
        EXPECT_EQ(pair.error().text(), c.text) << c.input;
    }
    EXPECT_EQ(TokenSymbolPair::parse("ETH/ETH").error().debug_text(),
              "TokensCannotBeTheSame(TokenSymbol(SharedStr(\"ETH\")))");
}

// field adds ".name" after an earlier part (bare at the start) and index adds "[n]"; a message
// added at the root alone has no prefix.
TEST(ValidationReport, PathsOfNestedValues) {
    // A record with a token-pair field named `pair`, checked as part of a whole configuration.
    ValidationReport report;
    const ValidationPath root;
    const TokenSymbolPair pair = TokenSymbolPair::parse("ETH/USDC").value();
    TokenSymbolPair::validate(pair, root.field("pair"), report);
    Identifier::validate(Identifier::create("x").value(), root.field("actors").index(2).field("name"), report);
    EXPECT_TRUE(report.empty());

    report.add(root.field("pair").field("base").index(0), pattern_mismatch_message(TokenSymbol::kPattern));
    report.add(root.field("actors").index(2).field("name").index(0), "bad");
    report.add(root, "whole");
    EXPECT_EQ(report.text(),
              "pair.base[0]: does not match pattern /^[^/]+$/\n"
              "actors[2].name[0]: bad\n"
              "whole\n");
}

}  // namespace
}  // namespace ombrelix::core
