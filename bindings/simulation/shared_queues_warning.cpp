#include "bindings/simulation/shared_queues_warning.hpp"

#include <fmt/format.h>

#include "bindings/py/ref.hpp"
#include "bindings/py/warn.hpp"

namespace ombrelix::bindings {
namespace {

// The memo's mark that a fork of the call warned: a text, which no id the copy module keys the memo by equals.
PyObject* warned_key() {
    static PyObject* const key = PyUnicode_InternFromString("ombrelix.Simulator: shared queues told");
    return key;
}

}  // namespace

std::string shared_queues_text(std::size_t requests) {
    const bool one = requests == 1;
    return fmt::format(
        "Simulator forked while its actors' queues hold {} request{}: the queues are shared, and the first simulator "
        "to run takes {}",
        requests, one ? "" : "s", one ? "it" : "them");
}

void warn_of_shared_queues(const simulator::Simulator& forked, PyObject* memo) {
    const std::size_t requests = forked.queued_requests();
    if (requests == 0) return;
    PyObject* key = warned_key();
    if (!key) py::throw_error_set();
    const int warned = PyDict_Contains(memo, key);
    if (warned < 0) py::throw_error_set();
    if (warned == 1) return;
    if (PyDict_SetItem(memo, key, Py_True) < 0) py::throw_error_set();
    if (!py::warn_past(PyExc_RuntimeWarning, shared_queues_text(requests), "copy")) py::throw_error_set();
}

}  // namespace ombrelix::bindings
