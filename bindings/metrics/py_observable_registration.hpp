#pragma once
// The Python class ObservableRegistration: the registration record lent, writable, to a Python protocol's
// or generator's `register` call. Each add method appends to it; a failing one appends nothing.
#include "bindings/py/classes.hpp"
#include "ombrelix/core/owned_ref.hpp"
#include "ombrelix/fields/observable_registration.hpp"

namespace ombrelix::bindings {

struct PyObservableRegistration {
    core::MutRefHandle<fields::ObservableRegistration> inner;
};

}  // namespace ombrelix::bindings

template <>
ombrelix::py::ClassDef ombrelix::py::class_def<ombrelix::bindings::PyObservableRegistration>();
