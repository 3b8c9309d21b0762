/*
 * Builds and checks EthAddress from user text. Both create and is_valid demand exactly 42
 * characters, a lower-case "0x" and 40 digits that EthAddr::decode_hex40 can decode. create keeps
 * the text as given beside the decoded bytes. validate re-runs is_valid on a built value, and
 * reading goes through read_validated_text with create.
 */
#include "ombrelix/core/text_form.hpp"

#include "ombrelix/core/debug_formatter.hpp"
#include "ombrelix/core/eth_address.hpp"

namespace ombrelix::core {

bool EthAddress::is_valid(std::string_view text) noexcept {
    EthAddr ignored;
    // Decodes into a throwaway address, so checking costs as much as creating.
    return text.size() == 42 && text.starts_with("0x") && EthAddr::decode_hex40(text.substr(2), ignored);
}

Result<EthAddress, EthAddrParseError> EthAddress::create(std::string_view text) {
    EthAddr addr;
    // The length test comes first, so substr(2) has exactly 40 characters to decode; an upper-case
    // "0X" fails at starts_with.
    if (text.size() != 42 || !text.starts_with("0x") || !EthAddr::decode_hex40(text.substr(2), addr)) {
        // The rejected text is kept whole in the error, and its message quotes it.
        return err(EthAddrParseError(SharedStr(text)));
    }
    return EthAddress(SharedStr(text), addr);
}

void EthAddress::validate(const EthAddress& value, const ValidationPath& path, ValidationReport& report) {
    if (!is_valid(value.text())) report.add(path.index(0), pattern_mismatch_message(kPattern));
}

std::string EthAddress::debug_text() const { return debug_string(*this); }
void EthAddress::write_debug(DebugFormatter& f) const { f.tuple("EthAddress").field(text_).finish(); }

std::string EthAddrParseError::text() const {
    return "The address " + std::string(text_.view()) + " should be a valid crypto address (^0x[0-9a-fA-F]{40}$)";
}

std::string EthAddrParseError::debug_text() const { return debug_string(*this); }
void EthAddrParseError::write_debug(DebugFormatter& f) const { f.tuple("EthAddrParseError").field(text_).finish(); }

Result<EthAddress, record::ReadError> record_read(record::Reader& r, record::Tag<EthAddress>) {
    return read_validated_text<EthAddress>(r, &EthAddress::create);
}

void record_write(record::Writer& w, const EthAddress& value) { w.str(value.text()); }

}  // namespace ombrelix::core
