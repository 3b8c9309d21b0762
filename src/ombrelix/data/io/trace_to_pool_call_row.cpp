/*
 * Converts one streamed trace into a pool-call record by moving its input bytes and copying its
 * block and index. Only the caller address is checked.
 */
#include "ombrelix/data/io/trace_to_pool_call_row.hpp"

#include "ombrelix/data/address_parse_error.hpp"

namespace ombrelix::data {

Result<PoolCallRecord, Error> trace_to_pool_call_row(index_v1::TraceRow&& trace) {
    auto from = address_from_be_bytes(trace.address_from);
    if (!from) return err(Error::from_source(from.error(), from.error().text()));
    PoolCallRecord record;
    record.call_data = std::move(trace.input);
    // A trace with an error is given block 0, which is the mark the pool-calls fetch uses to drop
    // it.
    record.block_number = trace.error ? 0 : trace.block_number;
    record.trace_index = trace.tx_index;
    record.from = *from;
    return record;
}

}  // namespace ombrelix::data
