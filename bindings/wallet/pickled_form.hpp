#pragma once
// The pickled form of the small value classes (token metadata, position tokens): the MessagePack bytes of
// their record in its positional form, read back from either form (bytes after the value are ignored).
#include <utility>

#include "bindings/py/convert.hpp"
#include "ombrelix/record/record.hpp"

namespace ombrelix::bindings {

template <class T>
py::Ref pickled(const T& record) {
    return py::bytes_to_py(record::to_msgpack(record));
}

// The record in `state`: TypeError when it is no bytes, ValueError with the decoder's text when they do not
// hold one.
template <class T>
T unpickled(PyObject* state) {
    auto read = record::from_msgpack<T>(py::bytes_of(state));
    if (!read) py::raise_value_error(read.error().text());
    return std::move(read).value();
}

}  // namespace ombrelix::bindings
