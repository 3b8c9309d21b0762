/*
 * Resolves a token symbol to its metadata. The lookup's runtime is checked first, and only then is
 * the lookup asked. A found entry is used as given. Otherwise the built-in decimals table is used,
 * and a symbol not in that table fails.
 */
#include "ombrelix/simulator/fetch_token_metadata.hpp"

#include <array>
#include <utility>

#include "ombrelix/util/log.hpp"

namespace ombrelix::simulator {

std::optional<std::uint8_t> default_token_decimals(std::string_view symbol) {
    // A linear scan of six entries; the match is exact and case-sensitive.
    static constexpr std::array<std::pair<std::string_view, std::uint8_t>, 6> kDefaults{{
        {"USDC", 6},
        {"USDT", 6},
        {"WBTC", 8},
        {"WETH", 18},
        {"ETH", 18},
        {"DAI", 18},
    }};
    for (const auto& [known, decimals] : kDefaults) {
        if (known == symbol) return decimals;
    }
    return std::nullopt;
}

Result<TokenMetadata, Error> fetch_token_metadata(const core::TokenSymbol& symbol, TokenLookup& lookup) {
    // A failed runtime ends the call even for symbols the defaults know.
    if (auto runtime = lookup.runtime(); !runtime.ok()) {
        return err(Error("Failed to get StateRuntime instance", {std::move(runtime).error().full_chain()}));
    }
    auto found = lookup.find(symbol);
    // Both a lookup error and an empty result fall through to the defaults.
    if (found.ok() && found->has_value()) {
        const TokenLookupInfo& info = **found;
        // The lookup's own symbol wins over the requested one and is checked again through
        // TokenSymbol::create; invalid text fails with its message.
        const std::string_view text = info.symbol ? std::string_view(*info.symbol) : symbol.text();
        auto checked = core::TokenSymbol::create(text);
        if (!checked.ok()) return err(Error(checked.error().text()));
        // The name is the symbol plus " coin", e.g. "USDC coin".
        return TokenMetadata{core::SharedStr(std::string(text) + " coin"), std::move(checked).value(), info.decimals};
    }
    OMBRELIX_DEBUG("simulator::wallet", "Failed to fetch token info for {}, using default values", symbol.text());
    const auto decimals = default_token_decimals(symbol.text());
    if (!decimals) return err(Error("Unknown token symbol " + std::string(symbol.text())));
    return TokenMetadata{core::SharedStr(std::string(symbol.text()) + " coin"), symbol, *decimals};
}

}  // namespace ombrelix::simulator
