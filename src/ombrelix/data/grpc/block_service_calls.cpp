/*
 * Four block-service operations whose results become DataIoError: two streamed ranges and two
 * unary lookups by timestamp. The range calls first reject a reversed range. Every call then asks
 * the data client for a block-service client, whose failure OMBRELIX_TRY returns unchanged. A
 * status from the service comes back as the Status variant.
 */
#include "ombrelix/data/grpc/block_service_calls.hpp"

namespace ombrelix::data {

Result<MessageStream<chain_v1::BlockInfo>, DataIoError> get_blocks_by_number(const GrpcDataClient& client,
                                                                             std::uint32_t start, std::uint32_t stop) {
    // This check runs before the block-service client is made, so a reversed range opens no
    // connection. Equal bounds pass, e.g. 100 to 100.
    if (stop < start)
        return err(DataIoError::InvalidArgument{"end_block must be greater than or equal to start_block"});
    const BlockServiceClient service = OMBRELIX_TRY(client.block_service_client());
    auto stream = service.get_blocks_by_number({start, stop});
    // The stream could not be started, and its GrpcStatus is wrapped as it is.
    if (!stream) return err(DataIoError::Status{std::move(stream).error()});
    return std::move(*stream);
}

Result<MessageStream<chain_v1::BlockInfo>, DataIoError> get_blocks_by_timestamp(const GrpcDataClient& client,
                                                                                std::uint32_t start,
                                                                                std::uint32_t stop) {
    // The Unix-second bounds are compared before any connection, in the same order as for block
    // numbers.
    if (stop < start)
        return err(DataIoError::InvalidArgument{"end_timestamp must be greater than or equal to start_timestamp"});
    const BlockServiceClient service = OMBRELIX_TRY(client.block_service_client());
    auto stream = service.get_blocks_by_timestamp({start, stop});
    if (!stream) return err(DataIoError::Status{std::move(stream).error()});
    return std::move(*stream);
}

namespace {

// One unary block lookup of the service at a moment.
template <class Request>
Result<chain_v1::BlockInfoResponse, DataIoError> block_lookup(
    const GrpcDataClient& client, const Request& request,
    Result<chain_v1::BlockInfoResponse, GrpcStatus> (BlockServiceClient::*lookup)(const Request&) const) {
    // The lookup is a member-function pointer, so both timestamp calls share the connection setup
    // and error mapping and differ only in request type and method.
    const BlockServiceClient service = OMBRELIX_TRY(client.block_service_client());
    auto response = (service.*lookup)(request);
    if (!response) return err(DataIoError::Status{std::move(response).error()});
    return std::move(*response);
}

}  // namespace

Result<chain_v1::BlockInfoResponse, DataIoError> get_last_block_before_timestamp(const GrpcDataClient& client,
                                                                                 std::uint32_t timestamp) {
    // There is no argument check: every 32-bit timestamp is a valid request, and a missing block
    // is a successful response rather than an error.
    return block_lookup(client, chain_v1::GetLastBlockBeforeTimestampRequest{timestamp},
                        &BlockServiceClient::get_last_block_before_timestamp);
}

Result<chain_v1::BlockInfoResponse, DataIoError> get_first_block_after_timestamp(const GrpcDataClient& client,
                                                                                 std::uint32_t timestamp) {
    return block_lookup(client, chain_v1::GetFirstBlockAfterTimestampRequest{timestamp},
                        &BlockServiceClient::get_first_block_after_timestamp);
}

}  // namespace ombrelix::data
