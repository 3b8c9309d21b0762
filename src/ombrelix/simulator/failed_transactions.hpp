#pragma once
// What went wrong in the transactions since the tally was last taken, and the run went on past: the
// transactions that failed (each undone and logged) and the fees that could not be charged (each left
// uncharged and logged). Neither is an error of the run, so this is how a caller learns of them without
// reading the log (the Python run methods warn with it).
#include <cstdint>
#include <string>
#include <utility>

#include "ombrelix/base/error.hpp"

namespace ombrelix::simulator {

// One kind of failure: how many, the blocks of the first and the last, and the first one's text.
struct FailureTally {
    std::uint64_t count = 0;
    std::uint64_t first_block = 0;
    std::uint64_t last_block = 0;
    std::string first;

    // `text()` is called for the first failure only: a run whose every transaction fails pays for one text.
    template <class Text>
    void add(std::uint64_t block, const Text& text) {
        if (count == 0) {
            first_block = block;
            first = text();
        }
        ++count;
        last_block = block;
    }

    // Adds the failures of `later`, all of which came after these.
    void append(FailureTally&& later) {
        if (count == 0) {
            *this = std::move(later);
            return;
        }
        if (later.count == 0) return;
        count += later.count;
        last_block = later.last_block;
    }
};

struct FailedTransactions {
    FailureTally transactions;    // each text the error chain, as the log gives it
    FailureTally uncharged_fees;  // each text "6 USDC from <sender>: <why>"

    void add(std::uint64_t block, const Error& error) {
        transactions.add(block, [&] { return error.full_chain(); });
    }
};

}  // namespace ombrelix::simulator
