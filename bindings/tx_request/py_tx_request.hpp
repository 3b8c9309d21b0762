#pragma once
// The Python class TxRequest: one transaction request as Python code builds and reads it (protocol, source
// and sender texts, an order and any payload object). Nothing is checked here: the texts and the payload are
// read when the request crosses into the engine (tx_request_conversions.hpp).
#include <string>

#include "bindings/py/classes.hpp"

namespace ombrelix::bindings {

struct PyTxRequest {
    std::string protocol;
    std::string source;
    std::string sender;
    double order = 0.0;
    py::Ref payload;

    // PyTxRequest { protocol: "pool", source: "alice", sender: "0x..", order: 0.0, payload: Py(0x..) }.
    std::string debug_text() const;
};

}  // namespace ombrelix::bindings

template <>
ombrelix::py::ClassDef ombrelix::py::class_def<ombrelix::bindings::PyTxRequest>();
