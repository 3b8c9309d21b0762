#pragma once
// The native pool's actions as transaction payloads: RawUniswapV3Action under the tag "RawUniswapV3Action"
// and PyUniswapV3Action under "PyUniswapV3Action", and the one way the pool reads the action a request
// carries.
#include "ombrelix/base/result.hpp"
#include "ombrelix/record/read_error.hpp"
#include "ombrelix/simulator/tx_request_payload.hpp"
#include "ombrelix/uniswap_v3/actions/user_or_raw.hpp"

namespace ombrelix::protocols {

// The pool action a payload holds: a raw or a user-level action as it is (recognised by its type), any
// other payload through its JSON value read as UserOrRaw (raw first). Fails with "data did not match any
// variant of untagged enum UserOrRaw" when the value is neither.
Result<uniswap_v3::UserOrRaw, record::ReadError> read_pool_action(const simulator::TxRequestPayload& payload);

}  // namespace ombrelix::protocols
