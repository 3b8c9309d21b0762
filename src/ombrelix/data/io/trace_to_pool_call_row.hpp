#pragma once
// A streamed trace as the record of one recorded call, the first stage of the pool-calls fetch.
#include <cstdint>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/core/eth_addr.hpp"
#include "ombrelix/data/grpc/index_v1.hpp"
#include "ombrelix/record/date_time.hpp"

namespace ombrelix::data {

struct PoolCallRecord {
    proto::Bytes call_data;
    std::uint64_t block_number = 0;  // 0 for a failed call (the trace's `error` present)
    record::UtcDateTime timestamp;   // always the Unix epoch: traces carry no time
    std::uint32_t trace_index = 0;   // the trace's `tx_index`
    core::EthAddr from;
};

// Takes the trace's input, block, index and caller; fails only on a caller of more than 20 bytes
// ("input string has an invalid number of bytes", the AddressParseError kept as the source).
Result<PoolCallRecord, Error> trace_to_pool_call_row(index_v1::TraceRow&& trace);

}  // namespace ombrelix::data
