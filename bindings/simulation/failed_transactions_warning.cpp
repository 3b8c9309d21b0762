#include "bindings/simulation/failed_transactions_warning.hpp"

#include <string>

namespace ombrelix::bindings {

std::string failed_transactions_text(const simulator::FailedTransactions& failed) {
    if (failed.count == 1) {
        return "1 transaction failed at block " + std::to_string(failed.first_block) + ": " + failed.first_error;
    }
    return std::to_string(failed.count) + " transactions failed between blocks " + std::to_string(failed.first_block) +
           " and " + std::to_string(failed.last_block) +
           " (each is logged at the warn level); the first: " + failed.first_error;
}

void warn_failed_transactions(const simulator::FailedTransactions& failed) {
    if (failed.count == 0) return;
    if (PyErr_WarnEx(PyExc_RuntimeWarning, failed_transactions_text(failed).c_str(), 1) < 0) py::throw_error_set();
}

void warn_failed_transactions_beside_failure(const simulator::FailedTransactions& failed) noexcept {
    if (failed.count == 0) return;
    try {
        const std::string text = failed_transactions_text(failed);
        PyObject* raised = PyErr_GetRaisedException();
        if (PyErr_WarnEx(PyExc_RuntimeWarning, text.c_str(), 1) < 0) PyErr_WriteUnraisable(nullptr);
        PyErr_SetRaisedException(raised);
    } catch (...) {
        // No text could be made (out of memory): the call's own failure is raised all the same.
    }
}

}  // namespace ombrelix::bindings
