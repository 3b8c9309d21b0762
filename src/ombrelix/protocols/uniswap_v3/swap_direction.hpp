#pragma once
// Which transactions are swaps, in which direction, and whether they carry a price limit: what the native
// pool's execution-cost transformer asks before it gives a swap a limit.
#include <optional>

#include "ombrelix/core/identifier_or_addr.hpp"
#include "ombrelix/num/uint.hpp"
#include "ombrelix/simulator/protocol_states.hpp"
#include "ombrelix/simulator/tx_request.hpp"

namespace ombrelix::protocols {

struct SwapDirection {
    bool zero_for_one = false;  // token0 is sold for token1
    bool has_limit = false;     // the swap carries its own price limit (it is "protected")

    friend bool operator==(const SwapDirection&, const SwapDirection&) = default;
};

// The direction of a swap payload: a user-level swap (Amount0In and Amount1Out sell token0; a limit as a
// price or a square-root price) or a RawSwap (its flag; a limit when sqrt_price_limit_x96 is present), as
// the pool's reader finds them in the payload (pool_action_in); or a generic payload named exactly
// "raw_swap", looked at without reading it as an action: its "zero_for_one" argument when that is a
// boolean, a limit when a "sqrt_price_limit_x96" argument is present, whatever its value (so a swap the
// pool would refuse still gets a limit). Anything else: none.
std::optional<SwapDirection> swap_direction(const simulator::TxRequestPayload& payload);

// The current square-root price of the native pool `protocol` names, or none when its state is not a
// native pool's.
std::optional<num::U160> native_pool_sqrt_price(const simulator::ProtocolStates& states,
                                                const core::IdentifierOrAddr& protocol);

// The direction of a swap the transformer acts on: the request's payload is a swap, it carries no limit
// or `apply_to_unprotected_only` is false, and its protocol's state is a native pool's; none otherwise.
std::optional<bool> applicable_swap(bool apply_to_unprotected_only, const simulator::TxRequest& request,
                                    const simulator::ProtocolStates& states);

}  // namespace ombrelix::protocols
