#pragma once
// One recorded JSON-RPC result: the response's id and its result's raw JSON text, written
// {"id":1,"payload":12} (compact, in this order) in the body of a transport-cache file.
#include <optional>
#include <string>
#include <string_view>

#include "ombrelix/base/result.hpp"
#include "ombrelix/data/node/json_rpc_packet.hpp"
#include "ombrelix/record/value.hpp"

namespace ombrelix::data::node {

struct CacheData {
    record::Value id;     // a non-negative integer, a string, or null
    std::string payload;  // one JSON value, as the node wrote it
};

// Why an answer is not recorded: a batch (refused), or the text of the node's error answer.
struct NotRecorded {
    bool batch = false;
    std::string text;  // "Batch requests are not supported yet", or "error code 3: execution reverted"
};
Result<CacheData, NotRecorded> response_to_cache_data(const ResponsePacket& packet);

std::string cache_data_json(const CacheData& data);

// The record from JSON text: an object with "id" and "payload" in any order (other members skipped), or
// the array [id, payload]; only blanks may follow. Errors name "struct CacheData".
Result<CacheData, std::string> read_cache_data(std::string_view text);

// The response the record stands for; its id must be a non-negative integer, a string or null ("... a
// string, a number, or null").
Result<RpcResponse, std::string> cache_data_to_response(std::string_view body);

// The record as a JSON value {"id": ..., "payload": <the payload read>}; none when the payload is no JSON.
std::optional<record::Value> cache_data_value(const CacheData& data);

}  // namespace ombrelix::data::node
