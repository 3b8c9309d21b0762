/*
 * Converts transaction requests between the Python and engine forms. extract_py_tx_request reads
 * any Python object into a PyTxRequest, either from the class's own fields or one attribute at a
 * time. try_into parses the protocol and sender and turns the payload into an engine payload: a
 * dict becomes a GenericPayload, and any other object with a readable __class__ is held as it is.
 * try_from goes the other way, but only for requests whose payload holds a Python object. Both run
 * in a TRACE span and end with a return event.
 */
#include "bindings/tx_request/tx_request_conversions.hpp"

#include <array>
#include <string>

#include "bindings/payload/payload.hpp"
#include "bindings/py/interrupt.hpp"
#include "bindings/py/lookup.hpp"
#include "bindings/py/record_value.hpp"
#include "bindings/trace_return.hpp"
#include "bindings/tx_request/sender_text.hpp"
#include "ombrelix/record/value_reader.hpp"
#include "ombrelix/simulator/generic_payload.hpp"

namespace ombrelix::bindings {
namespace {

constexpr std::string_view kTarget = "ombrelix::tx_request";

// Each Field indexes both kFieldNames and the interned names, so the two orders must match.
enum Field { kProtocol, kSource, kSender, kOrder, kPayload, kFieldCount };
constexpr std::array<const char*, kFieldCount> kFieldNames = {"protocol", "source", "sender", "order", "payload"};

// The five attribute names, interned once for the process.
PyObject* field_name(Field field) {
    // Initialised once, on first use; the strings are released from their Refs and live for the
    // rest of the process.
    static const std::array<PyObject*, kFieldCount> names = [] {
        std::array<PyObject*, kFieldCount> out{};
        for (std::size_t i = 0; i < kFieldCount; ++i)
            out[i] = py::Ref::check(PyUnicode_InternFromString(kFieldNames[i])).release();
        return out;
    }();
    return names[field];
}

// Replaces the TypeError being raised by "failed to extract field PyTxRequest.<name>", caused by it.
[[noreturn]] void raise_field_error(Field field) {
    // The pending error is taken out first so it can become the new TypeError's cause.
    py::Ref cause = py::take_raised_exception();
    const std::string message = std::string("failed to extract field PyTxRequest.") + kFieldNames[field];
    // For example, an order attribute holding "abc" raises "failed to extract field
    // PyTxRequest.order", caused by the float conversion's error.
    py::Ref error = py::Ref::check(PyObject_CallOneArg(PyExc_TypeError, py::to_py(message).get()));
    PyException_SetCause(error.get(), cause.release());
    PyErr_SetRaisedException(error.release());
    py::throw_error_set();
}

template <class V>
V read_field(PyObject* obj, Field field) {
    // A missing attribute raises its own error unchanged; only a failed conversion of the value is
    // reworded.
    py::Ref value = py::Ref::check(PyObject_GetAttr(obj, field_name(field)));
    try {
        return py::from_py<V>(value.get());
    } catch (const py::PyErrorSet&) {
        raise_field_error(field);
    }
}

ModuleError conversion_error(const record::ReadError& error) {
    return ModuleError(ModuleErrorKind::ObjectConversion, error.text());
}

// A dict payload's GenericPayload: keys must be str, "name" and "args" read, other entries skipped unread.
Result<simulator::GenericPayload, ModuleError> generic_payload_of(PyObject* dict) {
    // PyDict_Items returns a new list of (key, value) tuples, so the unchecked list and tuple
    // macros below are valid.
    py::Ref items = py::Ref::check(PyDict_Items(dict));
    record::Value fields = record::Value::map();
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(items.get()); ++i) {
        PyObject* pair = PyList_GET_ITEM(items.get(), i);
        PyObject* key = PyTuple_GET_ITEM(pair, 0);
        // Keys are checked before the name filter, so {1: x, "name": "swap"} fails even though the
        // key 1 would be skipped.
        if (!PyUnicode_Check(key)) return err(conversion_error(record::ReadError("dict keys must have type str")));
        std::string name = py::from_py<std::string>(key);
        // Values of the skipped entries are never converted, so they may hold anything.
        if (name != "name" && name != "args") continue;
        auto value = py::record_value_of(PyTuple_GET_ITEM(pair, 1));
        if (!value.ok()) return err(conversion_error(value.error()));
        fields.push_entry(record::Value::str(std::move(name)), std::move(value).value());
    }
    record::ValueReader reader(fields, py::python_flavor());
    auto payload = record::read_new<simulator::GenericPayload>(reader);
    if (!payload.ok()) return err(conversion_error(payload.error()));
    return std::move(payload).value();
}

// Whether the payload can be held as a Python object: one whose `__class__` can be read. Reading it runs the
// payload's own code (a `__getattribute__`, a `__class__` property, as proxies and mocks have): what that raises
// besides the AttributeError of a missing attribute is the payload's failure (an interrupt is kept).
Result<bool, ModuleError> has_class(PyObject* payload) {
    static PyObject* const class_name = py::Ref::check(PyUnicode_InternFromString("__class__")).release();
    try {
        return static_cast<bool>(py::optional_attr(payload, class_name));
    } catch (const py::PyErrorSet&) {
        return err(ModuleError::from_failed_call());
    }
}

Result<std::unique_ptr<simulator::TxRequestPayload>, ModuleError> engine_payload(py::Ref payload) {
    // PyDict_Check also accepts dict subclasses, which therefore take the GenericPayload path too.
    if (PyDict_Check(payload.get())) return simulator::make_payload(OMBRELIX_TRY(generic_payload_of(payload.get())));
    // An object without __class__ gives DownCastPayload; an error raised while reading it returns
    // that failure instead.
    if (!OMBRELIX_TRY(has_class(payload.get()))) return err(ModuleError(ModuleErrorKind::DownCastPayload));
    return simulator::make_payload(Payload{HeldObject::steal(std::move(payload))});
}

Result<simulator::TxRequest, ModuleError> convert_into(PyTxRequest&& request) {
    // Order matters: the protocol is checked first, then the sender, and only then the payload,
    // whose conversion can run Python code. If both texts are bad, only the protocol error is
    // reported.
    auto protocol = core::IdentifierOrAddr::create(request.protocol);
    if (!protocol.ok()) return err(ModuleError(ModuleErrorKind::Parse, protocol.error().text()));
    // The source text is kept as it is, without checking.
    core::SharedStr source(request.source);
    auto sender = core::EthAddr::parse(request.sender);
    if (!sender.ok()) return err(ModuleError(ModuleErrorKind::ParseAddr, sender.error().text()));
    auto payload = OMBRELIX_TRY(engine_payload(std::move(request.payload)));
    return simulator::TxRequest{std::move(protocol).value(), std::move(source), sender.value(), request.order,
                                std::move(payload)};
}

Result<PyTxRequest, ModuleError> convert_from(simulator::TxRequest&& request) {
    // A request with no payload, or with a payload that does not hold a Python object, gives
    // DownCastPayload.
    Payload* held = request.payload ? request.payload->get_if<Payload>() : nullptr;
    if (held == nullptr) return err(ModuleError(ModuleErrorKind::DownCastPayload));
    return PyTxRequest{std::string(request.protocol.text()), std::string(request.source.view()),
                       sender_text(request.sender), request.order, std::move(held->inner).take()};
}

}  // namespace

