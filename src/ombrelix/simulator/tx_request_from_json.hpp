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

template <class P>
Result<TxRequest, Error> tx_request_from_json(const core::IdentifierOrAddr& protocol, core::SharedStr source,
                                              const core::EthAddr& sender, double order, const record::Value& json) {
    auto payload = record::from_value<P>(json, record::ValueFlavor::json_value());
    if (!payload.ok()) {
        const auto text = record::to_json(json);
        return err(Error(payload.error().text()).context("value: " + (text.ok() ? text.value() : text.error().text())));
    }
    return TxRequest{protocol, std::move(source), sender, order, make_payload(std::move(payload).value())};
}

}  // namespace ombrelix::simulator
