/*
 * Converts Unix seconds into UTC date-times: one block's 32-bit count without a check, and a
 * caller's 64-bit list checked element by element against the calendar's range.
 */
#include "ombrelix/data/grpc/block_time.hpp"

#include <string>

namespace ombrelix::data {

namespace {

Error cannot_convert(std::int64_t seconds) {
    return Error("Cannot convert " + std::to_string(seconds) + " to a datetime");
}

}  // namespace

Result<BlockInfo, Error> timestamp_to_datetime(std::uint32_t number, std::uint32_t seconds) {
    return BlockInfo{number, record::UtcDateTime{seconds, 0}};
}

Result<std::vector<record::UtcDateTime>, Error> timestamps_to_datetimes(std::span<const std::int64_t> seconds) {
    std::vector<record::UtcDateTime> out;
    out.reserve(seconds.size());
    for (const std::int64_t s : seconds) {
        const record::UtcDateTime t{s, 0};
        // One bad element discards everything converted so far.
        if (!record::within_calendar(t)) return err(cannot_convert(s));
        out.push_back(t);
    }
    return out;
}

}  // namespace ombrelix::data