PyTxRequest extract_py_tx_request(PyObject* obj) {
    // An exact type match only: a subclass goes through attribute reads, so any properties it
    // overrides are honoured.
    if (Py_IS_TYPE(obj, py::type_of<PyTxRequest>())) {
        // The class's own attributes give its fields: read them without a lookup each.
        py::Borrowed<PyTxRequest> request(obj);
        return PyTxRequest{request->protocol, request->source, request->sender, request->order, request->payload};
    }
    // Read in this order; the first field that fails raises, and the later fields are not read.
    std::string protocol = read_field<std::string>(obj, kProtocol);
    std::string source = read_field<std::string>(obj, kSource);
    std::string sender = read_field<std::string>(obj, kSender);
    const double order = read_field<double>(obj, kOrder);
    return PyTxRequest{std::move(protocol), std::move(source), std::move(sender), order,
                       py::Ref::check(PyObject_GetAttr(obj, field_name(kPayload)))};
}

Result<simulator::TxRequest, ModuleError> try_into(PyTxRequest&& request) {
    const log::Span span(log::Level::Trace, kTarget, "try_into");
    auto result = convert_into(std::move(request));
    // The debug text is built only if the trace event is enabled, so a disabled TRACE level costs
    // no formatting.
    trace_return(kTarget, [&] {
        return result_debug_text(
            result, [](const simulator::TxRequest& r) { return r.debug_text(); },
            [](const ModuleError& e) { return e.debug(); });
    });
    return result;
}

Result<PyTxRequest, ModuleError> try_from(simulator::TxRequest&& request) {
    const log::Span span(log::Level::Trace, kTarget, "try_from");
    auto result = convert_from(std::move(request));
    trace_return(kTarget, [&] {
        return result_debug_text(
            result, [](const PyTxRequest& r) { return r.debug_text(); },
            [](const ModuleError& e) { return e.debug(); });
    });
    return result;
}

Result<std::vector<simulator::TxRequest>, ModuleError> collect_engine_requests(std::vector<PyTxRequest>&& requests) {
    std::vector<simulator::TxRequest> out;
    out.reserve(requests.size());
    // Stops at the first failure and returns its error; for example, with three requests and a bad
    // second one, the converted first is dropped.
    for (PyTxRequest& request : requests) out.push_back(OMBRELIX_TRY(try_into(std::move(request))));
    return out;
}

void check_pair(PyObject* obj) {
    // A list is a cast error; a tuple of three raises "expected tuple of length 2, but got tuple
    // of length 3".
    if (!PyTuple_Check(obj)) py::raise_cast_error(obj, "tuple");
    const Py_ssize_t size = PyTuple_GET_SIZE(obj);
    if (size != 2) py::raise_value_error("expected tuple of length 2, but got tuple of length " + std::to_string(size));
}

Py_ssize_t sequence_length_hint(PyObject* obj) {
    const Py_ssize_t size = PySequence_Size(obj);
    // The size is only a hint for reserving space: a negative size means it could not be read.
    if (size >= 0) return size;
    // A length that cannot be read reserves nothing; an interrupt ends the reading.
    py::clear_raised_exception();
    py::raise_kept_interrupt();
    return 0;
}

std::pair<std::vector<PyTxRequest>, std::optional<std::uint64_t>> read_next_result(PyObject* obj) {
    // Each element of the pair's sequence goes through extract_py_tx_request, so any object with
    // the five attributes is accepted.
    return read_sequence_pair<PyTxRequest>(obj, &extract_py_tx_request);
}

}  // namespace ombrelix::bindings
