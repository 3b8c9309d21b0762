#pragma once
// Failed transactions as Python sees them. A step undoes and logs a failed transaction and goes on, and the
// log is off unless the user turns it on, so a call that steps a simulator (run, run_with_gil, run_to_dict,
// iteration) ends with one RuntimeWarning when transactions failed in it: their number, the blocks of the
// first and the last, and the first failure's text. Through the warnings module users filter it or turn it
// into an error.
#include <string>
#include <type_traits>

#include "bindings/module_error.hpp"
#include "bindings/py/ref.hpp"
#include "ombrelix/simulator/simulator.hpp"

namespace ombrelix::bindings {

// "1 transaction failed at block 7: <text>", "3 transactions failed between blocks 7 and 9 (...); the
// first: <text>".
std::string failed_transactions_text(const simulator::FailedTransactions& failed);

// The warning for `failed` (none when nothing failed). A warning turned into an error is raised (PyErrorSet).
void warn_failed_transactions(const simulator::FailedTransactions& failed);
// The same while the call fails anyway (a Python exception set, or a C++ exception on its way): that failure
// stays the one raised, and a warning turned into an error is reported as unraisable instead.
void warn_failed_transactions_beside_failure(const simulator::FailedTransactions& failed) noexcept;

// Runs `call`, which steps `simulator` and returns a Result<T, ModuleError>, then warns of the transactions
// that failed in it, whatever way it ends; an error it returns is raised here, after the warning.
template <class Call>
auto warning_of_failed_transactions(simulator::Simulator& simulator, Call&& call) -> std::invoke_result_t<Call&> {
    auto result = [&] {
        try {
            return call();
        } catch (...) {
            warn_failed_transactions_beside_failure(simulator.take_failed_transactions());
            throw;
        }
    }();
    if (!result.ok()) {
        raise_error(std::move(result).error());
        warn_failed_transactions_beside_failure(simulator.take_failed_transactions());
        py::throw_error_set();
    }
    warn_failed_transactions(simulator.take_failed_transactions());
    return result;
}

}  // namespace ombrelix::bindings
