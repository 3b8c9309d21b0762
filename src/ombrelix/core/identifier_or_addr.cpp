/*
 * Builds, checks, prints and stores IdentifierOrAddr and its error. create picks the rule by the
 * "0x" prefix and wraps whichever inner error comes back. validate, text, write_debug and the
 * error's members each branch on the alternative held. Records are read through create and written
 * as the bare text, so an address keeps its letter case.
 */
#include "ombrelix/core/text_form.hpp"

#include "ombrelix/core/debug_formatter.hpp"
#include "ombrelix/core/identifier_or_addr.hpp"

namespace ombrelix::core {

Result<IdentifierOrAddr, IdentifierOrAddrError> IdentifierOrAddr::create(std::string_view text) {
    // The branch is fixed before any check, so the error kind tells which rule rejected the text
    // and is_invalid_address can report it.
    if (text.starts_with("0x")) {
        auto address = EthAddress::create(text);
        if (!address) return err(IdentifierOrAddrError(std::move(address).error()));
        return IdentifierOrAddr(std::move(address).value());
    }
    auto identifier = Identifier::create(text);
    if (!identifier) return err(IdentifierOrAddrError(std::move(identifier).error()));
    return IdentifierOrAddr(std::move(identifier).value());
}

void IdentifierOrAddr::validate(const IdentifierOrAddr& value, const ValidationPath& path, ValidationReport& report) {
    // This wrapper's own [0] comes first, and the inner rule appends its own index after it.
    const ValidationPath inner = path.index(0);
    if (const auto* address = value.address()) {
        EthAddress::validate(*address, inner, report);
    } else {
        // The variant has only these two alternatives, so identifier() is set whenever address()
        // is not.
        Identifier::validate(*value.identifier(), inner, report);
    }
}

std::string_view IdentifierOrAddr::text() const noexcept {
    if (const auto* address = this->address()) return address->text();
    return identifier()->text();
}

std::string IdentifierOrAddr::debug_text() const { return debug_string(*this); }
void IdentifierOrAddr::write_debug(DebugFormatter& f) const {
    if (const auto* address = this->address()) {
        f.tuple("Address").field(*address).finish();
    } else {
        f.tuple("Identifier").field(*identifier()).finish();
    }
}

std::string IdentifierOrAddrError::text() const {
    if (const auto* address = as<EthAddrParseError>()) return address->text();
    // When the error does not hold the address kind it holds the report, which std::get reads
    // here.
    return std::get<ValidationReport>(kind()).text();
}

std::string IdentifierOrAddrError::debug_text() const { return debug_string(*this); }
void IdentifierOrAddrError::write_debug(DebugFormatter& f) const {
    if (const auto* address = as<EthAddrParseError>()) {
        f.tuple("InvalidAddress").field(*address).finish();
    } else {
        f.tuple("InvalidIdentifier").field(std::get<ValidationReport>(kind())).finish();
    }
}

Result<IdentifierOrAddr, record::ReadError> record_read(record::Reader& r, record::Tag<IdentifierOrAddr>) {
    return read_validated_text<IdentifierOrAddr>(r, &IdentifierOrAddr::create);
}

void record_write(record::Writer& w, const IdentifierOrAddr& value) { w.str(value.text()); }

}  // namespace ombrelix::core
