/*
 * Converts between a node's single JSON-RPC answer and its cached record. response_to_cache_data
 * takes a successful answer's id and raw result, and cache_data_json writes that record as a file
 * body. read_cache_data and cache_data_to_response read such a body back into an answer. The
 * payload stays raw text throughout, so the result keeps the bytes the node sent, and
 * cache_data_value parses it only when the whole record is needed as a JSON value.
 */
#include "ombrelix/data/node/cache_data.hpp"

#include <fmt/format.h>

#include "ombrelix/data/node/canonical_json.hpp"
#include "ombrelix/data/node/raw_json.hpp"

namespace ombrelix::data::node {
namespace {

using record::Kind;
using record::Value;

// How a reading error shows a value it did not expect.
std::string unexpected(const Value& v) {
    // Floats and strings go through compact_json, so they show as JSON writes them; a string keeps
    // its quotes and escapes, as in string "abc".
    switch (v.kind()) {
        case Kind::Null: return "null";
        case Kind::Bool: return fmt::format("boolean `{}`", v.as_bool());
        case Kind::U64: return fmt::format("integer `{}`", v.as_u64());
        case Kind::I64: return fmt::format("integer `{}`", v.as_i64());
        case Kind::F64: return "floating point `" + compact_json(v) + "`";
        case Kind::Str: return "string " + compact_json(v);
        case Kind::Seq: return "sequence";
        case Kind::Map: return "map";
        default: return "value";
    }
}

}  // namespace

Result<CacheData, NotRecorded> response_to_cache_data(const ResponsePacket& packet) {
    const auto* single = std::get_if<RpcResponse>(&packet);
    // A batch gives batch = true, and an error answer gives batch = false with the node's error
    // text; neither is recorded.
    if (single == nullptr) return err(NotRecorded{true, "Batch requests are not supported yet"});
    if (!single->ok()) return err(NotRecorded{false, single->error().text()});
    return CacheData{single->id, single->result()};
}

std::string cache_data_json(const CacheData& data) {
    std::string out;
    out.reserve(128);
    out += "{\"id\":";
    out += compact_json(data.id);
    out += ",\"payload\":";
    // The payload is appended unparsed, so it must already be one JSON value: id 1 with payload 12
    // gives {"id":1,"payload":12}.
    out += data.payload;
    out += '}';
    return out;
}

Result<CacheData, std::string> read_cache_data(std::string_view text) {
    auto parsed = parse_json(text);
    if (!parsed) return err(parsed.error().text());
    // The raw text starts at the first non-blank byte, so the raw helpers see the value's opening
    // bracket; a successful parse means such a byte exists.
    const std::size_t start = text.find_first_not_of(" \t\r\n");
    const std::string_view raw = text.substr(start);
    if (parsed->is_seq()) {
        if (parsed->items().size() != 2)
            return err(
                fmt::format("invalid length {}, expected struct CacheData with 2 elements", parsed->items().size()));
        return CacheData{parsed->items()[0], std::string(raw_elements(raw)[1])};
    }
    if (!parsed->is_map()) return err("invalid type: " + unexpected(*parsed) + ", expected struct CacheData");
    std::optional<Value> id;
    std::optional<std::string> payload;
    const auto members = raw_members(raw);
    for (std::size_t i = 0; i < parsed->map_size(); ++i) {
        const std::string& key = parsed->key(i).text();
        if (key == "id") {
            if (id) return err(std::string("duplicate field `id`"));
            id = parsed->value(i);
        } else if (key == "payload") {
            if (payload) return err(std::string("duplicate field `payload`"));
            // This relies on raw_members listing members in the parsed map's order, so index i
            // names the same member's raw text.
            payload = std::string(members[i].second);
        }
    }
    if (!id) return err(std::string("missing field `id`"));
    if (!payload) return err(std::string("missing field `payload`"));
    return CacheData{std::move(*id), std::move(*payload)};
}

Result<RpcResponse, std::string> cache_data_to_response(std::string_view body) {
    CacheData data = OMBRELIX_TRY(read_cache_data(body));
    const Kind kind = data.id.kind();
    // Ids of kind I64 or F64 read as a record but are refused as a response; an id of 1.5 gives
    // "invalid type: floating point `1.5`, expected a string, a number, or null".
    if (kind != Kind::Null && kind != Kind::U64 && kind != Kind::Str)
        return err("invalid type: " + unexpected(data.id) + ", expected a string, a number, or null");
    return RpcResponse{std::move(data.id), std::move(data.payload)};
}

std::optional<Value> cache_data_value(const CacheData& data) {
    auto payload = parse_json(data.payload);
    if (!payload) return std::nullopt;
    Value object = Value::map();
    object.push_entry(Value::str("id"), data.id);
    object.push_entry(Value::str("payload"), std::move(payload).value());
    return object;
}

}  // namespace ombrelix::data::node
