/*
 * Renders an optional duration in the debug form used by the time-series error messages.
 */
#include "ombrelix/stats/timestamp.hpp"

#include "ombrelix/core/signed_duration.hpp"

namespace ombrelix::stats {

std::string optional_duration_text(std::optional<Duration> d) {
    if (!d) return "None";
    return "Some(" + core::SignedDuration::from_nanoseconds(d->count()).debug_text() + ")";
}

}  // namespace ombrelix::stats
