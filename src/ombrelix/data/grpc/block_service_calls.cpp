#include "ombrelix/data/grpc/block_service_calls.hpp"

namespace ombrelix::data {

Result<MessageStream<chain_v1::BlockInfo>, DataIoError> get_blocks_by_number(const GrpcDataClient& client,
                                                                             std::uint32_t start, std::uint32_t stop) {
    if (stop < start)
        return err(DataIoError::InvalidArgument{"end_block must be greater than or equal to start_block"});
    const BlockServiceClient service = OMBRELIX_TRY(client.block_service_client());
    auto stream = service.get_blocks_by_number({start, stop});
    if (!stream) return err(DataIoError::Status{std::move(stream).error()});
    return std::move(*stream);
}

Result<MessageStream<chain_v1::BlockInfo>, DataIoError> get_blocks_by_timestamp(const GrpcDataClient& client,
                                                                                std::uint32_t start,
                                                                                std::uint32_t stop) {
    if (stop < start)
        return err(DataIoError::InvalidArgument{"end_timestamp must be greater than or equal to start_timestamp"});
    const BlockServiceClient service = OMBRELIX_TRY(client.block_service_client());
    auto stream = service.get_blocks_by_timestamp({start, stop});
    if (!stream) return err(DataIoError::Status{std::move(stream).error()});
    return std::move(*stream);
}

Result<chain_v1::BlockInfoResponse, DataIoError> get_last_block_before_timestamp(const GrpcDataClient& client,
                                                                                 std::uint32_t timestamp) {
    const BlockServiceClient service = OMBRELIX_TRY(client.block_service_client());
    auto response = service.get_last_block_before_timestamp({timestamp});
    if (!response) return err(DataIoError::Status{std::move(response).error()});
    return std::move(*response);
}

}  // namespace ombrelix::data
