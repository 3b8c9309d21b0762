#pragma once
// The liquidity positions of one pool at one block, from the data service, as rows.
#include <cstdint>
#include <vector>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/core/eth_addr.hpp"
#include "ombrelix/data/grpc/protocols_v1.hpp"
#include "ombrelix/data/io/client_source.hpp"
#include "ombrelix/data/rows/uniswap_v3_pool_liquidity_positions_row_data.hpp"

namespace ombrelix::data {

// One unary GetPoolPositions call; the rows keep the service's order, none left out. Failures: the client
// source's own; "gRPC error: " and the io error of the connection or of the call; an owner of more than 20
// bytes ("input string has an invalid number of bytes"); a liquidity of more than 16 bytes ("Value too
// large for Uint"). No rows on any failure.
Result<std::vector<UniswapV3PoolLiquidityPositionsRowData>, Error> uniswap_v3_pool_liquidity_positions(
    const ClientSource& source, const core::EthAddr& pool, std::uint32_t block_number);

// One position as a row (the owner and liquidity checks above).
Result<UniswapV3PoolLiquidityPositionsRowData, Error> position_row(const protocols_v1::SelectedPoolPosition& position);

}  // namespace ombrelix::data
