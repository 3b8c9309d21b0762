#pragma once
// The request of a configured event's action: the action's call, a free-form JSON value, read as a
// GenericPayload for the protocol the action names, sent by the actor at order 0.
#include <string_view>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/core/eth_addr.hpp"
#include "ombrelix/core/identifier.hpp"
#include "ombrelix/core/identifier_or_addr.hpp"
#include "ombrelix/record/value.hpp"
#include "ombrelix/simulator/tx_request.hpp"

namespace ombrelix::simulator {

// Source "<first>.<second>.<action>"; "Generic request payload could not be parsed" (the reader's error as
// its cause) when `call` is no GenericPayload.
Result<TxRequest, Error> event_action_request(std::string_view first, std::string_view second,
                                              const core::IdentifierOrAddr& protocol, const record::Value& call,
                                              const core::Identifier& action, const core::EthAddr& sender);

}  // namespace ombrelix::simulator
