/*
 * Fetches one pool's recorded calls. It checks the arguments and narrows both block bounds, then
 * opens one trace stream filtered by the pool's call selectors. Each trace that survives is
 * decoded into a row as it is read. The pool interface is parsed first, so a parse failure comes
 * before any argument check, and any later failure drops the rows gathered so far.
 */
#include "ombrelix/data/io/uniswap_v3_pool_calls.hpp"

#include "ombrelix/data/abi/pool_call_decoder.hpp"
#include "ombrelix/data/io/service_fields.hpp"
#include "ombrelix/data/io/trace_to_pool_call_row.hpp"

namespace ombrelix::data {

namespace {

// Both bounds after narrowing to 32 bits, copied into the request unchanged.
struct BlockRange {
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
};

Result<void, Error> check_arguments(const core::BlockNumberOrTimestamp& begin,
                                    const std::optional<core::BlockNumberOrTimestamp>& end,
                                    std::optional<std::uint32_t> limit, std::optional<std::uint32_t> offset) {
    // The checks run in a fixed order, so when several arguments are bad only the first is
    // reported. A timestamp begin fails the begin check.
    if (limit) return err(Error("Limit must not be provided"));
    if (offset) return err(Error("Offset must not be provided"));
    if (!begin.block_number()) return err(Error("Begin block number must be provided"));
    // An absent end fails here, and so does a timestamp end. Passing both checks guarantees that
    // neither block_number() is null when it is dereferenced later.
    if (!end || !end->block_number()) return err(Error("End block number must be provided"));
    return {};
}

Result<MessageStream<index_v1::TraceRow>, Error> request_traces(const ClientSource& source,
                                                                const core::EthAddr& contract,
                                                                const BlockRange& range) {
    const ContractAbi* abi = OMBRELIX_TRY(uniswap_v3_pool_abi());
    const auto selectors = pool_call_selectors(*abi);
    const GrpcDataClient* client = OMBRELIX_TRY(source.shared_grpc_client());

    index_v1::GetTracesRequest request;
    request.address.assign(contract.bytes.begin(), contract.bytes.end());
    request.start_block = range.begin;
    request.end_block = range.end;
    // Each of the pool interface's call selectors becomes its own byte string in the request.
    for (const FunctionSelector& selector : selectors) request.selectors.emplace_back(selector.begin(), selector.end());

    auto service = client->trace_service_client();
    if (!service) return err(service.error().to_error());
    auto stream = service->get_traces(request);
    // A failed call is wrapped as the Status variant of DataIoError before it becomes the general
    // error.
    if (!stream) return err(DataIoError(DataIoError::Status{std::move(stream).error()}).to_error());
    return std::move(*stream);
}

}  // namespace

Result<std::vector<UniswapV3PoolCallsRowData>, Error> uniswap_v3_pool_calls(
    const ClientSource& source, const core::EthAddr& contract, const core::BlockNumberOrTimestamp& begin,
    const std::optional<core::BlockNumberOrTimestamp>& end, std::optional<std::uint32_t> limit,
    std::optional<std::uint32_t> offset) {
    const ContractAbi* abi = OMBRELIX_TRY(uniswap_v3_pool_abi());
    if (auto checked = check_arguments(begin, end, limit, offset); !checked) return err(std::move(checked).error());
    // Braced initialisation evaluates left to right, so a begin that is too wide is reported
    // before an end that is too wide.
    const BlockRange range{OMBRELIX_TRY(block_number_field(begin.block_number()->value)),
                           OMBRELIX_TRY(block_number_field(end->block_number()->value))};
    MessageStream<index_v1::TraceRow> stream = OMBRELIX_TRY(request_traces(source, contract, range));

    std::vector<UniswapV3PoolCallsRowData> rows;
    for (;;) {
        auto item = stream.next();
        // The stream's error stays attached as the source of the general error, with its own text.
        if (!item) return err(Error::from_source(item.error(), item.error().text()));
        if (!*item) return rows;
        PoolCallRecord call = OMBRELIX_TRY(trace_to_pool_call_row(std::move(**item)));
        if (call.block_number == 0) continue;  // a failed call, or a trace at block 0
        DecodedPoolCall decoded = OMBRELIX_TRY(decode_pool_call(*abi, call.call_data));
        // The record's timestamp is still the epoch here; nothing in this fetch sets block times.
        rows.push_back(UniswapV3PoolCallsRowData{call.timestamp, call.block_number, call.trace_index,
                                                 pool_call_name(decoded.kind), call.from,
                                                 std::move(decoded.arguments)});
    }
}

}  // namespace ombrelix::data
