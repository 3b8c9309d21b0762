#pragma once
// Where the data service is: the url of the data-source file read as scheme://host[:port][/path]. An https
// url is reached over TLS with the url's host as the server name; any other scheme over plain HTTP/2.
// Requests go to the host and port; a path, query or fragment is not used.
#include <cstdint>
#include <string>
#include <string_view>

#include "ombrelix/base/result.hpp"
#include "ombrelix/data/grpc/transport_error.hpp"

namespace ombrelix::data {

struct Endpoint {
    bool tls = false;
    std::string host;  // a name, an IPv4 address, or an IPv6 address in brackets
    std::uint16_t port = 0;

    // The transport's channel target: "dns:///host:port".
    std::string target() const;

    friend bool operator==(const Endpoint&, const Endpoint&) = default;
};

// Fails with a transport error whose cause is "invalid URI".
Result<Endpoint, TransportError> parse_endpoint(std::string_view url);

}  // namespace ombrelix::data
