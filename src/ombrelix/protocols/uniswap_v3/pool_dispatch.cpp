/*
 * Turns a transaction request into one raw Uniswap V3 action and runs it against the pool.
 * resolve_pool_action takes the action from a typed payload or reads it from the payload's JSON,
 * and converts user-level actions to raw ones against the pool's state. execute_pool_transaction
 * logs the action, takes the block's timestamp, builds a PoolTransaction and passes it to the
 * handler for the action's kind.
 */
#include "ombrelix/protocols/uniswap_v3/pool_dispatch.hpp"

#include <string>
#include <variant>

#include "ombrelix/base/overloaded.hpp"
#include "ombrelix/protocols/uniswap_v3/pool_action_payloads.hpp"
#include "ombrelix/protocols/uniswap_v3/pool_transaction.hpp"
#include "ombrelix/uniswap_v3/actions/user_uniswap_v3_action.hpp"
#include "ombrelix/util/log.hpp"

namespace ombrelix::protocols {
namespace {

using uniswap_v3::RawUniswapV3Action;

constexpr const char* kTarget = "uniswap_v3_native::protocol";

// A user-level action resolved against the pool's state for the request's sender.
Result<PoolActionToRun, Error> resolve(const uniswap_v3::PyUniswapV3Action& action, const UniswapV3& pool,
                                       const simulator::SharedStateCtx& shared, const core::EthAddr& sender) {
    // The pool's state is looked up only for user-level actions, which need it, together with the
    // decimals and spacing, to work out their raw form.
    const uniswap_v3::ActionContext context{pool.token_decimals.first, pool.token_decimals.second, pool.tick_spacing,
                                            shared.get_protocol<uniswap_v3::UniswapV3State>(pool.id), sender};
    auto raw = action.to_raw_action(context);
    if (!raw) {
        // The text is copied before the error is moved into from_source, so it is never read from
        // a moved-from error.
        std::string text = raw.error().text();
        return err(Error::from_source(std::move(raw).error(), std::move(text)));
    }
    return PoolActionToRun{nullptr, std::move(raw).value()};
}

Result<void, Error> apply_action(PoolTransaction& tx, const core::EthAddr& sender, const RawUniswapV3Action& action) {
    // An action that names a from account acts for that account. Otherwise the request's sender is
    // the owner.
    const core::EthAddr owner = action.from().value_or(sender);
    return std::visit(Overloaded{
                          [&](const uniswap_v3::RawMint& a) { return handle_mint(tx, owner, a); },
                          [&](const uniswap_v3::RawBurn& a) { return handle_burn(tx, owner, a); },
                          [&](const uniswap_v3::RawSwap& a) { return handle_swap(tx, owner, a); },
                          [&](const uniswap_v3::RawCollect& a) { return handle_collect(tx, owner, a); },
                      },
                      static_cast<const RawUniswapV3Action::variant&>(action));
}

}  // namespace

Result<PoolActionToRun, Error> resolve_pool_action(simulator::TxRequest& request, const UniswapV3& pool,
                                                   simulator::SharedStateCtx& shared) {
    if (request.payload == nullptr) {
        return err(Error(request.debug_text() + " cannot be parsed for protocol " + std::string(pool.id.text())));
    }
    if (const auto typed = pool_action_in(*request.payload)) {
        // A typed raw action is not copied: the result points into the payload, so the request
        // must outlive the returned value.
        if (const auto* raw = std::get_if<const RawUniswapV3Action*>(&*typed)) return PoolActionToRun{*raw, {}};
        return resolve(*std::get<const uniswap_v3::PyUniswapV3Action*>(*typed), pool, shared, request.sender);
    }
    // Only here is the payload moved from. Typed payloads handled above stay in the request.
    uniswap_v3::UserOrRaw action = OMBRELIX_TRY(read_untyped_pool_action(std::move(*request.payload)));
    // A raw action read from JSON is moved into the result's own storage, because the payload that
    // held it has been used up.
    if (auto* raw = std::get_if<RawUniswapV3Action>(&action)) return PoolActionToRun{nullptr, std::move(*raw)};
    return resolve(std::get<uniswap_v3::PyUniswapV3Action>(action), pool, shared, request.sender);
}

Result<void, Error> execute_pool_transaction(const UniswapV3& pool, const uniswap_v3::PoolParameters& parameters,
                                             const simulator::SimulationTime& time, std::uint64_t block,
                                             simulator::SharedStateCtx& shared, simulator::TxRequest&& request) {
    const PoolActionToRun to_run = OMBRELIX_TRY(resolve_pool_action(request, pool, shared));
    const RawUniswapV3Action& action = to_run.action();
    OMBRELIX_DEBUG(kTarget, "Execute {}",
                   simulator::request_debug_text("TypedTxRequest", request.protocol, request.source, request.sender,
                                                 request.order, action.debug_text()));

    // The timestamp is fetched after resolution and logging, so a resolution failure returns
    // without asking the time provider.
    auto timestamp = time.timestamp_at(block);
    if (!timestamp.ok()) return err(std::move(timestamp).error().into_error());
    PoolTransaction tx{pool, parameters, time, block, timestamp->seconds, shared};
    return apply_action(tx, request.sender, action);
}

}  // namespace ombrelix::protocols
