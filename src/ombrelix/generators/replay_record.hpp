#pragma once
// One recorded pool call ready to be replayed: the block and trace index it was recorded at and the request
// that replays it. The back-test's replay generator queues them and hands each request out at its block.
//
// Stored form: the three-element sequence [block number, trace index, request] (the request in its own
// form, its payload under the tag "RawUniswapV3Action"), in every format.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ombrelix/base/result.hpp"
#include "ombrelix/core/block_number.hpp"
#include "ombrelix/data/cache/cache_result_types.hpp"
#include "ombrelix/generators/tx_request_template.hpp"
#include "ombrelix/record/read_error.hpp"
#include "ombrelix/record/reader.hpp"
#include "ombrelix/record/writer.hpp"
#include "ombrelix/simulator/tx_request.hpp"

namespace ombrelix::generators {

struct ReplayRecord {
    core::BlockNumber block_number;
    std::uint32_t trace_index = 0;
    simulator::TxRequest request;

    ReplayRecord(core::BlockNumber block, std::uint32_t trace, simulator::TxRequest r)
        : block_number(block), trace_index(trace), request(std::move(r)) {}
    // (BlockNumber(100), 3, TxRequest { ... }).
    std::string debug_text() const;
};
// The name the replay generator's queue gives its entries.
using ReplayEntry = ReplayRecord;

Result<ReplayRecord, record::ReadError> record_read(record::Reader& r, record::Tag<ReplayRecord>);
void record_write(record::Writer& w, const ReplayRecord& value);

// Every row as the record that replays it, in row order: its block and trace index, and the request of
// `to_action`'s action built from `request` with the action's acting account as sender (which is left in
// `request`). The first row that cannot be converted fails the whole list with its reading error.
Result<std::vector<ReplayRecord>, record::ReadError> pool_call_rows_to_records(data::PoolCallsList rows,
                                                                               TxRequestTemplate& request);

}  // namespace ombrelix::generators
