#pragma once
// A request for `protocol` whose payload is read from a JSON value as the protocol's payload type P (what
// build_tx_payload does for protocols whose payloads have a record form). A value that is no P fails with
// the reader's error under the context "value: " and the value as compact JSON.
#include <string>
#include <utility>

#include "ombrelix/base/error.hpp"
#include "ombrelix/record/record.hpp"
#include "ombrelix/simulator/tx_request.hpp"

namespace ombrelix::simulator {

// The context under which a reader's refusal of a payload value is reported: "value: " and the value as
// compact JSON.
inline std::string refused_value_context(const record::Value& json) {
    const auto text = record::to_json(json);
    return "value: " + (text.ok() ? text.value() : text.error().text());
}

template <class P>
Result<TxRequest, Error> tx_request_from_json(const core::IdentifierOrAddr& protocol, core::SharedStr source,
                                              const core::EthAddr& sender, double order, const record::Value& json) {
    auto payload = record::from_value<P>(json, record::ValueFlavor::json_value());
    if (!payload.ok()) return err(Error(payload.error().text()).context(refused_value_context(json)));
    return TxRequest{protocol, std::move(source), sender, order, make_payload(std::move(payload).value())};
}

}  // namespace ombrelix::simulator
