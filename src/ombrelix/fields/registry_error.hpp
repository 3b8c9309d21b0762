#pragma once
// The failures of resolving a parsed field name through the field-parser registry, and of adding to it.
#include <string>
#include <variant>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/variant_error.hpp"
#include "ombrelix/core/identifier.hpp"
#include "ombrelix/core/identifier_or_addr.hpp"

namespace ombrelix::fields {

struct RegistryErrorKinds {
    struct UnknownProtocol {
        std::string name;
        friend bool operator==(const UnknownProtocol&, const UnknownProtocol&) = default;
    };
    struct UnknownActor {
        std::string name;
        friend bool operator==(const UnknownActor&, const UnknownActor&) = default;
    };
    // The parser's own failure, kept whole as the cause.
    struct ParseError {
        Error error;
        friend bool operator==(const ParseError&, const ParseError&) = default;
    };
    // The whole field name as the grammar displays it.
    struct InvalidIdentifier {
        std::string name;
        friend bool operator==(const InvalidIdentifier&, const InvalidIdentifier&) = default;
    };
    using Kind = std::variant<UnknownProtocol, UnknownActor, ParseError, InvalidIdentifier>;
};

class RegistryError : public VariantError<RegistryErrorKinds> {
public:
    using VariantError::VariantError;
    // "Unknown protocol p", "Unknown actor a", "Error parsing field: " and the parser error's outermost
    // text, "Invalid identifier a.b.c.d".
    std::string text() const;
    // UnknownProtocol("p"), ParseError(Error { .. }), ...
    std::string debug_text() const;
    // The general error value: the text above, with a parser error and its causes as the causes.
    Error to_error() const;
};

struct RegistryInsertErrorKinds {
    struct ProtocolAlreadyExists {
        core::IdentifierOrAddr protocol;
        friend bool operator==(const ProtocolAlreadyExists&, const ProtocolAlreadyExists&) = default;
    };
    struct ActorAlreadyExists {
        core::Identifier actor;
        friend bool operator==(const ActorAlreadyExists&, const ActorAlreadyExists&) = default;
    };
    using Kind = std::variant<ProtocolAlreadyExists, ActorAlreadyExists>;
};

class RegistryInsertError : public VariantError<RegistryInsertErrorKinds> {
public:
    using VariantError::VariantError;
    // "Protocol already exists p" or "Actor already exists a".
    std::string text() const;
    std::string debug_text() const;
    Error to_error() const { return Error(text()); }
};

}  // namespace ombrelix::fields
