/*
 * Applies a scalar function across equal-length lists, one position at a time. It checks that
 * there is one list per argument and that all lists have one length. Each result goes through
 * `apply`, so any NaN in a row gives NaN at that position.
 */
#include "ombrelix/expr/vector_functions.hpp"

#include "ombrelix/base/internal_fault.hpp"

namespace ombrelix::expr {

std::vector<num::Decimal> apply_vector_function(const ScalarFunction& function,
                                                std::span<const std::vector<num::Decimal>> lists) {
    OMBRELIX_CHECK(lists.size() == function.arity, "vector function called with another number of lists");
    // With no lists there is no length to read, so the result is empty.
    if (lists.empty()) return {};
    const std::size_t length = lists.front().size();
    for (const auto& list : lists) OMBRELIX_CHECK(list.size() == length, "All vec args don't have the same length");

    std::vector<num::Decimal> out;
    out.reserve(length);
    // One row buffer is reused for every position; for example, pow over [2, 3] and [3, 2] gives
    // [8, 9].
    std::vector<num::Decimal> row(lists.size());
    for (std::size_t i = 0; i < length; ++i) {
        for (std::size_t k = 0; k < lists.size(); ++k) row[k] = lists[k][i];
        out.push_back(function.apply(row));
    }
    return out;
}

}  // namespace ombrelix::expr
