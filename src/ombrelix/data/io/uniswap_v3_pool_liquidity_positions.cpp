/*
 * Fetches one pool's positions at one block with a single unary call and converts each position
 * into a row in the service's order. The first position that fails stops the conversion.
 */
#include "ombrelix/data/io/uniswap_v3_pool_liquidity_positions.hpp"

#include "ombrelix/data/address_parse_error.hpp"
#include "ombrelix/data/io/query_errors.hpp"

namespace ombrelix::data {

Result<UniswapV3PoolLiquidityPositionsRowData, Error> position_row(const protocols_v1::SelectedPoolPosition& position) {
    auto owner = address_from_be_bytes(position.owner);
    if (!owner) return err(Error::from_source(owner.error(), owner.error().text()));
    // At most 16 bytes fit the 128-bit accumulator below; one byte more could not.
    if (position.liquidity.size() > 16) return err(Error("Value too large for Uint"));
    unsigned __int128 liquidity = 0;
    // Big-endian accumulation: bytes {0x01, 0x00} give 256, and empty bytes give 0.
    for (std::uint8_t byte : position.liquidity) liquidity = liquidity << 8 | byte;
    return UniswapV3PoolLiquidityPositionsRowData{position.token_id, *owner, position.tick_lower, position.tick_upper,
                                                  liquidity};
}

Result<std::vector<UniswapV3PoolLiquidityPositionsRowData>, Error> uniswap_v3_pool_liquidity_positions(
    const ClientSource& source, const core::EthAddr& pool, std::uint32_t block_number) {
    const GrpcDataClient* client = OMBRELIX_TRY(source.shared_grpc_client());
    auto service = client->uniswap_v3_service_client();
    if (!service) return err(grpc_status_error(service.error()));
    const protocols_v1::GetPoolPositionsRequest request{proto::Bytes(pool.bytes.begin(), pool.bytes.end()),
                                                        block_number};
    auto response = service->get_pool_positions(request);
    // A failed call is wrapped as the Status variant of DataIoError, then given the "gRPC error: "
    // text.
    if (!response) return err(grpc_status_error(DataIoError::Status{std::move(response).error()}));

    std::vector<UniswapV3PoolLiquidityPositionsRowData> rows;
    // The reservation matches the position count because each position yields exactly one row or
    // ends the call.
    rows.reserve(response->positions.size());
    for (const auto& position : response->positions) rows.push_back(OMBRELIX_TRY(position_row(position)));
    return rows;
}

}  // namespace ombrelix::data
