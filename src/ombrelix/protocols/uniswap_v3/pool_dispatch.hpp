#pragma once
// How the native pool executes a transaction: the request's payload becomes one raw action, the execution
// is logged ("Execute TypedTxRequest { .. }", debug level, target "uniswap_v3_native::protocol"), and the
// action's handler runs for its owner at the block's time.
#include <cstdint>
#include <optional>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/protocols/uniswap_v3/uniswap_v3.hpp"
#include "ombrelix/simulator/shared_state.hpp"
#include "ombrelix/simulator/simulation_time.hpp"
#include "ombrelix/simulator/tx_request.hpp"
#include "ombrelix/uniswap_v3/actions/raw_uniswap_v3_action.hpp"
#include "ombrelix/uniswap_v3/pool/pool_parameters.hpp"
#include "ombrelix/uniswap_v3/pool/pool_state.hpp"

namespace ombrelix::protocols {

// Every failure is the transaction's error; the executor undoes what the action recorded. The pool's
// state must be among the shared state's protocol states (an internal fault otherwise).
Result<void, Error> execute_pool_transaction(const UniswapV3& pool, const uniswap_v3::PoolParameters& parameters,
                                             const simulator::SimulationTime& time, std::uint64_t block,
                                             simulator::SharedStateCtx& shared, simulator::TxRequest&& request);

// The raw action a request runs: a raw payload's own action, where it lies in the payload (valid while the
// request holds it), or the action resolved from any other payload, held here.
struct PoolActionToRun {
    const uniswap_v3::RawUniswapV3Action* in_payload = nullptr;
    std::optional<uniswap_v3::RawUniswapV3Action> resolved;

    const uniswap_v3::RawUniswapV3Action& action() const { return in_payload != nullptr ? *in_payload : *resolved; }
};

// The one place where a request's payload becomes the raw action the pool runs: a raw action as it lies in
// the payload; a user-level action, where it lies, or one read from any other payload (which is used up:
// read_untyped_pool_action), resolved against the pool's decimals, tick spacing and state (looked up in
// `shared` only then) for the request's sender (its failure is the error); a payload that is neither fails
// with the reader's error. A request without a payload fails with its debug text and " cannot be parsed
// for protocol " and the pool's id.
Result<PoolActionToRun, Error> resolve_pool_action(simulator::TxRequest& request, const UniswapV3& pool,
                                                   simulator::SharedStateCtx& shared);

}  // namespace ombrelix::protocols
