#pragma once
// Parameters of the price processes of a spot list: geometric Brownian motion (`SpotMuProps`),
// Ornstein-Uhlenbeck and white noise (`SpotMeanProps`), a custom series (`CustomSpotConfig`, converted into
// `CustomSpot` through a JSON value) and historical prices (`HistoricalSpot`). Absent decimals are 0.
#include <optional>
#include <variant>
#include <vector>

#include "ombrelix/config/record_side.hpp"
#include "ombrelix/num/decimal.hpp"
#include "ombrelix/record/date_time.hpp"
#include "ombrelix/record/enum_desc.hpp"
#include "ombrelix/record/record_desc.hpp"

namespace ombrelix::core {
class DebugFormatter;
}

namespace ombrelix::config {

struct SpotMuProps {
    num::Decimal s0;
    num::Decimal mu;
    num::Decimal vol;

    void write_debug(core::DebugFormatter& f) const;
    friend bool operator==(const SpotMuProps&, const SpotMuProps&) = default;
};
const record::RecordDesc& describe(record::Tag<SpotMuProps>);

struct SpotMeanProps {
    num::Decimal s0;
    num::Decimal mean;
    num::Decimal vol;

    void write_debug(core::DebugFormatter& f) const;
    friend bool operator==(const SpotMeanProps&, const SpotMeanProps&) = default;
};
const record::RecordDesc& describe(record::Tag<SpotMeanProps>);

struct HistoricalSpot {
    std::optional<record::UtcDateTime> process_start_timestamp;

    void write_debug(core::DebugFormatter& f) const;
    friend bool operator==(const HistoricalSpot&, const HistoricalSpot&) = default;
};
const record::RecordDesc& describe(record::Tag<HistoricalSpot>);

// A price series: its instants (whole seconds) and prices. The two lists are not compared while reading.
template <class S>
struct CustomSpotOf {
    std::vector<record::UtcDateTime> timestamps;
    std::vector<num::Decimal> path;

    void write_debug(core::DebugFormatter& f) const;
    friend bool operator==(const CustomSpotOf&, const CustomSpotOf&) = default;
};
using CustomSpotConfig = CustomSpotOf<ConfigSide>;
using CustomSpot = CustomSpotOf<ConvertedSide>;
template <class S>
const record::RecordDesc& describe(record::Tag<CustomSpotOf<S>>);

// White noise: a switch to calibrate the process (a map whose only key is "calibrate"), or its three
// parameters, all given: a `wgn` entry with only s0 and mean matches neither form.
struct CalibratedNoise {
    bool calibrate = false;

    void write_debug(core::DebugFormatter& f) const;
    friend bool operator==(const CalibratedNoise&, const CalibratedNoise&) = default;
};
const record::RecordDesc& describe(record::Tag<CalibratedNoise>);

struct WhiteGaussianNoise : std::variant<CalibratedNoise, SpotMeanProps> {
    using variant::variant;

    void write_debug(core::DebugFormatter& f) const;
};
const record::EnumDesc& describe(record::Tag<WhiteGaussianNoise>);

}  // namespace ombrelix::config
