/*
 * Implements the configuration reading declared in pool_config_reading.hpp. sanitize_py_value is
 * the one entry point of the walk: it checks for a Decimal first, then rebuilds dicts through
 * sanitize_dict and lists or tuples through sanitize_items, and each of these calls back into it
 * for every key, value or item. A RecursionGuard is taken once per level, so deep nesting fails
 * with the interpreter's own recursion error. read_sanitized then turns a reader failure into an
 * ObjectConversion ModuleError.
 */
#include "bindings/implementations/pool_config_reading.hpp"

#include "bindings/py/record_value.hpp"
#include "ombrelix/protocols/uniswap_v3/pool_factory_config_form.hpp"

namespace ombrelix::bindings {
namespace {

// Leaves the interpreter's recursion count as it found it, however the walk ends.
class RecursionGuard {
public:
    // Counts one level against the recursion limit; past the limit the interpreter's
    // RecursionError is set and thrown, and the destructor still pairs with the successful enter.
    RecursionGuard() {
        if (Py_EnterRecursiveCall(" while sanitizing a configuration") != 0) py::throw_error_set();
    }
    ~RecursionGuard() { Py_LeaveRecursiveCall(); }
    RecursionGuard(const RecursionGuard&) = delete;
    RecursionGuard& operator=(const RecursionGuard&) = delete;
};

// Keys are sanitised too, so a Decimal key becomes a text key; if Decimal("1") and "1" are both
// keys, the later one's value is the one kept.
py::Ref sanitize_dict(PyObject* dict, PyObject* decimal_class) {
    py::Ref out = py::Ref::check(PyDict_New());
    py::Ref items = py::Ref::check(PyMapping_Items(dict));  // the mapping's own order (OrderedDict too)
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(items.get()); ++i) {
        PyObject* item = PyList_GET_ITEM(items.get(), i);
        py::Ref key = sanitize_py_value(PyTuple_GET_ITEM(item, 0), decimal_class);
        py::Ref value = sanitize_py_value(PyTuple_GET_ITEM(item, 1), decimal_class);
        if (PyDict_SetItem(out.get(), key.get(), value.get()) < 0) py::throw_error_set();
    }
    return out;
}

std::vector<py::Ref> sanitize_items(PyObject* sequence, PyObject* decimal_class) {
    // For a list or tuple this hands back the object itself, so the items are read in place
    // without a copy.
    py::Ref fast = py::Ref::check(PySequence_Fast(sequence, "a list or tuple"));
    std::vector<py::Ref> items;
    for (Py_ssize_t i = 0; i < PySequence_Fast_GET_SIZE(fast.get()); ++i) {
        items.push_back(sanitize_py_value(PySequence_Fast_GET_ITEM(fast.get(), i), decimal_class));
    }
    return items;
}

}  // namespace

// The guard is taken before the type checks, so even a leaf value counts one level.
py::Ref sanitize_py_value(PyObject* value, PyObject* decimal_class) {
    RecursionGuard guard;
    const int is_decimal = PyObject_IsInstance(value, decimal_class);
    if (is_decimal < 0) py::throw_error_set();
    if (is_decimal) return py::Ref::check(PyObject_Str(value));
    // PyDict_Check accepts subclasses, so an OrderedDict comes back as a plain dict.
    if (PyDict_Check(value)) return sanitize_dict(value, decimal_class);
    if (PyList_Check(value) || PyTuple_Check(value)) {
        // All items are sanitised before the new container exists, so a failure part way leaves no
        // half-filled list or tuple behind.
        std::vector<py::Ref> items = sanitize_items(value, decimal_class);
        const auto n = static_cast<Py_ssize_t>(items.size());
        // A namedtuple passes PyTuple_Check and comes back as a plain tuple of the same length.
        const bool list = PyList_Check(value);
        py::Ref out = py::Ref::check(list ? PyList_New(n) : PyTuple_New(n));
        for (Py_ssize_t i = 0; i < n; ++i) {
            PyObject* item = items[static_cast<size_t>(i)].release();  // stolen by the container
            if (list)
                PyList_SET_ITEM(out.get(), i, item);
            else
                PyTuple_SET_ITEM(out.get(), i, item);
        }
        return out;
    }
    // Any other object, a set included, comes back as itself with a new reference, its contents
    // untouched.
    return py::Ref::borrow(value);
}

template <class T>
Result<T, ModuleError> read_sanitized(PyObject* sanitized) {
    auto read = py::read_record<T>(sanitized);
    // The reader's message becomes the ModuleError's text unchanged.
    if (!read) return err(ModuleError(ModuleErrorKind::ObjectConversion, read.error().text()));
    return std::move(read).value();
}

Result<protocols::InitialState, ModuleError> read_initial_state(PyObject* sanitized) {
    return read_sanitized<protocols::InitialState>(sanitized);
}

Result<protocols::UniswapV3FactoryConfig, ModuleError> read_factory_config(PyObject* sanitized) {
    return read_sanitized<protocols::UniswapV3FactoryConfig>(sanitized);
}

}  // namespace ombrelix::bindings
