/*
 * Parses, builds, checks and formats base/quote pairs of token symbols and the errors they fail
 * with. parse splits the text and hands both halves to TokenSymbol::create, then of rejects equal
 * symbols. The stored form is the text from text(), read back through parse, so a written pair
 * reads back as the same pair.
 */
#include "ombrelix/core/token_symbol_pair.hpp"

#include "ombrelix/core/debug_formatter.hpp"
#include "ombrelix/core/text_form.hpp"

namespace ombrelix::core {

Result<TokenSymbolPair, TokenSymbolPairError> TokenSymbolPair::parse(std::string_view text) {
    // Only the first slash splits: for "A/B/C" the quote is "B/C", which create rejects because it
    // contains a slash.
    const std::size_t slash = text.find('/');
    if (slash == std::string_view::npos) {
        return err(TokenSymbolPairError(TokenSymbolPairError::InvalidFormat{std::string(text)}));
    }
    auto base = TokenSymbol::create(text.substr(0, slash));
    // The base is checked first, so when both halves are invalid only the base's report is
    // returned; "/ETH" fails here as an empty base.
    if (!base) return err(TokenSymbolPairError(TokenSymbolPairError::InvalidToken{std::move(base).error()}));
    auto quote = TokenSymbol::create(text.substr(slash + 1));
    if (!quote) return err(TokenSymbolPairError(TokenSymbolPairError::InvalidToken{std::move(quote).error()}));
    return of(std::move(base).value(), std::move(quote).value());
}

Result<TokenSymbolPair, TokenSymbolPairError> TokenSymbolPair::of(TokenSymbol base, TokenSymbol quote) {
    // Equality is by text, so "ETH/ETH" fails with TokensCannotBeTheSame carrying the base.
    if (base.text() == quote.text()) {
        return err(TokenSymbolPairError(TokenSymbolPairError::TokensCannotBeTheSame{std::move(base)}));
    }
    return TokenSymbolPair(std::move(base), std::move(quote));
}

void TokenSymbolPair::validate(const TokenSymbolPair& pair, const ValidationPath& path, ValidationReport& report) {
    // Both halves are checked, so one report can hold a failure under base and another under
    // quote.
    TokenSymbol::validate(pair.base_, path.field("base"), report);
    TokenSymbol::validate(pair.quote_, path.field("quote"), report);
}

std::string TokenSymbolPair::text() const { return std::string(base_.text()) + "/" + std::string(quote_.text()); }

std::string TokenSymbolPair::debug_text() const { return debug_string(*this); }
void TokenSymbolPair::write_debug(DebugFormatter& f) const {
    f.record("TokenSymbolPair").field("base", base_).field("quote", quote_).finish();
}

std::string TokenSymbolPairError::text() const {
    struct Text {
        std::string operator()(const InvalidFormat& e) const {
            return debug_quoted(e.input) + " is not a valid token pair";
        }
        std::string operator()(const TokensCannotBeTheSame& e) const {
            const std::string token(e.token.text());
            // The one token is shown on both sides, for example "Tokens in token pair ETH/ETH
            // cannot be the same".
            return "Tokens in token pair " + token + "/" + token + " cannot be the same";
        }
        std::string operator()(const InvalidToken& e) const { return e.report.text(); }
    };
    return std::visit(Text{}, kind());
}

std::string TokenSymbolPairError::debug_text() const { return debug_string(*this); }
void TokenSymbolPairError::write_debug(DebugFormatter& f) const {
    struct Debug {
        DebugFormatter& f;
        void operator()(const InvalidFormat& e) const { f.tuple("InvalidFormat").field(e.input).finish(); }
        void operator()(const TokensCannotBeTheSame& e) const {
            f.tuple("TokensCannotBeTheSame").field(e.token).finish();
        }
        void operator()(const InvalidToken& e) const { f.tuple("InvalidToken").field(e.report).finish(); }
    };
    std::visit(Debug{f}, kind());
}

Result<TokenSymbolPair, record::ReadError> record_read(record::Reader& r, record::Tag<TokenSymbolPair>) {
    return read_validated_text<TokenSymbolPair>(r, &TokenSymbolPair::parse);
}

void record_write(record::Writer& w, const TokenSymbolPair& value) { w.str(value.text()); }

}  // namespace ombrelix::core
