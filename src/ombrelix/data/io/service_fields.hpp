#pragma once
// The data service's block numbers and times are 32-bit fields: a wider value would be sent cut and ask for
// the wrong block, so it is refused before anything is sent.
#include <cstdint>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/record/date_time.hpp"

namespace ombrelix::data {

// The number, or "Invalid argument: block number N does not fit 32 bits".
Result<std::uint32_t, Error> block_number_field(std::uint64_t number);

// The whole Unix seconds of the moment (its fraction dropped), or "Invalid argument: timestamp
// 1969-12-31T23:59:59Z does not fit 32-bit Unix seconds" for a moment before 1970 or after 2106-02-07T06:28:15Z.
Result<std::uint32_t, Error> timestamp_field(const record::UtcDateTime& moment);

}  // namespace ombrelix::data
