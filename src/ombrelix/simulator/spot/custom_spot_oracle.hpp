#pragma once
// A pair priced from a user's series of timed values: linear between points, the last value from the last
// point on. There is no price before the first point (nor in an empty series).
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ombrelix/base/result.hpp"
#include "ombrelix/core/block_clock.hpp"
#include "ombrelix/core/token_symbol_pair.hpp"
#include "ombrelix/num/decimal.hpp"
#include "ombrelix/record/date_time.hpp"
#include "ombrelix/simulator/simulator_error.hpp"

namespace ombrelix::simulator {

// (Unix seconds, value).
using SpotPoint = std::pair<std::int64_t, double>;

struct CustomSpotOracle {
    core::TokenSymbolPair tokens;
    std::vector<SpotPoint> spots_data;  // ascending time as built; a restored series is kept as stored

    // Times to whole seconds (the fraction dropped), missing values to NaN, points sorted by time with ties
    // in their given order. Lists of unequal length: Spot(TimestampLengthsNotEqualPathsLength).
    static Result<CustomSpotOracle, SimulatorError> create(core::TokenSymbolPair tokens,
                                                           const std::vector<record::UtcDateTime>& times,
                                                           const std::vector<std::optional<num::Decimal>>& values);

    // The value at Unix second `t`; Spot(TimestampOutOfBounds) before the first point or without points.
    Result<double, SimulatorError> value_at_time(std::int64_t t) const;
    // The value at a block's time (a block without a time reads the first known time).
    Result<double, SimulatorError> value_at(const core::BlockClock& clock, std::uint64_t block) const {
        return value_at_time(clock.timestamp_or_first(block).seconds);
    }

    std::string debug_text() const;
    friend bool operator==(const CustomSpotOracle&, const CustomSpotOracle&) = default;
};

}  // namespace ombrelix::simulator
