#pragma once
// Transaction requests across the boundary: any Python object with the five attributes read into a
// PyTxRequest, a PyTxRequest turned into the engine's TxRequest (a dict payload becomes a GenericPayload,
// any other object a "PyObject" Payload) and back, and the (requests, next block) pairs that Python
// generators return. Everything here runs with the interpreter lock held.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "bindings/module_error.hpp"
#include "bindings/py/convert.hpp"
#include "bindings/tx_request/py_tx_request.hpp"
#include "ombrelix/simulator/tx_request.hpp"

namespace ombrelix::bindings {

// The attributes protocol, source, sender (str), order (a float, or what float() accepts) and payload (any
// object) of `obj`, looked up by interned names. A failed lookup is raised unchanged; a value of the wrong
// type raises TypeError "failed to extract field PyTxRequest.<name>" with the conversion's error as cause.
// Throws PyErrorSet.
PyTxRequest extract_py_tx_request(PyObject* obj);

// The engine's request: ParseError for a protocol that is neither an identifier nor an address,
// ParseAddrError for a sender that is no address, ObjectConversionError for a dict payload that is no
// GenericPayload, DownCastPayloadError for a payload without `__class__`, and the payload's own failure
// (StackBindingError, with its traceback) when reading `__class__` raises anything else.
Result<simulator::TxRequest, ModuleError> try_into(PyTxRequest&& request);
// The Python side of an engine request whose payload holds a Python object (the very object moves over);
// DownCastPayloadError for any other payload.
Result<PyTxRequest, ModuleError> try_from(simulator::TxRequest&& request);
// Every request converted in order; the first failure drops them all.
Result<std::vector<simulator::TxRequest>, ModuleError> collect_engine_requests(std::vector<PyTxRequest>&& requests);

// A (sequence, None or block) pair as Python generators return it, each item of the sequence read by
// `read_item`: TypeError "'list' object cannot be cast as 'tuple'", ValueError "expected tuple of length 2,
// but got tuple of length 3", TypeError "Can't extract `str` to `Vec`" for a str sequence, OverflowError
// for a block outside 0..2^64-1. Throws PyErrorSet.
template <class Item, class ReadItem>
std::pair<std::vector<Item>, std::optional<std::uint64_t>> read_sequence_pair(PyObject* obj, ReadItem&& read_item);

// The result of a generator's `next`: its requests read by their attributes, and the next block.
std::pair<std::vector<PyTxRequest>, std::optional<std::uint64_t>> read_next_result(PyObject* obj);

// ---- implementation

void check_pair(PyObject* obj);
// The length of a sequence, when Python gives it, for reserving (0 otherwise); an interrupt raised on the way
// is raised (PyErrorSet).
Py_ssize_t sequence_length_hint(PyObject* obj);

template <class Item, class ReadItem>
std::pair<std::vector<Item>, std::optional<std::uint64_t>> read_sequence_pair(PyObject* obj, ReadItem&& read_item) {
    check_pair(obj);
    PyObject* items = PyTuple_GET_ITEM(obj, 0);
    py::check_sequence(items);
    std::vector<Item> out;
    if (PyList_CheckExact(items) || PyTuple_CheckExact(items)) {
        // By index, without an iterator object (the common result is a list, often empty); the size is read
        // again at each step, as reading an item may run Python code that changes the list.
        for (Py_ssize_t i = 0; i < PySequence_Fast_GET_SIZE(items); ++i) {
            const py::Ref item = py::Ref::borrow(PySequence_Fast_GET_ITEM(items, i));
            out.push_back(read_item(item.get()));
        }
        return {std::move(out), py::from_py<std::optional<std::uint64_t>>(PyTuple_GET_ITEM(obj, 1))};
    }
    out.reserve(static_cast<std::size_t>(sequence_length_hint(items)));
    py::Ref iterator = py::Ref::check(PyObject_GetIter(items));
    while (py::Ref item = py::Ref::steal(PyIter_Next(iterator.get()))) out.push_back(read_item(item.get()));
    if (PyErr_Occurred()) py::throw_error_set();
    return {std::move(out), py::from_py<std::optional<std::uint64_t>>(PyTuple_GET_ITEM(obj, 1))};
}

}  // namespace ombrelix::bindings

template <>
struct ombrelix::py::FromPy<ombrelix::bindings::PyTxRequest> {
    static ombrelix::bindings::PyTxRequest convert(PyObject* obj) {
        return ombrelix::bindings::extract_py_tx_request(obj);
    }
};
