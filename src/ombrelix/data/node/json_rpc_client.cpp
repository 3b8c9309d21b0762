/*
 * Turns method calls into JSON-RPC requests, sends them through the shared transport and maps each
 * outcome to a general Error whose source is an RpcError. `request` numbers each request from the
 * atomic counter and sends it. It sorts failures into transport failures, the node's error answers
 * and answers it cannot use, and on success hands back the result's raw JSON text. `eth_call` and
 * `eth_get_block_by_number` write their params as JSON text, go through `request`, then interpret
 * that raw result.
 */
#include "ombrelix/data/node/json_rpc_client.hpp"

#include <fmt/format.h>

#include "ombrelix/base/ascii.hpp"

namespace ombrelix::data::node {
namespace {

// The text is copied before `e` is moved into the source, so the message does not depend on the
// unspecified order in which the two arguments are initialized.
Error rpc_error(RpcError e) {
    std::string text = e.text;
    return Error::from_source(std::move(e), std::move(text));
}

// Empty bytes give just "0x"; bytes {0xAB, 0x01} give "0xab01".
std::string hex_bytes(std::span<const std::uint8_t> bytes) {
    std::string out = "0x";
    ascii::append_lower_hex(out, bytes);
    return out;
}

// A JSON string holding "0x" and an even number of hex digits.
std::optional<std::vector<std::uint8_t>> bytes_of_hex_result(std::string_view raw) {
    // Four characters is the shortest form: two quotes and "0x". So "\"0x\"" is accepted and gives
    // an empty vector.
    if (raw.size() < 4 || raw.front() != '"' || raw.back() != '"') return std::nullopt;
    std::string_view hex = raw.substr(1, raw.size() - 2);
    // Because "0x" is two characters, an even length here means an even number of digits: "0xabc"
    // is refused.
    if (!hex.starts_with("0x") || hex.size() % 2 != 0) return std::nullopt;
    hex.remove_prefix(2);
    std::vector<std::uint8_t> out;
    out.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = ascii::hex_value(hex[i]);
        const int low = ascii::hex_value(hex[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        // Each pair becomes one byte, high digit first: "0a" gives 10 and "ff" gives 255.
        out.push_back(static_cast<std::uint8_t>(high << 4 | low));
    }
    return out;
}

}  // namespace

std::string eth_call_params(const CallRequest& call, std::uint64_t block) {
    std::string out = "[{";
    // Without a `to` the field is left out entirely, not written as null.
    if (call.to) out += R"("to":")" + call.to->lower_hex() + "\",";
    out += R"("data":")" + hex_bytes(call.data) + "\"},";
    // The block is a hex quantity with no leading zeros: block 255 ends the params with ,"0xff"].
    out += fmt::format(R"("0x{:x}"])", block);
    return out;
}

JsonRpcClient::JsonRpcClient(std::shared_ptr<Transport> transport) : transport_(std::move(transport)) {}

Result<std::string, Error> JsonRpcClient::request(std::string method, std::optional<std::string> params,
                                                  std::stop_token stop) {
    // The atomic post-increment gives concurrent callers distinct ids; a client's first request
    // gets id 0.
    const RpcRequest request = RpcRequest::make(next_id_++, std::move(method), std::move(params));
    auto answer = transport_->call(request, std::move(stop));
    if (!answer) {
        TransportError& e = answer.error();
        // Transport failures carry node code 0 and keep the transport's kind and text.
        return err(rpc_error({RpcError::Kind::Transport, e.kind, 0, std::move(e.text)}));
    }
    // Only a single response is usable; a batch answer becomes an Answer error.
    auto* single = std::get_if<RpcResponse>(&*answer);
    if (single == nullptr)
        return err(rpc_error({RpcError::Kind::Answer, {}, 0, "Batch requests are not supported yet"}));
    // The node's code is kept, and the text comes from `RpcErrorPayload::text`, including any raw
    // data.
    if (!single->ok()) return err(rpc_error({RpcError::Kind::Node, {}, single->error().code, single->error().text()}));
    // The raw result text as the node wrote it, quotes included, for example "\"0x1\"".
    return std::move(std::get<std::string>(single->outcome));
}

Result<std::vector<std::uint8_t>, Error> JsonRpcClient::eth_call(const CallRequest& call, std::uint64_t block,
                                                                 std::stop_token stop) {
    const std::string result = OMBRELIX_TRY(request("eth_call", eth_call_params(call, block), std::move(stop)));
    auto bytes = bytes_of_hex_result(result);
    if (!bytes) return err(rpc_error({RpcError::Kind::Answer, {}, 0, "invalid hex in result"}));
    return std::move(*bytes);
}

Result<std::optional<std::string>, Error> JsonRpcClient::eth_get_block_by_number(std::uint64_t block,
                                                                                 std::stop_token stop) {
    auto result = request("eth_getBlockByNumber", fmt::format(R"(["0x{:x}",false])", block), std::move(stop));
    if (!result) return err(std::move(result).error());
    // The exact raw text null marks an absent block; any other result is returned unparsed.
    if (*result == "null") return std::optional<std::string>();
    return std::optional<std::string>(std::move(result).value());
}

}  // namespace ombrelix::data::node
