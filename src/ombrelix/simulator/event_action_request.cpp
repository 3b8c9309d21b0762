/*
 * Turns one configured event action into a transaction request. The action's `call` value is
 * parsed into a GenericPayload. The two text parts and the action's identifier are joined into the
 * request's source, and the request gets a fixed order.
 */
#include "ombrelix/simulator/event_action_request.hpp"

#include <string>

#include "ombrelix/record/record.hpp"
#include "ombrelix/simulator/generic_payload.hpp"

namespace ombrelix::simulator {

Result<TxRequest, Error> event_action_request(std::string_view first, std::string_view second,
                                              const core::IdentifierOrAddr& protocol, const record::Value& call,
                                              const core::Identifier& action, const core::EthAddr& sender) {
    // Parses the free-form `call` with the JSON value flavor, so any JSON map with a name and args
    // can become the payload.
    auto payload = record::from_value<GenericPayload>(call, record::ValueFlavor::json_value());
    if (!payload.ok()) return err(Error("Generic request payload could not be parsed", {payload.error().text()}));
    // For example, "pool", "swap" and action "buy" give the source "pool.swap.buy".
    std::string source = std::string(first) + "." + std::string(second) + "." + std::string(action.text());
    // Order 0.0 puts every event action on equal footing, so the mem pool's rank and arrival keys
    // decide among them.
    return TxRequest{protocol, core::SharedStr(std::move(source)), sender, 0.0,
                     make_payload(std::move(payload).value())};
}

}  // namespace ombrelix::simulator
