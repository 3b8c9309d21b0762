/*
 * Implements the whitelist as an insertion-ordered vector of distinct symbols, searched linearly
 * by find, which every lookup goes through. index_of and pair_of first parse the text into
 * symbols, reporting a parse failure separately from a valid but unlisted symbol. symbol_at goes
 * the other way and checks the position against the current length.
 */
#include "ombrelix/fields/whitelist.hpp"

#include <string>

namespace ombrelix::fields {

std::string WhitelistIndex::debug_text() const {
    return "WhitelistIndex(" + std::to_string(position) + ", PhantomData<TokenSymbol>)";
}

std::string TokenIdPair::debug_text() const {
    return "TokenIdPair { base: " + base.debug_text() + ", quote: " + quote.debug_text() + " }";
}

Whitelist Whitelist::from_symbols(std::span<const core::TokenSymbol> symbols) {
    Whitelist whitelist;
    whitelist.extend_unique(symbols);
    return whitelist;
}

void Whitelist::extend_unique(std::span<const core::TokenSymbol> symbols) {
    for (const auto& symbol : symbols) {
        // position is only an out-argument for find and is ignored here. A symbol repeated within
        // the input is kept once, because find already sees the earlier push_back: [A, B, A]
        // becomes [A, B].
        std::uint64_t position = 0;
        if (find(symbol, position) == nullptr) symbols_.push_back(symbol);
    }
}

// Returns the first match and sets position to its index. On a miss, position is left untouched
// and nullptr is returned.
const core::TokenSymbol* Whitelist::find(const core::TokenSymbol& symbol, std::uint64_t& position) const noexcept {
    for (std::size_t i = 0; i < symbols_.size(); ++i) {
        if (symbols_[i] == symbol) {
            position = i;
            return &symbols_[i];
        }
    }
    return nullptr;
}

Result<WhitelistIndex, TokenLookupError> Whitelist::index_of(std::string_view text) const {
    auto symbol = core::TokenSymbol::create(text);
    if (!symbol.ok()) return err(TokenLookupError(std::move(symbol).error()));
    std::uint64_t position = 0;
    // The symbol is moved into the error only after find has finished with it.
    if (find(*symbol, position) == nullptr) return err(TokenLookupError(WhitelistError{std::move(*symbol)}));
    return WhitelistIndex{position};
}

Result<TokenIdPair, PairLookupError> Whitelist::pair_of(std::string_view text) const {
    auto pair = core::TokenSymbolPair::parse(text);
    if (!pair.ok()) return err(PairLookupError(std::move(pair).error()));
    TokenIdPair ids;
    // find writes straight into the pair's positions. A missing base fails before the quote is
    // looked up, so only the first unlisted symbol is reported.
    if (find(pair->base(), ids.base.position) == nullptr) return err(PairLookupError(WhitelistError{pair->base()}));
    if (find(pair->quote(), ids.quote.position) == nullptr) {
        return err(PairLookupError(WhitelistError{pair->quote()}));
    }
    return ids;
}

Result<core::TokenSymbol, Error> Whitelist::symbol_at(WhitelistIndex index) const {
    // Checked against the current size: position 3 in a three-token whitelist fails, since valid
    // positions run from 0 to 2.
    if (index.position >= symbols_.size()) {
        return err(Error("Token position " + std::to_string(index.position) + " is outside the whitelist of " +
                         std::to_string(symbols_.size()) + " tokens"));
    }
    return symbols_[index.position];
}

std::string Whitelist::debug_text() const {
    std::string out = "Whitelist([";
    for (std::size_t i = 0; i < symbols_.size(); ++i) {
        if (i != 0) out += ", ";
        out += symbols_[i].debug_text();
    }
    out += "])";
    return out;
}

}  // namespace ombrelix::fields
