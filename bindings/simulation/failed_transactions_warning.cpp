#include "bindings/simulation/failed_transactions_warning.hpp"

#include <string>

#include "bindings/py/warn.hpp"

namespace ombrelix::bindings {
namespace {

void warn(const std::string& text) {
    if (!py::warn(PyExc_RuntimeWarning, text)) py::throw_error_set();
}

}  // namespace

std::string failed_transactions_text(const simulator::FailedTransactions& failed, bool more) {
    const std::string count = std::to_string(failed.count) + (more ? " more" : "");
    if (failed.count == 1) {
        return count + " transaction failed at block " + std::to_string(failed.first_block) + ": " + failed.first_error;
    }
    const std::string blocks =
        failed.first_block == failed.last_block
            ? "at block " + std::to_string(failed.first_block)
            : "between blocks " + std::to_string(failed.first_block) + " and " + std::to_string(failed.last_block);
    return count + " transactions failed " + blocks +
           " (each is logged at the warn level); the first: " + failed.first_error;
}

void FailedTransactionsWarnings::after_step() {
    if (!due()) return;
    first_issued_ = true;
    warn(failed_transactions_text(simulator_.take_failed_transactions()));
}

std::string FailedTransactionsWarnings::remaining_text() {
    const simulator::FailedTransactions failed = simulator_.take_failed_transactions();
    if (failed.count == 0) return {};
    const bool more = first_issued_;
    first_issued_ = true;
    return failed_transactions_text(failed, more);
}

void FailedTransactionsWarnings::at_end() {
    if (const std::string text = remaining_text(); !text.empty()) warn(text);
}

void FailedTransactionsWarnings::at_end_beside_failure() noexcept {
    try {
        const std::string text = remaining_text();
        if (!text.empty()) py::warn_beside_failure(PyExc_RuntimeWarning, text);
    } catch (...) {
        // No text could be made (out of memory): the call's own failure is raised all the same.
    }
}

}  // namespace ombrelix::bindings
