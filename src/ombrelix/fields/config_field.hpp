#pragma once
// The field object of a protocol described by configuration: the metric's position in its parser's list
// and one converted value per declared option.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ombrelix/core/eth_address.hpp"
#include "ombrelix/core/identifier.hpp"
#include "ombrelix/core/identifier_or_addr.hpp"
#include "ombrelix/core/shared_str.hpp"
#include "ombrelix/core/token_symbol.hpp"
#include "ombrelix/core/token_symbol_pair.hpp"
#include "ombrelix/fields/field_hasher.hpp"
#include "ombrelix/fields/whitelist.hpp"
#include "ombrelix/record/enum_desc.hpp"
#include "ombrelix/record/reader.hpp"
#include "ombrelix/record/writer.hpp"

namespace ombrelix::fields {

// An optional option that was not given.
struct NoValue {
    friend bool operator==(const NoValue&, const NoValue&) = default;
};

// In variant order: Token (no whitelist), TokenId, TokenPair (no whitelist), TokenIdPair, Identifier,
// IdentifierOrAddress, Address, String, None.
using ConfigFieldParameterValue =
    std::variant<core::TokenSymbol, WhitelistIndex, core::TokenSymbolPair, TokenIdPair, core::Identifier,
                 core::IdentifierOrAddr, core::EthAddress, core::SharedStr, NoValue>;

inline constexpr std::array<std::string_view, 9> kConfigFieldParameterValueNames{
    "Token", "TokenId", "TokenPair", "TokenIdPair", "Identifier", "IdentifierOrAddress", "Address", "String", "None",
};

// TokenId(WhitelistIndex(..)), String(SharedStr("..")), None, ...
std::string debug_text(const ConfigFieldParameterValue& value);
// The variant number, then the content (texts, positions, address bytes).
void hash_into(const ConfigFieldParameterValue& value, FieldHasher& hasher) noexcept;

struct ConfigField {
    static constexpr std::string_view kTypeTag = "ConfigField";

    std::uint64_t index = 0;
    std::vector<ConfigFieldParameterValue> options;

    void hash_into(FieldHasher& hasher) const noexcept;
    // ConfigField { index: 3, options: [TokenId(..)] }.
    std::string debug_text() const;
    friend bool operator==(const ConfigField&, const ConfigField&) = default;
};

// Stored forms: the enumeration ConfigFieldParameterValue (newtype variants, "None" a unit), and the record
// ConfigField {index, options}.
const record::EnumDesc& describe(record::Tag<ConfigFieldParameterValue>);
record::Status record_read(record::Reader& r, ConfigField& out);
void record_write(record::Writer& w, const ConfigField& value);

}  // namespace ombrelix::fields
