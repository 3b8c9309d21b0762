/*
 * Gives ReplayRecord its debug text and its stored form, and converts a list of pool-call rows
 * into replay records. Reading and writing use the same three-element sequence in the same order.
 */
#include "ombrelix/generators/replay_record.hpp"

#include <tuple>
#include <utility>

#include "ombrelix/generators/pool_call_action.hpp"
#include "ombrelix/record/codec.hpp"
#include "ombrelix/simulator/tx_request_form.hpp"

namespace ombrelix::generators {

std::string ReplayRecord::debug_text() const {
    std::string out = "(";
    out += block_number.debug_text();
    out += ", ";
    out += std::to_string(trace_index);
    out += ", ";
    out += request.debug_text();
    out += ")";
    return out;
}

Result<ReplayRecord, record::ReadError> record_read(record::Reader& r, record::Tag<ReplayRecord>) {
    using Triple = std::tuple<core::BlockNumber, std::uint32_t, simulator::TxRequest>;
    // The record is read as a tuple, so the order of block, trace and request must match the
    // writes in record_write.
    auto [block, trace, request] = OMBRELIX_TRY(record::read_new<Triple>(r));
    return ReplayRecord{block, trace, std::move(request)};
}

void record_write(record::Writer& w, const ReplayRecord& value) {
    // The declared length of 3 must equal the number of writes that follow.
    w.begin_seq(3);
    record::Codec<core::BlockNumber>::write(w, value.block_number);
    record::Codec<std::uint32_t>::write(w, value.trace_index);
    record::Codec<simulator::TxRequest>::write(w, value.request);
    w.end_seq();
}

Result<std::vector<ReplayRecord>, record::ReadError> pool_call_rows_to_records(data::PoolCallsList rows,
                                                                               TxRequestTemplate& request) {
    std::vector<ReplayRecord> records;
    records.reserve(rows.size());
    for (data::UniswapV3PoolCallsRowData& row : rows) {
        uniswap_v3::RawUniswapV3Action action = OMBRELIX_TRY(to_action(row));
        // to_action always names the acting account.
        request.sender = action.from();
        records.push_back(
            {core::BlockNumber{row.block_number}, row.trace_index, raw_action_request(request, std::move(action))});
    }
    // On a failing row the early return drops every record built so far.
    return records;
}

}  // namespace ombrelix::generators
