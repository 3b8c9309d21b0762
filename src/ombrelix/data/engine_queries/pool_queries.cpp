/*
 * Serves the pool queries to the simulator. The two liquidity-position functions forward to the
 * library queries and convert failures to Generic errors. The slot0 read goes to a node instead:
 * node_of builds a node client from the data source's eth-rpc endpoint, and block_of resolves the
 * requested date to a block number. fetch_slot0 then reads the pool at that block and
 * fetch_block_timestamp reads the block's time. slot0_failure sorts a failed slot0 call into the
 * simulator's error kinds.
 */
#include "ombrelix/data/engine_queries/pool_queries.hpp"

#include <string>
#include <utility>

#include "ombrelix/data/engine_queries/block_queries.hpp"
#include "ombrelix/data/engine_queries/engine_result.hpp"
#include "ombrelix/data/node/node_client.hpp"
#include "ombrelix/data/node/pool_node_reads.hpp"
#include "ombrelix/data/queries/uniswap_v3_pool_liquidity_positions.hpp"

namespace ombrelix::data::engine_queries {
namespace {

using simulator::SimulatorError;

Result<node::SharedNodeClient, SimulatorError> node_of(const DalvorinClient& client) {
    // A missing endpoint fails here as Generic, so the pointer is dereferenced only after a
    // successful lookup.
    const EndpointDescriptor* endpoint = OMBRELIX_TRY(as_engine_result(client.data_source->eth_rpc_endpoint()));
    return as_engine_result(node::node_client_from_endpoint(*endpoint));
}

Result<std::uint64_t, SimulatorError> block_of(const DalvorinClient& client, const core::BlockNumberOrTimestamp& date,
                                               std::stop_token stop) {
    // A block number is used as given, with no lookup. Otherwise the date holds a timestamp and
    // the last block before it is taken, so a moment between two blocks maps to the earlier block.
    if (const core::BlockNumber* number = date.block_number()) return number->value;
    const BlockInfo block = OMBRELIX_TRY(block_before_timestamp(client, *date.timestamp(), std::move(stop)));
    return block.number;
}

// What a failed slot0 call says of the block and the contract; the node's text is dropped for the first two.
SimulatorError slot0_failure(Error failure, const simulator::Asset& contract, std::uint64_t block) {
    const std::string& text = failure.message();
    // Either text marks a missing block, and "-32001" is matched anywhere in the message.
    if (text.find("block not found") != std::string::npos || text.find("-32001") != std::string::npos)
        return SimulatorError(SimulatorError::BlockNotFound{block});
    const node::Slot0DecodeError* decoding = failure.source<node::Slot0DecodeError>();
    // A too-short answer and a revert both mean there is no usable contract at that block. Any
    // other decode error falls through to Generic.
    if ((decoding != nullptr && *decoding == node::Slot0DecodeError::TooShort) ||
        text.find("execution reverted") != std::string::npos)
        return SimulatorError(SimulatorError::ContractNotFoundAtBlock{contract, block});
    // Generic keeps the whole failure, text and source, unlike the two kinds above, which drop it.
    return SimulatorError::generic(std::move(failure));
}

}  // namespace

Result<LiquidityPositionsList, SimulatorError> uniswap_v3_pool_liquidity_positions_by_number(
    const DalvorinClient& client, const simulator::Asset& contract, std::uint64_t at, std::stop_token stop) {
    return as_engine_result(
        queries::uniswap_v3_pool_liquidity_positions_by_number(client, contract, at, std::move(stop)));
}

Result<LiquidityPositionsList, SimulatorError> uniswap_v3_pool_liquidity_positions_by_timestamp(
    const DalvorinClient& client, const simulator::Asset& contract, const record::UtcDateTime& at,
    std::stop_token stop) {
    return as_engine_result(
        queries::uniswap_v3_pool_liquidity_positions_by_timestamp(client, contract, at, std::move(stop)));
}

Result<UniswapV3PoolSlot0Data, SimulatorError> uniswap_v3_pool_slot0_data(const DalvorinClient& client,
                                                                          const simulator::Asset& contract,
                                                                          const core::BlockNumberOrTimestamp& date,
                                                                          std::stop_token stop) {
    const node::SharedNodeClient node = OMBRELIX_TRY(node_of(client));
    // The node client is built before the block is resolved, so a missing endpoint fails even for
    // a timestamp date without running the block lookup.
    const std::uint64_t block = OMBRELIX_TRY(block_of(client, date, stop));
    auto slot0 = node::fetch_slot0(*node, contract.address, block, stop);
    // Only the slot0 failure is classified. A failed timestamp read below comes back as plain
    // Generic.
    if (!slot0) return err(slot0_failure(std::move(slot0).error(), contract, block));
    const record::UtcDateTime time =
        OMBRELIX_TRY(as_engine_result(node::fetch_block_timestamp(*node, block, std::move(stop))));
    // The row's time is the block header's time, not the requested timestamp when one was given.
    return UniswapV3PoolSlot0Data{time, block, slot0->tick, slot0->sqrtPriceX96};
}

}  // namespace ombrelix::data::engine_queries
