#pragma once
// The symbol of a token: any non-empty text without "/" (spaces, line feeds, lower case and non-ASCII
// characters included), so that a pair can be written base/quote.
#include <compare>
#include <functional>
#include <string>
#include <string_view>

#include "ombrelix/base/result.hpp"
#include "ombrelix/core/shared_str.hpp"
#include "ombrelix/core/validation_report.hpp"
#include "ombrelix/record/reader.hpp"
#include "ombrelix/record/writer.hpp"

namespace ombrelix::core {

class DebugFormatter;

class TokenSymbol {
public:
    static constexpr std::string_view kPattern = "^[^/]+$";

    // Fails with a one-entry report under the path [0].
    static Result<TokenSymbol, ValidationReport> create(std::string_view text);
    static bool is_valid(std::string_view text) noexcept;
    // Re-checks a built value inside an enclosing record: a failure is reported under `path` then [0].
    static void validate(const TokenSymbol& value, const ValidationPath& path, ValidationReport& report);

    std::string_view text() const noexcept { return text_.view(); }
    const SharedStr& shared() const noexcept { return text_; }
    // TokenSymbol(SharedStr("ETH")).
    std::string debug_text() const;
    void write_debug(DebugFormatter& f) const;

    friend bool operator==(const TokenSymbol&, const TokenSymbol&) = default;
    friend std::strong_ordering operator<=>(const TokenSymbol&, const TokenSymbol&) = default;

private:
    explicit TokenSymbol(SharedStr text) : text_(std::move(text)) {}
    SharedStr text_;
};

// Stored form: the bare text; reading builds the value through `create`, whose error text is the read error.
Result<TokenSymbol, record::ReadError> record_read(record::Reader& r, record::Tag<TokenSymbol>);
void record_write(record::Writer& w, const TokenSymbol& value);

}  // namespace ombrelix::core

template <>
struct std::hash<ombrelix::core::TokenSymbol> {
    std::size_t operator()(const ombrelix::core::TokenSymbol& symbol) const noexcept {
        return std::hash<std::string_view>{}(symbol.text());
    }
};
