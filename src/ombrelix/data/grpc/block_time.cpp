#include "ombrelix/data/grpc/block_time.hpp"

#include <limits>
#include <string>

namespace ombrelix::data {

namespace {

constexpr std::int64_t kSecondsPerDay = 86'400;
// Days from 0001-01-01 (day 1) to 1970-01-01.
constexpr std::int64_t kUnixEpochDay = 719'163;

Error cannot_convert(std::int64_t seconds) { return Error("Cannot convert " + std::to_string(seconds) + " to a datetime"); }

std::int64_t floor_div(std::int64_t a, std::int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

}  // namespace

Result<BlockInfo, Error> timestamp_to_datetime(std::uint32_t number, std::uint32_t seconds) {
    return BlockInfo{number, record::UtcDateTime{seconds, 0}};
}

Result<std::vector<record::UtcDateTime>, Error> timestamps_to_datetimes(std::span<const std::int64_t> seconds) {
    std::vector<record::UtcDateTime> out;
    out.reserve(seconds.size());
    for (const std::int64_t s : seconds) {
        const std::int64_t day = floor_div(s, kSecondsPerDay) + kUnixEpochDay;
        if (day < std::numeric_limits<std::int32_t>::min() || day > std::numeric_limits<std::int32_t>::max())
            return err(cannot_convert(s));
        const record::UtcDateTime t{s, 0};
        const std::int64_t year = record::civil_from_utc(t).year;
        if (year < record::kMinYear || year > record::kMaxYear) return err(cannot_convert(s));
        out.push_back(t);
    }
    return out;
}

}  // namespace ombrelix::data
