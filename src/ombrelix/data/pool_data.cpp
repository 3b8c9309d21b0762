/*
 * Loads a pool's slot0 and its liquidity positions at one block as two engine queries in sequence.
 * OMBRELIX_TRY returns the first engine error unchanged.
 */
#include "ombrelix/data/pool_data.hpp"

#include <utility>

#include "ombrelix/data/engine_queries/pool_queries.hpp"

namespace ombrelix::data {

Result<PoolData, simulator::SimulatorError> load_pool_data(const DalvorinClient& client, std::uint64_t block,
                                                           const core::EthAddr& pool, std::stop_token stop) {
    const simulator::Asset contract{pool};
    const UniswapV3PoolSlot0Data slot0 =
        OMBRELIX_TRY(engine_queries::uniswap_v3_pool_slot0_data(client, contract, core::BlockNumber{block}, stop));
    // The stop token is moved only on its last use; slot0 received a copy.
    LiquidityPositionsList positions = OMBRELIX_TRY(
        engine_queries::uniswap_v3_pool_liquidity_positions_by_number(client, contract, block, std::move(stop)));
    return PoolData{slot0.sqrt_price_ratio_x96, slot0.tick, std::move(positions)};
}

}  // namespace ombrelix::data
