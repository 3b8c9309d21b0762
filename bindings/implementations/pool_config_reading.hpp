#pragma once
// How the native pool factory reads the configuration a script passes: every decimal.Decimal inside dicts,
// lists and tuples becomes its text (other containers are not entered), then the result is read as a record
// with the rules of Python objects.
#include <Python.h>

#include "bindings/module_error.hpp"
#include "bindings/py/ref.hpp"
#include "ombrelix/protocols/uniswap_v3/pool_factory_config.hpp"

namespace ombrelix::bindings {

// A new value with every instance of `decimal_class` found through dicts, lists and tuples (subclasses
// included) replaced by its str(): dicts, lists and tuples come back as new plain ones, anything else as the
// object itself. The input is never changed. A Python error on the way (an instance test or str() that
// raises, nesting beyond the interpreter's recursion limit) is left set and thrown as PyErrorSet.
py::Ref sanitize_py_value(PyObject* value, PyObject* decimal_class);

// One pool's start from a sanitised value: ObjectConversion with the reader's message.
Result<protocols::InitialState, ModuleError> read_initial_state(PyObject* sanitized);
// A pool-protocol configuration from a sanitised value: the simulation form, else the back-test form
// (ObjectConversion "data did not match any variant of untagged enum SimulationOrBacktest").
Result<protocols::UniswapV3FactoryConfig, ModuleError> read_factory_config(PyObject* sanitized);

}  // namespace ombrelix::bindings
