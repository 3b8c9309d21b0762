/*
 * Builds, checks and stores Identifier. is_valid walks the text byte by byte with the ASCII
 * identifier tests, and create and validate both rest on it. On failure both report a pattern
 * mismatch under [0]: create in a fresh report, validate under the caller's path. Reading goes
 * through read_validated_text with create, and writing stores the bare text.
 */
#include "ombrelix/core/text_form.hpp"

#include "ombrelix/core/debug_formatter.hpp"
#include "ombrelix/core/identifier.hpp"

#include "ombrelix/base/ascii.hpp"

namespace ombrelix::core {

bool Identifier::is_valid(std::string_view text) noexcept {
    // The empty text fails here, before front() is read.
    if (text.empty() || !ascii::is_identifier_start(text.front())) return false;
    for (char c : text.substr(1)) {
        if (!ascii::is_identifier_continue(c)) return false;
    }
    return true;
}

Result<Identifier, ValidationReport> Identifier::create(std::string_view text) {
    if (!is_valid(text)) {
        ValidationReport report;
        // A fresh path indexed 0 is [0] at the top level, the same place validate reports under an
        // enclosing path.
        report.add(ValidationPath().index(0), pattern_mismatch_message(kPattern));
        return err(std::move(report));
    }
    return Identifier(SharedStr(text));
}

void Identifier::validate(const Identifier& value, const ValidationPath& path, ValidationReport& report) {
    if (!is_valid(value.text())) report.add(path.index(0), pattern_mismatch_message(kPattern));
}

std::string Identifier::debug_text() const { return debug_string(*this); }
void Identifier::write_debug(DebugFormatter& f) const { f.tuple("Identifier").field(text_).finish(); }

Result<Identifier, record::ReadError> record_read(record::Reader& r, record::Tag<Identifier>) {
    return read_validated_text<Identifier>(r, &Identifier::create);
}

void record_write(record::Writer& w, const Identifier& value) { w.str(value.text()); }

}  // namespace ombrelix::core
