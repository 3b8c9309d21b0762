/*
 * Builds the RuntimeWarning texts for failed transactions, fees not charged and requests no wallet
 * paid for, and issues them for one call that steps a simulator. Each tell first drains the
 * simulator's failure tally into this object's state. It then emits in a fixed order: tell_kind
 * for transactions, tell_kind for fees, then tell_unpaid. after_step tells only when due() holds.
 * at_end and at_end_beside_failure tell everything still untold; the latter goes through
 * warn_beside_failure and lets no exception escape.
 */
#include "bindings/simulation/failed_transactions_warning.hpp"

#include <string>
#include <utility>

#include "bindings/py/warn.hpp"
#include "ombrelix/util/eip55.hpp"

namespace ombrelix::bindings {
namespace {

// py::warn returns false when a filter turned the warning into an error; throw_error_set then
// raises that error as a C++ exception, which stops the stepping call.
void warn(const std::string& text) {
    if (!py::warn(PyExc_RuntimeWarning, text)) py::throw_error_set();
}

void warn_beside_failure(const std::string& text) { py::warn_beside_failure(PyExc_RuntimeWarning, text); }

// "<count>[ more] <one or many> <what happened> at block B: <first>", or with several, "... at block B" or
// "... between blocks B and C", then " (each is logged at the warn level); the first: <first>".
std::string tally_text(const simulator::FailureTally& tally, bool more, std::string_view one, std::string_view many,
                       std::string_view happened) {
    // The prefix shared by both shapes, e.g. count 3 with more set gives "3 more transactions
    // failed "; count 1 without more gives "1 transaction failed ".
    const std::string count = std::to_string(tally.count) + (more ? " more " : " ") +
                              std::string(tally.count == 1 ? one : many) + " " + std::string(happened) + " ";
    // A single failure is necessarily in one block, so it gets no range and no mention of the log.
    if (tally.count == 1) return count + "at block " + std::to_string(tally.first_block) + ": " + tally.first;
    // Several failures in one block name that block; otherwise first_block and last_block give the
    // range, e.g. 7 and 9 give "between blocks 7 and 9".
    const std::string blocks =
        tally.first_block == tally.last_block
            ? "at block " + std::to_string(tally.first_block)
            : "between blocks " + std::to_string(tally.first_block) + " and " + std::to_string(tally.last_block);
    return count + blocks + " (each is logged at the warn level); the first: " + tally.first;
}

}  // namespace

std::string failed_transactions_text(const simulator::FailureTally& failed, bool more) {
    return tally_text(failed, more, "transaction", "transactions", "failed");
}

std::string uncharged_fees_text(const simulator::FailureTally& uncharged, bool more) {
    return tally_text(uncharged, more, "fee", "fees", "could not be charged");
}

// The source's text appears twice, and the sender is shown in EIP-55 form.
std::string unpaid_requests_text(const simulator::UnpaidSources::First& first) {
    const std::string_view source = first.source.view();
    return "Requests from " + std::string(source) + " ran on " + std::string(first.protocol.text()) +
           " without a wallet paying: " + std::string(source) + " is no actor's name and its sender " +
           util::eip55_text(first.sender) + " has no wallet";
}

// Returns at once when nothing is untold, or when the first warning was already issued and the
// call is not ending. std::exchange empties untold before emit runs, so if emit raises, the same
// failures are not told again. A later count starts from zero.
void FailedTransactionsWarnings::tell_kind(Kind& kind, Text text, bool ending, Emit emit) {
    if (kind.untold.count == 0 || (kind.told && !ending)) return;
    // `more` is read before `told` is set, so the first warning says "N ..." and a later one says
    // "N more ...".
    const bool more = kind.told;
    kind.told = true;
    emit(text(std::exchange(kind.untold, {}), more));
}

void FailedTransactionsWarnings::tell(bool ending, Emit emit) {
    // take_failed_transactions moves the simulator's tally out, so each failure reaches this
    // object once, whichever of after_step or at_end asks first.
    simulator::FailedTransactions taken = simulator_.take_failed_transactions();
    transactions_.untold.append(std::move(taken.transactions));
    fees_.untold.append(std::move(taken.uncharged_fees));
    for (simulator::UnpaidSources::First& first : taken.unpaid.firsts) {
        // insert reports true only for a source not yet taken in this call, so each source is
        // queued at most once per call even if the simulator reports it again.
        if (unpaid_.taken.insert(first.source).second) unpaid_.untold.push_back(std::move(first));
    }
    // If emit raises here, the fees and unpaid sources stay untold in their members for a later
    // tell.
    tell_kind(transactions_, failed_transactions_text, ending, emit);
    tell_kind(fees_, uncharged_fees_text, ending, emit);
    tell_unpaid(unpaid_, emit);
}

void FailedTransactionsWarnings::tell_unpaid(Unpaid& unpaid, Emit emit) {
    // Each entry is popped before emit, so a warning raised as an error leaves only the sources
    // after it queued.
    while (!unpaid.untold.empty()) {
        const std::string text = unpaid_requests_text(unpaid.untold.front());
        unpaid.untold.pop_front();
        emit(text);
    }
}

// A block that brings nothing new to tell emits nothing, even when untold failures are waiting for
// at_end.
void FailedTransactionsWarnings::after_step() {
    if (due()) tell(false, warn);
}

void FailedTransactionsWarnings::at_end() { tell(true, warn); }

// tell can throw while building text; the catch swallows it, so the caller's own exception is the
// one that propagates.
void FailedTransactionsWarnings::at_end_beside_failure() noexcept {
    try {
        tell(true, warn_beside_failure);
    } catch (...) {
        // No text could be made (out of memory): the call's own failure is raised all the same.
    }
}

}  // namespace ombrelix::bindings
