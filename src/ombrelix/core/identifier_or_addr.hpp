#pragma once
// A key that is either a name or an address, chosen by the prefix "0x" alone: "0xZZ" is a bad address,
// never an identifier.
#include <compare>
#include <functional>
#include <string>
#include <string_view>
#include <variant>

#include "ombrelix/base/result.hpp"
#include "ombrelix/base/variant_error.hpp"
#include "ombrelix/core/eth_address.hpp"
#include "ombrelix/core/identifier.hpp"
#include "ombrelix/core/validation_report.hpp"
#include "ombrelix/record/reader.hpp"
#include "ombrelix/record/writer.hpp"

namespace ombrelix::core {

class DebugFormatter;

// InvalidAddress or InvalidIdentifier.
class IdentifierOrAddrError : public VariantError<KindsOf<EthAddrParseError, ValidationReport>> {
public:
    using VariantError::VariantError;

    bool is_invalid_address() const noexcept { return is<EthAddrParseError>(); }
    // The address message, or the identifier's report text.
    std::string text() const;
    // InvalidAddress(EthAddrParseError(...)) or InvalidIdentifier(ValidationReport(...)).
    std::string debug_text() const;
    void write_debug(DebugFormatter& f) const;
};

class IdentifierOrAddr {
public:
    IdentifierOrAddr(EthAddress address) : value_(std::move(address)) {}
    IdentifierOrAddr(Identifier identifier) : value_(std::move(identifier)) {}

    static Result<IdentifierOrAddr, IdentifierOrAddrError> create(std::string_view text);
    // Checks under `path` then [0], with the rule of the variant held (so [0][0] at the top level).
    static void validate(const IdentifierOrAddr& value, const ValidationPath& path, ValidationReport& report);

    bool is_address() const noexcept { return value_.index() == 0; }
    const EthAddress* address() const noexcept { return std::get_if<EthAddress>(&value_); }
    const Identifier* identifier() const noexcept { return std::get_if<Identifier>(&value_); }

    // The identifier, or the address text as supplied.
    std::string_view text() const noexcept;
    // Address(EthAddress(...)) or Identifier(Identifier(...)).
    std::string debug_text() const;
    void write_debug(DebugFormatter& f) const;

    friend bool operator==(const IdentifierOrAddr&, const IdentifierOrAddr&) = default;
    // Addresses (by their bytes) before identifiers (by their text): the order of the texts, an address's in
    // lower case, since an identifier begins with a letter or "_".
    friend std::strong_ordering operator<=>(const IdentifierOrAddr&, const IdentifierOrAddr&) = default;

private:
    std::variant<EthAddress, Identifier> value_;
};

// Stored form: the bare text; reading builds the value through `create`, whose error text is the read error.
Result<IdentifierOrAddr, record::ReadError> record_read(record::Reader& r, record::Tag<IdentifierOrAddr>);
void record_write(record::Writer& w, const IdentifierOrAddr& value);

}  // namespace ombrelix::core

template <>
struct std::hash<ombrelix::core::IdentifierOrAddr> {
    std::size_t operator()(const ombrelix::core::IdentifierOrAddr& key) const noexcept {
        if (const auto* address = key.address()) return std::hash<ombrelix::core::EthAddress>{}(*address);
        return ~std::hash<ombrelix::core::Identifier>{}(*key.identifier());
    }
};
