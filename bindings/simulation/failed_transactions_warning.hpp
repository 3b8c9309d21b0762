#pragma once
// Failed transactions and fees not charged as Python sees them. A step undoes and logs a failed transaction,
// and logs a fee it could not charge, and goes on, and the log is off unless the user turns it on, so a call
// that steps a simulator (run, run_with_gil, run_to_dict, one step of an iteration) tells of them in
// RuntimeWarnings, of each kind on its own: one at the end of the first block that had any (that block's
// count and first one), issued while the call runs, so that a filter that turns it into an error stops the
// call right there (a later call goes on from the next block); and, when later blocks of the call had more,
// one more as the call ends, for the rest. Through the warnings module users filter them or turn them into
// errors.
//
// Requests that ran without a wallet paying, from a source that is no actor's name (failed_transactions.hpp),
// are told in the same way, one RuntimeWarning per source in each call, at the end of the block the source's
// first such request ran in.
#include <deque>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_set>

#include "bindings/module_error.hpp"
#include "bindings/py/ref.hpp"
#include "ombrelix/simulator/simulator.hpp"

namespace ombrelix::bindings {

// "1 transaction failed at block 7: <text>", "3 transactions failed at block 7 (each is logged at the warn
// level); the first: <text>", "3 transactions failed between blocks 7 and 9 (...); the first: <text>"; with
// `more`, "2 more transactions failed ...".
std::string failed_transactions_text(const simulator::FailureTally& failed, bool more = false);
// The same of fees: "1 fee could not be charged at block 7: 6 USDC from <sender>: <why>", "3 fees could not
// be charged at block 7 (each is logged at the warn level); the first: ...", "2 more fees could not be
// charged between blocks 8 and 9 (...); the first: ...".
std::string uncharged_fees_text(const simulator::FailureTally& uncharged, bool more = false);
// Of a source whose requests no wallet paid for: "Requests from alcie ran on pool without a wallet paying: alcie
// is no actor's name and its sender 0x... has no wallet".
std::string unpaid_requests_text(const simulator::UnpaidSources::First& first);

// The warnings of one call that steps `simulator`.
class FailedTransactionsWarnings {
public:
    explicit FailedTransactionsWarnings(simulator::Simulator& simulator) : simulator_(simulator) {}

    // Whether the block just worked calls for the call's first warning of a kind: the step pauses after it.
    bool due() const noexcept {
        const simulator::FailedTransactions& tally = simulator_.failed_transactions();
        return (!transactions_.told && tally.transactions.count != 0) ||
               (!fees_.told && tally.uncharged_fees.count != 0) || unpaid_.due(tally.unpaid);
    }
    // After a step: the first warning of each kind, when due. A warning turned into an error is raised
    // (PyErrorSet).
    void after_step();
    // As the call ends: what was not told yet, in one warning of each kind (the first, or one more).
    void at_end();
    // The same while the call fails anyway (a Python exception set, or a C++ exception on its way): that
    // failure stays the one raised, and a warning turned into an error is chained to it (py::warn_beside_failure).
    void at_end_beside_failure() noexcept;

private:
    // One kind in this call: whether its first warning was issued, and what it has not told yet.
    struct Kind {
        bool told = false;
        simulator::FailureTally untold;
    };
    // The sources of requests no wallet paid for in this call: every one taken from the simulator's tally, and
    // those of them not told yet.
    struct Unpaid {
        std::unordered_set<core::SharedStr> taken;
        std::deque<simulator::UnpaidSources::First> untold;

        bool due(const simulator::UnpaidSources& tally) const noexcept {
            for (const auto& first : tally.firsts)
                if (!taken.contains(first.source)) return true;
            return false;
        }
    };
    using Text = std::string (*)(const simulator::FailureTally&, bool);
    using Emit = void (*)(const std::string&);

    // Moves the simulator's tally into the kinds, then tells each kind that has something to tell: only the
    // first warning unless `ending`, but every source not told yet. `emit` issues one warning; when it raises,
    // the warnings after it are kept.
    void tell(bool ending, Emit emit);
    static void tell_kind(Kind& kind, Text text, bool ending, Emit emit);
    static void tell_unpaid(Unpaid& unpaid, Emit emit);

    simulator::Simulator& simulator_;
    Kind transactions_;
    Kind fees_;
    Unpaid unpaid_;
};

// Runs `call(warnings)`, which steps the simulator and returns a Result<T, ModuleError>, then warns of the
// transactions that failed in it and the fees not charged that were not told yet, whatever way it ends; an
// error it returns is raised here, after the warnings.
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
