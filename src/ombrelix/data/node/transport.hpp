#pragma once
// The node client's transports: a stack of layers each taking a request packet and giving back the
// response packet or a transport error. Calls block their thread until the answer; a stop request on the
// token abandons a call (the error then has the kind Cancelled).
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>

#include "ombrelix/base/result.hpp"
#include "ombrelix/data/node/json_rpc_packet.hpp"

namespace ombrelix::data::node {

struct TransportError {
    enum class Kind : std::uint8_t {
        Connection,  // the node could not be reached or the transfer broke off
        Timeout,
        HttpStatus,       // an HTTP status other than 2xx
        TooLarge,         // an answer beyond the size limit (OMBRELIX_RPC_MAX_BODY_BYTES)
        Deserialization,  // an answer that is no JSON-RPC response (or not even HTTP)
        Refused,          // a request this client does not send (a batch), or a cache failure of Read/Verify
        RetriesExceeded,
        Cancelled,
    };
    Kind kind = Kind::Connection;
    std::string text;  // the display text; never holds the API key
    int http_status = 0;
    std::optional<std::uint32_t> retry_after_seconds;  // an HTTP 429's Retry-After

    static TransportError make(Kind kind, std::string text, int http_status = 0) {
        TransportError e;
        e.kind = kind;
        e.text = std::move(text);
        e.http_status = http_status;
        return e;
    }
};

class Transport {
public:
    virtual ~Transport() = default;
    virtual Result<ResponsePacket, TransportError> call(const RequestPacket& request, std::stop_token stop = {}) = 0;
};

}  // namespace ombrelix::data::node
