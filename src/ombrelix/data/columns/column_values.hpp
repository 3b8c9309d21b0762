#pragma once
// How rows become columns and row fields column and Python-record values: times as whole Unix seconds,
// pool fees in millionths as exact decimal fractions.
#include <cstddef>
#include <cstdint>

#include "ombrelix/num/decimal.hpp"
#include "ombrelix/record/date_time.hpp"

namespace ombrelix::data {

// Room for `rows` values in every column of a column set.
template <class... Columns>
void reserve_columns(std::size_t rows, Columns&... columns) {
    (columns.reserve(rows), ...);
}

// Seconds since 1970-01-01T00:00:00Z, the fraction dropped (towards the past: 0.9 s is 0, -0.5 s is -1).
inline std::int64_t unix_seconds(const record::UtcDateTime& t) { return t.seconds; }

// The fee over 1,000,000 without trailing zeros: 3000 gives 0.003, 10000 gives 0.01, 0 gives 0.
num::Decimal fee_tier_decimal(std::uint32_t fee_millionths);

}  // namespace ombrelix::data
