#pragma once
// The transactions that failed (each undone and logged) since the tally was last taken: how many, the blocks
// of the first and the last, and the first one's error. A failure is no error of the run, which goes on, so
// this is how a caller learns of them without reading the log (the Python run methods warn with it).
#include <cstdint>
#include <string>

#include "ombrelix/base/error.hpp"

namespace ombrelix::simulator {

struct FailedTransactions {
    std::uint64_t count = 0;
    std::uint64_t first_block = 0;
    std::uint64_t last_block = 0;
    std::string first_error;  // the error chain, as the log gives it

    // Only the first failure's text is made: a run whose every transaction fails pays for one text.
    void add(std::uint64_t block, const Error& error) {
        if (count == 0) {
            first_block = block;
            first_error = error.full_chain();
        }
        ++count;
        last_block = block;
    }
};

}  // namespace ombrelix::simulator
