#pragma once
// The native pool's actions as transaction payloads: RawUniswapV3Action under the tag "RawUniswapV3Action"
// and PyUniswapV3Action under "PyUniswapV3Action", and the one way the pool reads the action a request
// carries.
#include <optional>
#include <variant>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/core/eth_addr.hpp"
#include "ombrelix/simulator/tx_request_payload.hpp"
#include "ombrelix/uniswap_v3/actions/user_or_raw.hpp"

namespace ombrelix::protocols {

// A pool action where it lies in a payload.
using PoolActionView = std::variant<const uniswap_v3::RawUniswapV3Action*, const uniswap_v3::PyUniswapV3Action*>;

// The action a payload is when it is a raw or a user-level action (recognised by its type); none for any
// other payload, which only read_pool_action reads.
std::optional<PoolActionView> pool_action_in(const simulator::TxRequestPayload& payload);

// The pool action a payload carries, the payload being used up: a raw or a user-level action as it is; any
// other payload read from its JSON value as UserOrRaw (raw first), a GenericPayload's value made of the
// payload itself (GenericPayload::into_json_value) rather than written again. Fails with the reader's
// message, "data did not match any variant of untagged enum UserOrRaw", under the context "value: " and the
// value as compact JSON.
Result<uniswap_v3::UserOrRaw, Error> read_pool_action(simulator::TxRequestPayload&& payload);
// The account the pool action of `payload` names to act for (its `from`), none when it names none; the error of
// read_pool_action when the payload is no pool action. The payload is left as it is.
Result<std::optional<core::EthAddr>, Error> named_account(const simulator::TxRequestPayload& payload);
// read_pool_action of a payload that is no typed pool action (pool_action_in finds none): its JSON value read
// as UserOrRaw.
Result<uniswap_v3::UserOrRaw, Error> read_untyped_pool_action(simulator::TxRequestPayload&& payload);

}  // namespace ombrelix::protocols
