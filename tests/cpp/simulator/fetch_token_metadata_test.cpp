/*
 * Tests fetching token metadata through a fake TokenLookup. The fake can find an answer, find
 * nothing or fail, and its runtime can be made unavailable. When the lookup finds nothing or
 * fails, a fixed table of symbols supplies the decimals. A symbol the lookup returns replaces the
 * one asked for.
 */
#include <gtest/gtest.h>

#include "ombrelix/simulator/fetch_token_metadata.hpp"
#include "simulator/engine_fixture.hpp"

namespace ombrelix::simulator {
namespace {

using namespace testing;

class FakeLookup final : public TokenLookup {
public:
    Result<void, Error> runtime_state;
    std::optional<TokenLookupInfo> info;  // what the lookup finds
    // Checked first in find, so a set failure hides any info.
    std::optional<Error> failure;         // or how it fails

    Result<void, Error> runtime() override { return runtime_state; }
    Result<std::optional<TokenLookupInfo>, Error> find(const core::TokenSymbol&) override {
        if (failure) return err(*failure);
        return info;
    }
};

TEST(FetchTokenMetadata, DefaultsWhenTheLookupFindsNothingOrFails) {
    struct Case {
        const char* symbol;
        // The -1 marks symbols with no default, which the branch below expects to be refused.
        int decimals;  // -1: unknown
    };
    for (const Case& c : {Case{"USDC", 6}, Case{"USDT", 6}, Case{"WBTC", 8}, Case{"WETH", 18}, Case{"ETH", 18},
                          Case{"DAI", 18}, Case{"usdc", -1}, Case{"PEPE", -1}}) {
        // A failing lookup gives the same result as one that finds nothing, so the lookup's error
        // never reaches the caller.
        for (bool fails : {false, true}) {
            FakeLookup lookup;
            if (fails) lookup.failure = Error("no client");
            const auto found = fetch_token_metadata(token(c.symbol), lookup);
            if (c.decimals < 0) {
                ASSERT_FALSE(found.ok());
                // Matching is case-sensitive: "usdc" has no default although "USDC" does.
                EXPECT_EQ(found.error().message(), std::string("Unknown token symbol ") + c.symbol);
            } else {
                ASSERT_TRUE(found.ok()) << c.symbol;
                EXPECT_EQ(*found, metadata(c.symbol, static_cast<std::uint8_t>(c.decimals)));
            }
        }
    }
}

TEST(FetchTokenMetadata, UsesTheLookupsInformation) {
    FakeLookup lookup;
    lookup.info = TokenLookupInfo{std::string("WETH"), 18};
    EXPECT_EQ(fetch_token_metadata(token("weth"), lookup).value(), metadata("WETH", 18));
    // With no symbol from the lookup, the asked symbol is kept and only the decimals come from the
    // lookup.
    lookup.info = TokenLookupInfo{std::nullopt, 9};
    EXPECT_EQ(fetch_token_metadata(token("ABC"), lookup).value(), metadata("ABC", 9));
    // A returned symbol that does not parse as a token symbol fails the whole fetch.
    lookup.info = TokenLookupInfo{std::string("A/B"), 9};
    EXPECT_FALSE(fetch_token_metadata(token("ABC"), lookup).ok());
}

TEST(FetchTokenMetadata, AnUnavailableRuntimeFails) {
    FakeLookup lookup;
    lookup.runtime_state = err(Error("runtime build failed"));
    const auto found = fetch_token_metadata(token("USDC"), lookup);
    ASSERT_FALSE(found.ok());
    // full_chain joins the added context and the runtime's own error with ": ".
    EXPECT_EQ(found.error().full_chain(), "Failed to get StateRuntime instance: runtime build failed");
}

}  // namespace
}  // namespace ombrelix::simulator
