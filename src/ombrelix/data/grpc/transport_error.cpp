/*
 * Maps each TransportError kind to a fixed message for text(), and builds a debug form with the
 * kind's name and the cause, quoted by core::debug_quoted.
 */
#include "ombrelix/data/grpc/transport_error.hpp"

#include "ombrelix/core/debug_string.hpp"

namespace ombrelix::data {

std::string_view TransportError::text() const {
    switch (kind) {
        case Kind::Transport: return "transport error";
        case Kind::InvalidUri: return "invalid URI";
        case Kind::InvalidUserAgent: return "user agent is not a valid header value";
    }
    return "";
}

std::string TransportError::debug_text() const {
    // Indexed by the enum's value, so this must list names in Kind's declaration order.
    static constexpr std::string_view names[] = {"Transport", "InvalidUri", "InvalidUserAgent"};
    return "Error { kind: " + std::string(names[static_cast<int>(kind)]) +
           ", source: " + (cause ? "Some(" + core::debug_quoted(*cause) + ")" : std::string("None")) + " }";
}

}  // namespace ombrelix::data
