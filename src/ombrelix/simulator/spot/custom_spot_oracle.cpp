/*
 * Builds a custom oracle's time-sorted series from parallel time and value lists, reads the value
 * at a Unix second by linear interpolation between neighbouring points, and prints the series as
 * text. value_at_time searches by binary search, so it needs the points ascending by time.
 */
#include "ombrelix/simulator/spot/custom_spot_oracle.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "ombrelix/simulator/float_texts.hpp"

namespace ombrelix::simulator {

Result<CustomSpotOracle, SimulatorError> CustomSpotOracle::create(
    core::TokenSymbolPair tokens, const std::vector<record::UtcDateTime>& times,
    const std::vector<std::optional<num::Decimal>>& values) {
    // Unequal lists fail before any point is built.
    if (times.size() != values.size()) {
        return err(
            SimulatorError::Spot{SpotOracleError::TimestampLengthsNotEqualPathsLength{times.size(), values.size()}});
    }
    std::vector<SpotPoint> points;
    points.reserve(times.size());
    for (std::size_t i = 0; i < times.size(); ++i) {
        points.emplace_back(times[i].seconds, values[i] ? values[i]->to_f64() : std::nan(""));
    }
    // A stable sort keeps equal times in their given order; upper_bound then takes the last of
    // them as the point before t.
    std::stable_sort(points.begin(), points.end(),
                     [](const SpotPoint& a, const SpotPoint& b) { return a.first < b.first; });
    return CustomSpotOracle{std::move(tokens), std::move(points)};
}

Result<double, SimulatorError> CustomSpotOracle::value_at_time(std::int64_t t) const {
    // The first point after t; the one before it holds at t.
    const auto after = std::upper_bound(spots_data.begin(), spots_data.end(), t,
                                        [](std::int64_t time, const SpotPoint& p) { return time < p.first; });
    if (after == spots_data.begin()) return err(SimulatorError::Spot{SpotOracleError::TimestampOutOfBounds{}});
    const SpotPoint& from = *std::prev(after);
    // Past the last point or exactly on a point, no interpolation happens.
    if (after == spots_data.end() || from.first == t) return from.second;
    const SpotPoint& to = *after;
    // Here from.first < t < to.first, so the divisor is positive; points (10, 1.0) and (20, 3.0)
    // at t = 15 give w = 0.5 and 2.0.
    const double w = static_cast<double>(t - from.first) / static_cast<double>(to.first - from.first);
    return w * to.second + (1.0 - w) * from.second;
}

std::string CustomSpotOracle::debug_text() const {
    std::string out = "CustomSpotOracle { tokens: " + tokens.debug_text() + ", spots_data: [";
    for (std::size_t i = 0; i < spots_data.size(); ++i) {
        if (i > 0) out += ", ";
        out += fmt::format("({}, {})", spots_data[i].first, debug_f64(spots_data[i].second));
    }
    return out + "] }";
}

}  // namespace ombrelix::simulator
