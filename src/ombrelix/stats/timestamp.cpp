#include "ombrelix/stats/timestamp.hpp"

#include <fmt/format.h>

namespace ombrelix::stats {

std::string optional_duration_text(std::optional<Duration> d) {
    if (!d) return "None";
    constexpr std::int64_t nanos_per_second = 1'000'000'000;
    std::int64_t secs = d->count() / nanos_per_second;
    std::int64_t nanos = d->count() % nanos_per_second;
    if (nanos < 0) {
        secs -= 1;
        nanos += nanos_per_second;
    }
    return fmt::format("Some(TimeDelta {{ secs: {}, nanos: {} }})", secs, nanos);
}

}  // namespace ombrelix::stats
