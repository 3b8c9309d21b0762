#pragma once
// What went wrong in the transactions since the tally was last taken, and the run went on past: the
// transactions that failed (each undone and logged), the fees that could not be charged (each left uncharged
// and logged) and the sources whose requests ran without a wallet paying though they name no actor. None is an
// error of the run, so this is how a caller learns of them without reading the log (the Python run methods
// warn with it).
#include <cstdint>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ombrelix/base/error.hpp"
#include "ombrelix/core/eth_addr.hpp"
#include "ombrelix/core/identifier_or_addr.hpp"
#include "ombrelix/core/shared_str.hpp"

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

// The sources whose requests ran for a sender without a wallet, though the source is no actor's name (a
// misspelt one, likely): a pool then trades for nobody, and no wallet pays. Each source once, in the order they
// first ran, with the protocol and the sender of its first such request.
struct UnpaidSources {
    struct First {
        core::SharedStr source;
        core::IdentifierOrAddr protocol;
        core::EthAddr sender;
    };
    std::vector<First> firsts;
    std::unordered_set<core::SharedStr> sources;  // those of `firsts`: a source that runs every block is one lookup

    bool contains(const core::SharedStr& source) const { return sources.contains(source); }
    void add(First first) {
        if (sources.insert(first.source).second) firsts.push_back(std::move(first));
    }
};

struct FailedTransactions {
    FailureTally transactions;    // each text the error chain, as the log gives it
    FailureTally uncharged_fees;  // each text "6 USDC from <sender>: <why>"
    UnpaidSources unpaid;

    void add(std::uint64_t block, const Error& error) {
        transactions.add(block, [&] { return error.full_chain(); });
    }
};

}  // namespace ombrelix::simulator
