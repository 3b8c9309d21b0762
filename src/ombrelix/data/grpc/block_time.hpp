#pragma once
// Unix seconds as UTC date-times: a block of the block service as the data library's block row, and a
// caller's list of second counts (times before 1970 included) for a custom price series.
#include <cstdint>
#include <span>
#include <vector>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/data/rows/block_info.hpp"
#include "ombrelix/record/date_time.hpp"

namespace ombrelix::data {

// The row of block `number` at `seconds` (whole seconds, UTC). Every 32-bit count has a date; the failure
// "Cannot convert <seconds> to a datetime" cannot happen.
Result<BlockInfo, Error> timestamp_to_datetime(std::uint32_t number, std::uint32_t seconds);

// One date-time per element, in order; the first element outside the years -262143 to 262142 fails the
// whole list with "Cannot convert <element> to a datetime".
Result<std::vector<record::UtcDateTime>, Error> timestamps_to_datetimes(std::span<const std::int64_t> seconds);

}  // namespace ombrelix::data
