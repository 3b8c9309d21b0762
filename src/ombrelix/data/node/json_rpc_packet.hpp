#pragma once
// JSON-RPC 2.0 packets as the node client sends and receives them. A request keeps its parameters as raw
// JSON text; a response keeps its result as raw JSON text, byte for byte as the node sent it (the
// transport cache records exactly that).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ombrelix/base/result.hpp"
#include "ombrelix/record/value.hpp"

namespace ombrelix::data::node {

struct RpcRequest {
    std::string method;
    std::uint64_t id = 0;
    std::optional<std::string> params;  // raw JSON text
    std::string serialized;             // {"jsonrpc":"2.0","id":N,"method":...,"params":...}

    static RpcRequest make(std::uint64_t id, std::string method, std::optional<std::string> params);
};

// A request packet: one request, or a batch (which this client never sends).
using RequestPacket = std::variant<RpcRequest, std::vector<RpcRequest>>;

struct RpcErrorPayload {
    std::int64_t code = 0;
    std::string message;
    std::optional<std::string> data;  // raw JSON text

    // "error code 3: execution reverted", with ", data: " and the raw data when there is some.
    std::string text() const;
};

struct RpcResponse {
    record::Value id;                                    // a number, a string, or null (absent)
    std::variant<std::string, RpcErrorPayload> outcome;  // the raw result text, or the error

    bool ok() const { return outcome.index() == 0; }
    const std::string& result() const { return std::get<0>(outcome); }
    const RpcErrorPayload& error() const { return std::get<1>(outcome); }
};

using ResponsePacket = std::variant<RpcResponse, std::vector<RpcResponse>>;

// A response body as the node sends it: one response object, or an array of them. Errors:
// "deserialization error: " and the JSON reader's message, or "deserialization error: missing field `result`".
Result<ResponsePacket, std::string> parse_response_body(std::string_view body);

}  // namespace ombrelix::data::node
