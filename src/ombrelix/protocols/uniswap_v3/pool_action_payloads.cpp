/*
 * Finds the Uniswap V3 pool action a transaction payload carries and the account that action
 * names. A typed raw or user-level action is found in place by pool_action_in, which
 * read_pool_action and named_account both try first. Every other payload falls back to
 * read_untyped_pool_action, which reads the payload's JSON value as UserOrRaw.
 */
#include "ombrelix/protocols/uniswap_v3/pool_action_payloads.hpp"

#include "ombrelix/record/record.hpp"
#include "ombrelix/simulator/generic_payload.hpp"
#include "ombrelix/simulator/tx_request_from_json.hpp"

namespace ombrelix::protocols {
namespace {

using uniswap_v3::PyUniswapV3Action;
using uniswap_v3::RawUniswapV3Action;
using uniswap_v3::UserOrRaw;

// What the reader of UserOrRaw reads for a payload that is no pool action.
record::Value json_value_of(simulator::TxRequestPayload&& payload) {
    // A GenericPayload gives up its own value by move. Every other payload builds its JSON value
    // through json_value.
    if (auto* generic = payload.get_if<simulator::GenericPayload>()) return std::move(*generic).into_json_value();
    return payload.json_value();
}

const std::optional<core::EthAddr>& account_of(const RawUniswapV3Action& action) { return action.from(); }
const std::optional<core::EthAddr>& account_of(const PyUniswapV3Action& action) {
    // Each user-level kind carries its own from field, so the variant is visited to reach it.
    return std::visit([](const auto& kind) -> const std::optional<core::EthAddr>& { return kind.from; },
                      static_cast<const PyUniswapV3Action::variant&>(action));
}

}  // namespace

std::optional<PoolActionView> pool_action_in(const simulator::TxRequestPayload& payload) {
    if (const auto* raw = payload.get_if<RawUniswapV3Action>()) return raw;
    if (const auto* user = payload.get_if<PyUniswapV3Action>()) return user;
    return std::nullopt;
}

Result<UserOrRaw, Error> read_pool_action(simulator::TxRequestPayload&& payload) {
    if (const auto action = pool_action_in(payload)) {
        // The typed action is copied into UserOrRaw because the pointer refers into the payload.
        return std::visit([](const auto* typed) { return UserOrRaw(*typed); }, *action);
    }
    return read_untyped_pool_action(std::move(payload));
}

Result<UserOrRaw, Error> read_untyped_pool_action(simulator::TxRequestPayload&& payload) {
    const record::Value value = json_value_of(std::move(payload));
    auto action = record::from_value<UserOrRaw>(value, record::ValueFlavor::json_value());
    if (!action.ok()) return err(Error(action.error().text()).context(simulator::refused_value_context(value)));
    return std::move(action).value();
}

Result<std::optional<core::EthAddr>, Error> named_account(const simulator::TxRequestPayload& payload) {
    if (const auto typed = pool_action_in(payload)) {
        return std::visit([](const auto* action) { return account_of(*action); }, *typed);
    }
    // The payload is const, so a clone is consumed instead, which leaves the caller's payload as
    // it was.
    const UserOrRaw action = OMBRELIX_TRY(read_untyped_pool_action(std::move(*payload.clone())));
    return std::visit([](const auto& read) { return account_of(read); },
                      static_cast<const UserOrRaw::variant&>(action));
}

}  // namespace ombrelix::protocols
