#include "ombrelix/data/grpc/block_service_calls.hpp"

namespace ombrelix::data {

Result<chain_v1::BlockInfoResponse, DataIoError> get_last_block_before_timestamp(const GrpcDataClient& client,
                                                                                 std::uint32_t timestamp) {
    const BlockServiceClient service = OMBRELIX_TRY(client.block_service_client());
    auto response = service.get_last_block_before_timestamp({timestamp});
    if (!response) return err(DataIoError::Status{std::move(response).error()});
    return std::move(*response);
}

}  // namespace ombrelix::data
