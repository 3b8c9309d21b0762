#pragma once
// A market pair written base/quote, of two different token symbols.
#include <functional>
#include <string>
#include <string_view>
#include <variant>

#include "ombrelix/base/result.hpp"
#include "ombrelix/base/variant_error.hpp"
#include "ombrelix/core/token_symbol.hpp"
#include "ombrelix/core/validation_report.hpp"
#include "ombrelix/record/reader.hpp"
#include "ombrelix/record/writer.hpp"

namespace ombrelix::core {

class DebugFormatter;

struct TokenSymbolPairErrorKinds {
    // The text has no "/"; holds the whole input.
    struct InvalidFormat {
        std::string input;
        friend bool operator==(const InvalidFormat&, const InvalidFormat&) = default;
    };
    // Base and quote are the same text; holds the base.
    struct TokensCannotBeTheSame {
        TokenSymbol token;
        friend bool operator==(const TokensCannotBeTheSame&, const TokensCannotBeTheSame&) = default;
    };
    // The base or the quote breaks the symbol rule; holds that token's report.
    struct InvalidToken {
        ValidationReport report;
        friend bool operator==(const InvalidToken&, const InvalidToken&) = default;
    };
    using Kind = std::variant<InvalidFormat, TokensCannotBeTheSame, InvalidToken>;
};

class TokenSymbolPairError : public VariantError<TokenSymbolPairErrorKinds> {
public:
    using VariantError::VariantError;
    std::string text() const;
    std::string debug_text() const;
    void write_debug(DebugFormatter& f) const;
};

class TokenSymbolPair {
public:
    // Splits at the first "/": everything after it is the quote (so a further "/" makes the quote fail).
    static Result<TokenSymbolPair, TokenSymbolPairError> parse(std::string_view text);
    // The pair of two symbols; the same symbol twice is refused (TokensCannotBeTheSame).
    static Result<TokenSymbolPair, TokenSymbolPairError> of(TokenSymbol base, TokenSymbol quote);
    // Checks base under "base" and then quote under "quote", below `path`.
    static void validate(const TokenSymbolPair& pair, const ValidationPath& path, ValidationReport& report);

    const TokenSymbol& base() const noexcept { return base_; }
    const TokenSymbol& quote() const noexcept { return quote_; }
    // quote/base.
    TokenSymbolPair reversed() const { return TokenSymbolPair(quote_, base_); }
    // base/quote.
    std::string text() const;
    // TokenSymbolPair { base: TokenSymbol(...), quote: TokenSymbol(...) }.
    std::string debug_text() const;
    void write_debug(DebugFormatter& f) const;

    friend bool operator==(const TokenSymbolPair&, const TokenSymbolPair&) = default;

private:
    TokenSymbolPair(TokenSymbol base, TokenSymbol quote) : base_(std::move(base)), quote_(std::move(quote)) {}
    TokenSymbol base_;
    TokenSymbol quote_;
};

// Stored form: the text base/quote; reading goes through TokenSymbolPair::parse, whose error text is the
// read error.
Result<TokenSymbolPair, record::ReadError> record_read(record::Reader& r, record::Tag<TokenSymbolPair>);
void record_write(record::Writer& w, const TokenSymbolPair& value);

}  // namespace ombrelix::core

template <>
struct std::hash<ombrelix::core::TokenSymbolPair> {
    std::size_t operator()(const ombrelix::core::TokenSymbolPair& pair) const noexcept {
        const std::size_t base = std::hash<ombrelix::core::TokenSymbol>{}(pair.base());
        return base ^ (std::hash<ombrelix::core::TokenSymbol>{}(pair.quote()) + 0x9e3779b97f4a7c15ULL + (base << 6) +
                       (base >> 2));
    }
};
