#pragma once
// A failure of the gRPC transport outside any call: a url that is no endpoint, trusted roots that cannot be
// loaded, a connection that cannot be made. Its text is its kind alone; what went wrong is its cause.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ombrelix::data {

struct TransportError {
    enum class Kind : std::uint8_t { Transport, InvalidUri, InvalidUserAgent };

    Kind kind = Kind::Transport;
    std::optional<std::string> cause;

    static TransportError transport(std::string cause) { return {Kind::Transport, std::move(cause)}; }

    // "transport error", "invalid URI" or "user agent is not a valid header value".
    std::string_view text() const;
    // Error { kind: Transport, source: Some("...") }
    std::string debug_text() const;

    friend bool operator==(const TransportError&, const TransportError&) = default;
};

}  // namespace ombrelix::data
