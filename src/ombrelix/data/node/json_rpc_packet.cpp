/*
 * Writes request texts and parses response bodies into RpcResponse values. A body is read twice.
 * `parse_json` validates it and gives typed values that are used to check its shape. Then
 * `raw_members` and `raw_elements` cut out the raw texts of results and error data, so they stay
 * exactly as the node sent them. `response_from` handles one response object;
 * `parse_response_body` applies it either to the single object or to each element of an array.
 */
#include "ombrelix/data/node/json_rpc_packet.hpp"

#include <fmt/format.h>

#include "ombrelix/data/node/canonical_json.hpp"
#include "ombrelix/data/node/raw_json.hpp"
#include "ombrelix/record/json_writer.hpp"

namespace ombrelix::data::node {
namespace {

using record::Kind;
using record::Value;

// This is a linear search. The first member with the key wins, and an absent key gives an empty
// view, which callers read as no value.
std::string_view member_text(const std::vector<std::pair<std::string_view, std::string_view>>& members,
                             std::string_view key) {
    for (const auto& [k, v] : members)
        if (k == key) return v;
    return {};
}

Result<RpcResponse, std::string> response_from(const Value& parsed, std::string_view raw) {
    if (!parsed.is_map()) return err(std::string("deserialization error: invalid type: expected a response object"));
    const auto members = raw_members(raw);
    RpcResponse response;
    // A missing id leaves the default Value.
    if (const Value* id = parsed.find("id")) response.id = *id;
    const Value* error = parsed.find("error");
    // An error member holding null counts as absent, so the response goes on to the result check.
    if (error != nullptr && !error->is_null()) {
        RpcErrorPayload payload;
        const Value* code = error->is_map() ? error->find("code") : nullptr;
        const Value* message = error->is_map() ? error->find("message") : nullptr;
        if (code == nullptr || (code->kind() != Kind::U64 && code->kind() != Kind::I64) || message == nullptr ||
            !message->is_str())
            return err(std::string("deserialization error: invalid error object"));
        // The code may be parsed as either integer kind; both are stored as int64.
        payload.code = code->kind() == Kind::U64 ? static_cast<std::int64_t>(code->as_u64()) : code->as_i64();
        payload.message = message->text();
        // The data is cut from the raw text of the error object, so it keeps the node's spelling.
        // When it is absent, the view is empty and `data` stays unset.
        const std::string_view data = member_text(raw_members(member_text(members, "error")), "data");
        if (!data.empty()) payload.data = std::string(data);
        response.outcome = std::move(payload);
        return response;
    }
    // A response needs either a non-null error or a result member. A result of null is present and
    // kept as the text null.
    if (parsed.find("result") == nullptr) return err(std::string("deserialization error: missing field `result`"));
    response.outcome = std::string(member_text(members, "result"));
    return response;
}

}  // namespace

RpcRequest RpcRequest::make(std::uint64_t id, std::string method, std::optional<std::string> params) {
    RpcRequest r{std::move(method), id, std::move(params), {}};
    // The braces are doubled for fmt: id 7 gives {"jsonrpc":"2.0","id":7,"method": as the prefix.
    r.serialized = fmt::format(R"({{"jsonrpc":"2.0","id":{},"method":)", id);
    // The method is escaped as a JSON string, while params are appended unchanged, so they must
    // already be valid JSON.
    record::append_json_string(r.serialized, r.method);
    if (r.params) {
        r.serialized += ",\"params\":";
        r.serialized += *r.params;
    }
    r.serialized += '}';
    return r;
}

std::string RpcErrorPayload::text() const {
    std::string out = fmt::format("error code {}: {}", code, message);
    if (data) out += ", data: " + *data;
    return out;
}

Result<ResponsePacket, std::string> parse_response_body(std::string_view body) {
    auto parsed = parse_json(body);
    if (!parsed) return err("deserialization error: " + parsed.error().text());
    // A body that is not an array is treated as one response; `response_from` rejects anything
    // that is not an object.
    if (!parsed->is_seq()) return ResponsePacket(OMBRELIX_TRY(response_from(*parsed, body)));
    std::vector<RpcResponse> batch;
    // raw[i] pairs with items()[i] because both walk the same validated array in order. An empty
    // array gives an empty batch.
    const auto raw = raw_elements(body);
    for (std::size_t i = 0; i < parsed->items().size(); ++i)
        batch.push_back(OMBRELIX_TRY(response_from(parsed->items()[i], raw[i])));
    return ResponsePacket(std::move(batch));
}

}  // namespace ombrelix::data::node
