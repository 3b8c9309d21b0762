#pragma once
// Everything a native pool needs to start from a real pool at the end of a block: the pool's information
// (the cached pool-info query), its slot0 and positions (load_pool_data), and from the positions its
// initialised ticks and in-range liquidity. Each step starts when the one before has succeeded.
//
// Failures: the pool-info query's as Generic; a pool the table lacks as PoolNotFound ("Pool not found: Asset
// { address: 0x... }"), before any node or positions request; the loader's unchanged; a liquidity beyond
// its type as Generic "Liquidity overflow at tick <t>".
#include <cstdint>
#include <stop_token>
#include <vector>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/core/eth_addr.hpp"
#include "ombrelix/data/dalvorin_client.hpp"
#include "ombrelix/data/rows/uniswap_v3_pool_info.hpp"
#include "ombrelix/num/uint.hpp"
#include "ombrelix/protocols/uniswap_v3/pool_assembly.hpp"
#include "ombrelix/simulator/simulator_error.hpp"
#include "ombrelix/util/async_runtime.hpp"

namespace ombrelix::data {

struct PoolInitialState {
    std::vector<protocols::LoadedTick> ticks;  // ascending, no fee growth
    UniswapV3PoolInfo pool_info;
    num::U160 sqrt_price_x96;
    num::U128 liquidity;    // of the positions holding `tick`
    std::int32_t tick = 0;  // slot0's
};

Result<PoolInitialState, simulator::SimulatorError> load_pool_initial_state(const DalvorinClient& client,
                                                                            std::uint64_t block,
                                                                            const core::EthAddr& pool,
                                                                            std::stop_token stop = {});

// load_pool_initial_state run on `runtime` while this thread waits, as the engine's historical set-up takes
// it; its error as the general error with the engine error's text ("Pool not found: Asset { address: 0x...
// }").
Result<protocols::LoadedPoolData, Error> load_historical_pool(const DalvorinClient& client, util::AsyncRuntime& runtime,
                                                              const core::EthAddr& pool, std::uint64_t block);

}  // namespace ombrelix::data
