#pragma once
// How the native pool executes a transaction: the request's payload becomes one raw action, the execution
// is logged ("Execute TypedTxRequest { .. }", debug level, target "uniswap_v3_native::protocol"), and the
// action's handler runs for its owner at the block's time.
#include <cstdint>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/protocols/uniswap_v3/uniswap_v3.hpp"
#include "ombrelix/simulator/shared_state.hpp"
#include "ombrelix/simulator/simulation_time.hpp"
#include "ombrelix/simulator/tx_request.hpp"
#include "ombrelix/uniswap_v3/actions/raw_uniswap_v3_action.hpp"
#include "ombrelix/uniswap_v3/pool/pool_parameters.hpp"

namespace ombrelix::protocols {

// Every failure is the transaction's error; the executor undoes what the action recorded. The pool's
// state must be among the shared state's protocol states (an internal fault otherwise).
Result<void, Error> execute_pool_transaction(const UniswapV3& pool, const uniswap_v3::PoolParameters& parameters,
                                             const simulator::SimulationTime& time, std::uint64_t block,
                                             simulator::SharedStateCtx& shared, simulator::TxRequest&& request);

// The raw action a request carries: a raw action as it is; a user-level action resolved against the
// pool's decimals, tick spacing and `state` for the request's sender (its failure is the error); any other
// payload read from its JSON value as UserOrRaw, failing with the reader's message under the context
// "value: " and the value as compact JSON. A request without a payload fails with its debug text and
// " cannot be parsed for protocol " and the pool's id.
Result<uniswap_v3::RawUniswapV3Action, Error> raw_action_of(const simulator::TxRequest& request, const UniswapV3& pool,
                                                            const uniswap_v3::UniswapV3State& state);

}  // namespace ombrelix::protocols
