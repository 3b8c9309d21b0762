#pragma once
// The parameter types a protocol parser configuration may give a metric's options, and the component
// types it may declare.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "ombrelix/record/enum_desc.hpp"

namespace ombrelix::fields {

enum class ConfigFieldParameterType : std::uint8_t {
    Token,
    OptionalToken,
    TokenPair,
    OptionalTokenPair,
    Identifier,
    OptionalIdentifier,
    IdentifierOrAddress,
    OptionalIdentifierOrAddress,
    Address,
    OptionalAddress,
    String,
    OptionalString,
};

// The names of configurations and stored forms, in variant order ("Token", "Option<Token>", ...).
inline constexpr std::array<std::string_view, 12> kConfigFieldParameterTypeNames{
    "Token",
    "Option<Token>",
    "TokenPair",
    "Option<TokenPair>",
    "Identifier",
    "Option<Identifier>",
    "IdentifierOrAddress",
    "Option<IdentifierOrAddress>",
    "Address",
    "Option<Address>",
    "String",
    "Option<String>",
};
// The debug names, in variant order.
inline constexpr std::array<std::string_view, 12> kConfigFieldParameterTypeDebugNames{
    "Token",
    "OptionalToken",
    "TokenPair",
    "OptionalTokenPair",
    "Identifier",
    "OptionalIdentifier",
    "IdentifierOrAddress",
    "OptionalIdentifierOrAddress",
    "Address",
    "OptionalAddress",
    "String",
    "OptionalString",
};

inline std::string_view name_of(ConfigFieldParameterType type) noexcept {
    return kConfigFieldParameterTypeNames[static_cast<std::size_t>(type)];
}
inline std::string_view debug_name_of(ConfigFieldParameterType type) noexcept {
    return kConfigFieldParameterTypeDebugNames[static_cast<std::size_t>(type)];
}
// Whether a metric text may leave the option out (the "Option<..>" types).
inline bool is_optional(ConfigFieldParameterType type) noexcept { return static_cast<std::uint8_t>(type) % 2 == 1; }

// The exact name (case and angle brackets included), or nothing.
inline std::optional<ConfigFieldParameterType> parameter_type_from_name(std::string_view name) noexcept {
    for (std::size_t i = 0; i < kConfigFieldParameterTypeNames.size(); ++i) {
        if (kConfigFieldParameterTypeNames[i] == name) return static_cast<ConfigFieldParameterType>(i);
    }
    return std::nullopt;
}

// The one component type, "Whitelist<Token>": the configured protocol carries a token whitelist.
enum class ConfigFieldComponentType : std::uint8_t { TokenWhitelist };
inline constexpr std::string_view kTokenWhitelistComponentName = "Whitelist<Token>";

// Stored forms: the names above ("enum ConfigFieldParameterType"), and the one name "Whitelist<Token>".
const record::EnumDesc& describe(record::Tag<ConfigFieldParameterType>);
const record::EnumDesc& describe(record::Tag<ConfigFieldComponentType>);

}  // namespace ombrelix::fields
