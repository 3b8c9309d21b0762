#pragma once
// A real pool's state at a block as a back-test starts from it: slot0 from a node at the block (given as a
// number, so no block lookup is made), then the pool's liquidity positions at the same block through the
// call cache. The positions are not read when slot0 fails; either read's engine error is the loader's.
#include <cstdint>
#include <stop_token>

#include "ombrelix/base/result.hpp"
#include "ombrelix/core/eth_addr.hpp"
#include "ombrelix/data/cache/cache_result_types.hpp"
#include "ombrelix/data/dalvorin_client.hpp"
#include "ombrelix/num/uint.hpp"
#include "ombrelix/simulator/simulator_error.hpp"

namespace ombrelix::data {

struct PoolData {
    num::U160 sqrt_price_x96;
    std::int32_t tick = 0;
    LiquidityPositionsList positions;  // as the query returned them
};

Result<PoolData, simulator::SimulatorError> load_pool_data(const DalvorinClient& client, std::uint64_t block,
                                                           const core::EthAddr& pool, std::stop_token stop = {});

}  // namespace ombrelix::data
