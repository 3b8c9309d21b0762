#pragma once
// One recorded pool call (mint, burn, swap or collect): the rows of the pool-call query. `data` holds the
// decoded arguments as a JSON object whose members keep their insertion order.
#include <cstdint>
#include <string>

#include "ombrelix/core/eth_addr.hpp"
#include "ombrelix/record/date_time.hpp"
#include "ombrelix/record/record_desc.hpp"
#include "ombrelix/record/value.hpp"

namespace ombrelix::data {

struct UniswapV3PoolCallsRowData {
    record::UtcDateTime timestamp;
    std::uint64_t block_number = 0;
    std::uint32_t trace_index = 0;
    std::string call_name;
    core::EthAddr from;
    record::Value data = record::Value::map();  // always a map

    friend bool operator==(const UniswapV3PoolCallsRowData&, const UniswapV3PoolCallsRowData&) = default;
};
const record::RecordDesc& describe(record::Tag<UniswapV3PoolCallsRowData>);

// The form of `data`: a map of JSON values (null, booleans, integers kept apart from doubles, strings,
// arrays, objects), written member by member in its order. A repeated key read replaces the earlier value
// in its place; a MessagePack nil reads as an empty map; a non-finite double reads as null.
struct JsonObjectForm {
    static record::Status read(record::Reader& r, record::Value& out);
    static void write(record::Writer& w, const record::Value& v);
};

// Sets `key` in a map value: in place when present, else appended.
void set_member(record::Value& object, std::string key, record::Value value);

}  // namespace ombrelix::data
