#pragma once
// One transaction on a native pool as the action handlers see it, and the handlers: the swap, mint, burn
// and collect of a raw action, each for its owner (the action's `from`, else the request's sender), which
// pays, receives and owns positions. A handler changes the shared state only through `shared`, whose
// records the executor undoes when the handler fails.
#include <cstdint>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/core/eth_addr.hpp"
#include "ombrelix/protocols/uniswap_v3/uniswap_v3.hpp"
#include "ombrelix/simulator/shared_state.hpp"
#include "ombrelix/simulator/simulation_time.hpp"
#include "ombrelix/uniswap_v3/actions/raw_uniswap_v3_action.hpp"
#include "ombrelix/uniswap_v3/pool/pool_parameters.hpp"
#include "ombrelix/uniswap_v3/pool/pool_state.hpp"

namespace ombrelix::protocols {

struct PoolTransaction {
    const UniswapV3& pool;
    const uniswap_v3::PoolParameters& parameters;
    const simulator::SimulationTime& time;
    std::uint64_t block;
    std::int64_t block_time;  // the block's time in Unix seconds
    simulator::SharedStateCtx& shared;

    uniswap_v3::UniswapV3StateRef state() { return shared.get_protocol_mut<uniswap_v3::UniswapV3State>(pool.id); }
    // Whether `address` has a wallet: only then is it the owner of positions.
    bool has_wallet(const core::EthAddr& address) const { return shared.address_book.get().wallet(address) != nullptr; }
};

// The swap (state transition, metrics hook, settlement, refresh of the positions the hook names).
Result<void, Error> handle_swap(PoolTransaction& tx, const core::EthAddr& owner, const uniswap_v3::RawSwap& action);
// Ticks stay 32-bit: a range whose lower tick is not below its upper tick fails with "TLU", and the pool's own
// bounds refuse every tick beyond the 24-bit range ("TLM", "TUM"); a mint of zero liquidity does nothing.
Result<void, Error> handle_mint(PoolTransaction& tx, const core::EthAddr& owner, const uniswap_v3::RawMint& action);
Result<void, Error> handle_burn(PoolTransaction& tx, const core::EthAddr& owner, const uniswap_v3::RawBurn& action);
// A tick beyond the 24-bit range names no position, so such a collect changes nothing.
Result<void, Error> handle_collect(PoolTransaction& tx, const core::EthAddr& owner,
                                   const uniswap_v3::RawCollect& action);

}  // namespace ombrelix::protocols
