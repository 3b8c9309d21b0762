/*
 * Formats registry lookup and insertion failures as reader text and debug text. For lookup
 * failures it also produces a general Error. Each formatter is an Overloaded visitor over its Kind
 * variant, so a new alternative needs a lambda in each of them.
 */
#include "ombrelix/fields/registry_error.hpp"

#include "ombrelix/base/overloaded.hpp"
#include "ombrelix/core/debug_string.hpp"

namespace ombrelix::fields {
namespace {

// The debug form of a general Error: the message and then each cause, every string passed through
// core::debug_quoted, with the causes separated by ", " inside brackets.
std::string error_debug(const Error& error) {
    std::string out = "Error { message: " + core::debug_quoted(error.message()) + ", causes: [";
    for (std::size_t i = 0; i < error.causes().size(); ++i) {
        if (i != 0) out += ", ";
        out += core::debug_quoted(error.causes()[i]);
    }
    return out + "] }";
}

}  // namespace

// For ParseError only the parser error's outermost message appears; its causes are kept by
// to_error, not by this text.
std::string RegistryError::text() const {
    return std::visit(Overloaded{
                          [](const UnknownProtocol& e) { return "Unknown protocol " + e.name; },
                          [](const UnknownActor& e) { return "Unknown actor " + e.name; },
                          [](const ParseError& e) { return "Error parsing field: " + e.error.message(); },
                          [](const InvalidIdentifier& e) { return "Invalid identifier " + e.name; },
                      },
                      kind());
}

std::string RegistryError::debug_text() const {
    return std::visit(
        Overloaded{
            [](const UnknownProtocol& e) { return "UnknownProtocol(" + core::debug_quoted(e.name) + ")"; },
            [](const UnknownActor& e) { return "UnknownActor(" + core::debug_quoted(e.name) + ")"; },
            [](const ParseError& e) { return "ParseError(" + error_debug(e.error) + ")"; },
            [](const InvalidIdentifier& e) { return "InvalidIdentifier(" + core::debug_quoted(e.name) + ")"; },
        },
        kind());
}

Error RegistryError::to_error() const {
    // A ParseError keeps the parser's Error with its causes and adds this text through context().
    // Every other kind yields an Error with the text alone.
    if (const auto* parse = as<ParseError>()) return Error(parse->error).context(text());
    return Error(text());
}

std::string RegistryInsertError::text() const {
    return std::visit(
        Overloaded{
            [](const ProtocolAlreadyExists& e) { return "Protocol already exists " + std::string(e.protocol.text()); },
            [](const ActorAlreadyExists& e) { return "Actor already exists " + std::string(e.actor.text()); },
        },
        kind());
}

// Identifiers are shown through their own debug_text rather than core::debug_quoted.
std::string RegistryInsertError::debug_text() const {
    return std::visit(
        Overloaded{
            [](const ProtocolAlreadyExists& e) { return "ProtocolAlreadyExists(" + e.protocol.debug_text() + ")"; },
            [](const ActorAlreadyExists& e) { return "ActorAlreadyExists(" + e.actor.debug_text() + ")"; },
        },
        kind());
}

}  // namespace ombrelix::fields
