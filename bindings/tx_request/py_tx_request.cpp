/*
 * Implements the Python TxRequest class: a constructor and two static makers fill the five fields,
 * and plain read-write properties expose them. Nothing checks a value here, and no field is
 * derived from another after construction. debug_text gives the form that trace events print when
 * requests cross into the engine.
 */
#include "bindings/tx_request/py_tx_request.hpp"

#include <fmt/format.h>

#include "bindings/docstrings.hpp"
#include "bindings/py/slots.hpp"
#include "ombrelix/core/debug_formatter.hpp"
#include "ombrelix/simulator/address_from_name.hpp"
#include "ombrelix/simulator/float_texts.hpp"
#include "ombrelix/util/eip55.hpp"

namespace ombrelix::bindings {

// The order goes through debug_f64 and the payload is shown only by its object's address, so
// building this text calls no Python repr.
std::string PyTxRequest::debug_text() const {
    std::string out;
    core::DebugFormatter f(out);
    f.record("PyTxRequest")
        .field("protocol", protocol)
        .field("source", source)
        .field("sender", sender)
        .field("order", core::DebugRaw{simulator::debug_f64(order)})
        .field("payload", core::DebugRaw{fmt::format("Py({})", static_cast<const void*>(payload.get()))})
        .finish();
    return out;
}

namespace {

using T = PyTxRequest;

// Positional arguments are protocol, source, sender and payload. The order is always 0.0 here;
// new_with_order sets it.
T make(const py::Args& a) {
    std::string protocol = a.get<std::string>(0);
    std::string source = a.get<std::string>(1);
    std::string sender = a.get<std::string>(2);
    return {std::move(protocol), std::move(source), std::move(sender), 0.0, a.get<py::Ref>(3)};
}

// The sender is the wallet address the engine gives the actor named `source`.
py::Ref new_random(const py::Args& a) {
    std::string protocol = a.get<std::string>(0);
    std::string source = a.get<std::string>(1);
    py::Ref payload = a.get<py::Ref>(2);
    // The same source name always gives the same sender text, because it is derived from the name
    // alone.
    std::string sender = util::eip55_text(simulator::address_from_name(source));
    return py::wrap(T{std::move(protocol), std::move(source), std::move(sender), 0.0, std::move(payload)});
}

py::Ref new_with_order(const py::Args& a) {
    std::string protocol = a.get<std::string>(0);
    std::string source = a.get<std::string>(1);
    std::string sender = a.get<std::string>(2);
    // Any double is taken, including a negative one or NaN; it is only copied into the request.
    const double order = a.get<double>(3);
    return py::wrap(T{std::move(protocol), std::move(source), std::move(sender), order, a.get<py::Ref>(4)});
}

// Each string getter returns a copy, so changing the returned text from Python leaves the request
// unchanged.
std::string protocol(const T& t) { return t.protocol; }
std::string source(const T& t) { return t.source; }
std::string sender(const T& t) { return t.sender; }
double order(const T& t) { return t.order; }
py::Ref payload(const T& t) { return t.payload; }

// The setters are independent: after set_source, a sender made by new_random still names the old
// source's address.
void set_protocol(T& t, std::string v) { t.protocol = std::move(v); }
void set_source(T& t, std::string v) { t.source = std::move(v); }
void set_sender(T& t, std::string v) { t.sender = std::move(v); }
void set_order(T& t, double v) { t.order = v; }
void set_payload(T& t, py::Ref v) { t.payload = std::move(v); }

}  // namespace
}  // namespace ombrelix::bindings

namespace ombrelix::py {

template <>
ClassDef class_def<bindings::PyTxRequest>() {
    using namespace bindings;
    ClassDef def = documented_class(docs::ombrelix::TxRequest, "ombrelix", "ombrelix::tx_request::PyTxRequest");
    def.methods = {
        documented_static<&new_random>(docs::TxRequest::new_random),
        documented_static<&new_with_order>(docs::TxRequest::new_with_order),
    };
    def.getset = {
        documented_named_property<&protocol, &set_protocol>(docs::TxRequest::protocol),
        documented_named_property<&source, &set_source>(docs::TxRequest::source),
        documented_named_property<&sender, &set_sender>(docs::TxRequest::sender),
        documented_named_property<&order, &set_order>(docs::TxRequest::order),
        documented_named_property<&payload, &set_payload>(docs::TxRequest::payload),
    };
    // The Python constructor runs make, so TxRequest(...) always starts with an order of 0.0.
    def.slots = {constructor<&make>("TxRequest", docs::ombrelix::TxRequest.signature)};
    return def;
}

}  // namespace ombrelix::py
