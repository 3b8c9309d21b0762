#include "ombrelix/protocols/uniswap_v3/pool_dispatch.hpp"

#include <optional>
#include <string>
#include <variant>

#include "ombrelix/base/overloaded.hpp"
#include "ombrelix/protocols/uniswap_v3/pool_action_payloads.hpp"
#include "ombrelix/protocols/uniswap_v3/pool_transaction.hpp"
#include "ombrelix/simulator/tx_request_from_json.hpp"
#include "ombrelix/uniswap_v3/actions/py_uniswap_v3_action.hpp"
#include "ombrelix/util/log.hpp"

namespace ombrelix::protocols {
namespace {

using uniswap_v3::RawUniswapV3Action;

constexpr const char* kTarget = "uniswap_v3_native::protocol";

const RawUniswapV3Action* raw_payload(const simulator::TxRequest& request) {
    const auto* typed = dynamic_cast<const simulator::PayloadOf<RawUniswapV3Action>*>(request.payload.get());
    return typed ? &typed->value() : nullptr;
}

Result<RawUniswapV3Action, Error> resolve(const uniswap_v3::PyUniswapV3Action& action, const UniswapV3& pool,
                                          const uniswap_v3::UniswapV3State& state, const core::EthAddr& sender) {
    const uniswap_v3::ActionContext context{pool.token_decimals.first, pool.token_decimals.second, pool.tick_spacing,
                                            state, sender};
    return action.to_raw_action(context).map_error([](uniswap_v3::ActionError e) {
        std::string text = e.text();
        return Error::from_source(std::move(e), std::move(text));
    });
}

Result<void, Error> apply_action(PoolTransaction& tx, const core::EthAddr& sender, const RawUniswapV3Action& action) {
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

Result<RawUniswapV3Action, Error> raw_action_of(const simulator::TxRequest& request, const UniswapV3& pool,
                                                const uniswap_v3::UniswapV3State& state) {
    if (request.payload == nullptr) {
        return err(Error(request.debug_text() + " cannot be parsed for protocol " + std::string(pool.id.text())));
    }
    if (const RawUniswapV3Action* raw = raw_payload(request)) return *raw;
    auto action = read_pool_action(*request.payload);
    if (!action.ok()) {
        return err(
            Error(action.error().text()).context(simulator::refused_value_context(request.payload->json_value())));
    }
    auto& choice = static_cast<uniswap_v3::UserOrRaw::variant&>(*action);
    if (auto* raw = std::get_if<RawUniswapV3Action>(&choice)) return std::move(*raw);
    return resolve(std::get<uniswap_v3::PyUniswapV3Action>(choice), pool, state, request.sender);
}

Result<void, Error> execute_pool_transaction(const UniswapV3& pool, const uniswap_v3::PoolParameters& parameters,
                                             const simulator::SimulationTime& time, std::uint64_t block,
                                             simulator::SharedStateCtx& shared, simulator::TxRequest&& request) {
    // A raw payload is executed where it lies; any other is turned into a raw action first (against the
    // pool's state, which every handler looks up again for change).
    std::optional<RawUniswapV3Action> converted;
    const RawUniswapV3Action* action = raw_payload(request);
    if (action == nullptr) {
        converted =
            OMBRELIX_TRY(raw_action_of(request, pool, shared.get_protocol<uniswap_v3::UniswapV3State>(pool.id)));
        action = &*converted;
    }
    OMBRELIX_DEBUG(kTarget, "Execute {}",
                   simulator::request_debug_text("TypedTxRequest", request.protocol, request.source, request.sender,
                                                 request.order, action->debug_text()));

    auto timestamp = time.timestamp_at(block);
    if (!timestamp.ok()) return err(std::move(timestamp).error().into_error());
    PoolTransaction tx{pool, parameters, time, block, timestamp->seconds, shared};
    return apply_action(tx, request.sender, *action);
}

}  // namespace ombrelix::protocols
