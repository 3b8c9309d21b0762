#pragma once
// The token whitelist of a field parser: the ordered symbols that its token options may name. Parsed
// fields keep positions in it, never symbol texts, so they are small to compare and hash, and are
// meaningful only together with the parser (and whitelist) that produced them.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/base/variant_error.hpp"
#include "ombrelix/core/token_symbol.hpp"
#include "ombrelix/core/token_symbol_pair.hpp"
#include "ombrelix/core/validation_report.hpp"
#include "ombrelix/fields/field_hasher.hpp"
#include "ombrelix/record/codec.hpp"

namespace ombrelix::fields {

// The position of a token in a whitelist; valid only for the whitelist that produced it.
struct WhitelistIndex {
    std::uint64_t position = 0;

    void hash_into(FieldHasher& hasher) const noexcept { hasher.write_u64(position); }
    // WhitelistIndex(1, PhantomData<TokenSymbol>).
    std::string debug_text() const;
    friend bool operator==(const WhitelistIndex&, const WhitelistIndex&) = default;
};

// A market pair as two positions in one whitelist.
struct TokenIdPair {
    WhitelistIndex base;
    WhitelistIndex quote;

    void hash_into(FieldHasher& hasher) const noexcept {
        base.hash_into(hasher);
        quote.hash_into(hasher);
    }
    // TokenIdPair { base: WhitelistIndex(..), quote: WhitelistIndex(..) }.
    std::string debug_text() const;
    friend bool operator==(const TokenIdPair&, const TokenIdPair&) = default;
};

// A valid symbol that the whitelist does not hold (the one variant SymbolNotFound).
struct WhitelistError {
    core::TokenSymbol symbol;

    std::string text() const { return "Symbol " + std::string(symbol.text()) + " is not allowed here"; }
    std::string debug_text() const { return "SymbolNotFound(" + symbol.debug_text() + ")"; }
    friend bool operator==(const WhitelistError&, const WhitelistError&) = default;
};

// Resolving a text against a whitelist: the text is no valid symbol (or pair), E being its parse error,
// or it is valid but not listed.
template <class E>
class WhitelistLookupError : public VariantError<KindsOf<E, WhitelistError>> {
public:
    using Base = VariantError<KindsOf<E, WhitelistError>>;
    using Base::Base;

    const E* parse_error() const noexcept { return this->template as<E>(); }
    const WhitelistError* not_listed() const noexcept { return this->template as<WhitelistError>(); }

    std::string text() const {
        return std::visit([](const auto& e) { return e.text(); }, this->kind());
    }
    std::string debug_text() const {
        if (const auto* e = parse_error()) return "SymbolParseError(" + e->debug_text() + ")";
        return "Whitelist(" + not_listed()->debug_text() + ")";
    }
};

using TokenLookupError = WhitelistLookupError<core::ValidationReport>;
using PairLookupError = WhitelistLookupError<core::TokenSymbolPairError>;

class Whitelist {
public:
    Whitelist() = default;
    // Keeps the first occurrence of each symbol, in the order of first occurrence.
    static Whitelist from_symbols(std::span<const core::TokenSymbol> symbols);

    // Appends, in order, each symbol not yet present; entries already present keep their positions.
    void extend_unique(std::span<const core::TokenSymbol> symbols);

    Result<WhitelistIndex, TokenLookupError> index_of(std::string_view text) const;
    // The base is looked up before the quote.
    Result<TokenIdPair, PairLookupError> pair_of(std::string_view text) const;
    // The symbol at a position; a position at or beyond the length (a stored field used with a shorter
    // whitelist) fails with "Token position P is outside the whitelist of N tokens".
    Result<core::TokenSymbol, Error> symbol_at(WhitelistIndex index) const;

    std::size_t size() const noexcept { return symbols_.size(); }
    const std::vector<core::TokenSymbol>& symbols() const noexcept { return symbols_; }

    // Whitelist([TokenSymbol(..), ...]).
    std::string debug_text() const;
    friend bool operator==(const Whitelist&, const Whitelist&) = default;

private:
    const core::TokenSymbol* find(const core::TokenSymbol& symbol, std::uint64_t& position) const noexcept;

    std::vector<core::TokenSymbol> symbols_;
};

// Stored forms. WhitelistIndex: the tuple record of the position and an empty marker ([3, null] in JSON).
// TokenIdPair: the record {base, quote}. Whitelist: the sequence of its symbols, each read as a TokenSymbol.
// Positions are read without a whitelist to check them against; they are checked where they are used.
record::Status record_read(record::Reader& r, WhitelistIndex& out);
void record_write(record::Writer& w, const WhitelistIndex& value);
const record::RecordDesc& describe(record::Tag<TokenIdPair>);
record::Status record_read(record::Reader& r, Whitelist& out);
void record_write(record::Writer& w, const Whitelist& value);

}  // namespace ombrelix::fields
