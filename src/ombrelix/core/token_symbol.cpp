/*
 * Checks, builds, re-checks, reads and writes token symbols; every check uses is_valid, and
 * reading turns create's report text into the read error.
 */
#include "ombrelix/core/text_form.hpp"

#include "ombrelix/core/debug_formatter.hpp"
#include "ombrelix/core/token_symbol.hpp"

namespace ombrelix::core {

bool TokenSymbol::is_valid(std::string_view text) noexcept {
    // For example "ETH" passes, while "" and "ETH/USD" fail.
    return !text.empty() && text.find('/') == std::string_view::npos;
}

Result<TokenSymbol, ValidationReport> TokenSymbol::create(std::string_view text) {
    if (!is_valid(text)) {
        ValidationReport report;
        report.add(ValidationPath().index(0), pattern_mismatch_message(kPattern));
        return err(std::move(report));
    }
    return TokenSymbol(SharedStr(text));
}

void TokenSymbol::validate(const TokenSymbol& value, const ValidationPath& path, ValidationReport& report) {
    // Reports the same pattern message as create, under the caller's path followed by [0].
    if (!is_valid(value.text())) report.add(path.index(0), pattern_mismatch_message(kPattern));
}

std::string TokenSymbol::debug_text() const { return debug_string(*this); }
void TokenSymbol::write_debug(DebugFormatter& f) const { f.tuple("TokenSymbol").field(text_).finish(); }

Result<TokenSymbol, record::ReadError> record_read(record::Reader& r, record::Tag<TokenSymbol>) {
    return read_validated_text<TokenSymbol>(r, &TokenSymbol::create);
}

// Writes only the text, which record_read builds back through create.
void record_write(record::Writer& w, const TokenSymbol& value) { w.str(value.text()); }

}  // namespace ombrelix::core
