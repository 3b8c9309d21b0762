/*
 * Declares the request and row messages of the trace service and registers each with the codec
 * through a MessageDesc specialisation that lists number, wire name and member in ascending
 * number. encode and decode walk these tuples, and each member's type picks the encoding: a plain
 * uint32 is left out when zero, Bytes and strings when empty, an optional whenever it is set, and
 * the selectors vector as one field per element.
 */
#pragma once
// The messages of the trace service `index.v1.TraceService`.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "ombrelix/data/grpc/protobuf_codec.hpp"

namespace ombrelix::data::index_v1 {

// Encoded by the codec as the request of a trace call; a zero start_block or end_block is left off
// the wire.
struct GetTracesRequest {
    proto::Bytes address;  // the contract whose calls are wanted
    std::uint32_t start_block = 0;
    std::uint32_t end_block = 0;
    // Each selector becomes its own field 4 entry, so an empty vector writes nothing.
    std::vector<proto::Bytes> selectors;  // 4-byte function selectors
    std::uint32_t reserved_5 = 0;         // never set by this system, so never written
    friend bool operator==(const GetTracesRequest&, const GetTracesRequest&) = default;
};

// One call inside one transaction. `error` is present (even empty) when the call failed.
struct TraceRow {
    std::uint32_t block_number = 0;
    std::uint32_t tx_index = 0;
    std::string trace_address;
    proto::Bytes address_from;
    // Absent and empty differ here: a field 5 of length zero decodes to an engaged, empty vector.
    std::optional<proto::Bytes> address_to;
    proto::Bytes tx_hash;
    std::string call_type;
    std::optional<std::string> error;
    std::optional<proto::Bytes> value;
    proto::Bytes input;
    proto::Bytes output;
    friend bool operator==(const TraceRow&, const TraceRow&) = default;
};

}  // namespace ombrelix::data::index_v1

namespace ombrelix::data::proto {

template <>
struct MessageDesc<index_v1::GetTracesRequest> {
    using M = index_v1::GetTracesRequest;
    // Appears in decode error texts as the message part of "GetTracesRequest.field: ".
    static constexpr std::string_view name = "GetTracesRequest";
    // merge_field takes the first entry whose number matches, so numbers must be unique within the
    // tuple.
    static constexpr auto fields =
        std::tuple{field(1, "address", &M::address), field(2, "start_block", &M::start_block),
                   field(3, "end_block", &M::end_block), field(4, "selectors", &M::selectors),
                   field(5, "reserved_5", &M::reserved_5)};
};

template <>
struct MessageDesc<index_v1::TraceRow> {
    using M = index_v1::TraceRow;
    static constexpr std::string_view name = "TraceRow";
    // A call_type that is not UTF-8 ends decoding with "failed to decode Protobuf message:
    // TraceRow.call_type: invalid string value: data is not UTF-8 encoded".
    static constexpr auto fields = std::tuple{field(1, "block_number", &M::block_number),
                                              field(2, "tx_index", &M::tx_index),
                                              field(3, "trace_address", &M::trace_address),
                                              field(4, "address_from", &M::address_from),
                                              field(5, "address_to", &M::address_to),
                                              field(6, "tx_hash", &M::tx_hash),
                                              field(7, "call_type", &M::call_type),
                                              field(8, "error", &M::error),
                                              field(9, "value", &M::value),
                                              field(10, "input", &M::input),
                                              field(11, "output", &M::output)};
};

}  // namespace ombrelix::data::proto
