#pragma once
// Failed transactions as Python sees them. A step undoes and logs a failed transaction and goes on, and the
// log is off unless the user turns it on, so a call that steps a simulator (run, run_with_gil, run_to_dict,
// one step of an iteration) tells of them in RuntimeWarnings: one at the end of the first block that had any
// (that block's count and first failure), issued while the call runs, so that a filter that turns it into an
// error stops the call right there (a later call goes on from the next block); and, when later blocks of the
// call failed too, one more as the call ends, for the rest. Through the warnings module users filter them or
// turn them into errors.
#include <string>
#include <string_view>
#include <type_traits>

#include "bindings/module_error.hpp"
#include "bindings/py/ref.hpp"
#include "ombrelix/simulator/simulator.hpp"

namespace ombrelix::bindings {

// "1 transaction failed at block 7: <text>", "3 transactions failed at block 7 (each is logged at the warn
// level); the first: <text>", "3 transactions failed between blocks 7 and 9 (...); the first: <text>"; with
// `more`, "2 more transactions failed ...".
std::string failed_transactions_text(const simulator::FailedTransactions& failed, bool more = false);

// The warnings of one call that steps `simulator`.
class FailedTransactionsWarnings {
public:
    explicit FailedTransactionsWarnings(simulator::Simulator& simulator) : simulator_(simulator) {}

    // Whether the block just worked calls for the call's first warning: the step pauses after it.
    bool due() const noexcept { return !first_issued_ && simulator_.has_failed_transactions(); }
    // After a step: the first warning, when due. A warning turned into an error is raised (PyErrorSet).
    void after_step();
    // As the call ends: the failures not told yet, in one warning (the first, or one more).
    void at_end();
    // The same while the call fails anyway (a Python exception set, or a C++ exception on its way): that
    // failure stays the one raised, and a warning turned into an error is chained to it (py::warn_beside_failure).
    void at_end_beside_failure() noexcept;

private:
    std::string remaining_text();

    simulator::Simulator& simulator_;
    bool first_issued_ = false;
};

// Runs `call(warnings)`, which steps the simulator and returns a Result<T, ModuleError>, then warns of the
// transactions that failed in it and were not told yet, whatever way it ends; an error it returns is raised
// here, after the warning.
template <class Call>
auto with_failed_transactions_warnings(simulator::Simulator& simulator, Call&& call)
    -> std::invoke_result_t<Call&, FailedTransactionsWarnings&> {
    FailedTransactionsWarnings warnings(simulator);
    auto result = [&] {
        try {
            return call(warnings);
        } catch (...) {
            warnings.at_end_beside_failure();
            throw;
        }
    }();
    if (!result.ok()) {
        raise_error(std::move(result).error());
        warnings.at_end_beside_failure();
        py::throw_error_set();
    }
    warnings.at_end();
    return result;
}

}  // namespace ombrelix::bindings
