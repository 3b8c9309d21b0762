/*
 * Each describe function tells the record layer about one spot type. It builds its descriptor once
 * in a function-local static and returns the same reference afterwards, listing fields or variants
 * under the names the saved JSON uses, in the order they are written. Series points and loaded
 * rates have no descriptor; small Form structs move them through plain tuples instead, and
 * FloatOrNull carries the null-for-non-finite rule into a tuple element. The ExchangeRates
 * functions at the end expose that tuple form as the whole rates sequence.
 */
#include "ombrelix/simulator/spot/spot_oracle_form.hpp"

#include <tuple>

#include "ombrelix/core/block_number.hpp"
#include "ombrelix/core/pair_form.hpp"
#include "ombrelix/record/forms.hpp"
#include "ombrelix/simulator/asset_form.hpp"

namespace ombrelix::simulator {
namespace {

// A double inside a tuple, null standing for a non-finite value.
struct FloatOrNull {
    // Starts at 0.0 and is overwritten by every successful read.
    double value = 0.0;
};
// The wrapper exists so the tuple codec has a distinct element type on which to apply NullAsNaN,
// instead of the plain double form.
record::Status record_read(record::Reader& r, FloatOrNull& out) { return record::NullAsNaN::read(r, out.value); }
void record_write(record::Writer& w, const FloatOrNull& v) { record::NullAsNaN::write(w, v.value); }

// A point of a custom series: [seconds, value].
struct SpotPointForm {
    using Stored = std::tuple<std::int64_t, FloatOrNull>;
    static record::Status read(record::Reader& r, SpotPoint& out) {
        // Reading into a local tuple first means a failed read returns before out is assigned,
        // leaving the point as it was.
        Stored stored;
        OMBRELIX_TRY(record::Codec<Stored>::read(r, stored));
        out = {std::get<0>(stored), std::get<1>(stored).value};
        return {};
    }
    static void write(record::Writer& w, const SpotPoint& v) {
        // For example, the point (60, inf) is stored as [60, null] and reads back as (60, NaN).
        record::Codec<Stored>::write(w, Stored{v.first, FloatOrNull{v.second}});
    }
};

// A loaded rate: [block, "time", rate].
struct ExchangeRateForm {
    using Stored = std::tuple<core::BlockNumber, record::UtcDateTime, FloatOrNull>;
    static record::Status read(record::Reader& r, ExchangeRate& out) {
        Stored stored;
        OMBRELIX_TRY(record::Codec<Stored>::read(r, stored));
        // The block is unwrapped from BlockNumber to its raw value, and a null rate arrives as
        // NaN.
        out = {std::get<0>(stored).value, std::get<1>(stored), std::get<2>(stored).value};
        return {};
    }
    static void write(record::Writer& w, const ExchangeRate& v) {
        // The rate is a plain tuple read by position (block, time, rate); the block is wrapped
        // back into BlockNumber so writing mirrors reading.
        record::Codec<Stored>::write(
            w, Stored{core::BlockNumber{std::get<0>(v)}, std::get<1>(v), FloatOrNull{std::get<2>(v)}});
    }
};

}  // namespace

record::Status record_read(record::Reader& r, ExchangeRates& out) {
    // Only the entries sequence is stored, and each element goes through ExchangeRateForm.
    return record::SeqOf<ExchangeRateForm>::read(r, out.entries);
}

void record_write(record::Writer& w, const ExchangeRates& value) {
    record::SeqOf<ExchangeRateForm>::write(w, value.entries);
}

const record::EnumDesc& describe(record::Tag<ExecutionMode>) {
    // The unit names double as the JSON strings, so renaming one stops saved state from reading.
    static const auto desc = record::EnumBuilder<ExecutionMode>("ExecutionMode")
                                 .unit("Simulation", ExecutionMode::Simulation)
                                 .unit("Backtest", ExecutionMode::Backtest)
                                 .build();
    return desc;
}

const record::EnumDesc& describe(record::Tag<PoolCalibrationParam>) {
    // MaxTvl is the only calibration parameter this form knows.
    static const auto desc = record::EnumBuilder<PoolCalibrationParam>("PoolCalibrationParam")
                                 .unit("MaxTvl", PoolCalibrationParam::MaxTvl)
                                 .build();
    return desc;
}

const record::RecordDesc& describe(record::Tag<HistoricalPoolInfo>) {
    using H = HistoricalPoolInfo;
    // Only tvl is marked NullAsNaN, so a non-finite TVL is stored as null; the other fields use
    // their own forms.
    static const auto desc = record::RecordBuilder<H>("HistoricalPoolInfo")
                                 .field("tokens", &H::tokens)
                                 .field("token_addresses", &H::token_addresses)
                                 .field("token_decimals", &H::token_decimals)
                                 .field("pool_address", &H::pool_address)
                                 .field("fee_tier", &H::fee_tier)
                                 .field("tvl", &H::tvl, record::with<record::NullAsNaN>)
                                 .field("calibration_param", &H::calibration_param)
                                 .field("reversed", &H::reversed)
                                 .build();
    return desc;
}

const record::RecordDesc& describe(record::Tag<CustomPoolInfo>) {
    // The key here is tokens_decimals, while HistoricalPoolInfo uses token_decimals.
    static const auto desc = record::RecordBuilder<CustomPoolInfo>("CustomPoolInfo")
                                 .field("tokens", &CustomPoolInfo::tokens)
                                 .field("tokens_decimals", &CustomPoolInfo::tokens_decimals)
                                 .build();
    return desc;
}

const record::EnumDesc& describe(record::Tag<SpotDataSource>) {
    // Each newtype variant is stored as a one-key object whose key is the name given here.
    static const auto desc = record::EnumBuilder<SpotDataSource>("SpotDataSource")
                                 .newtype<HistoricalPoolInfo>("Historical")
                                 .newtype<CustomPoolInfo>("Custom")
                                 .build();
    return desc;
}

const record::RecordDesc& describe(record::Tag<CustomSpotOracle>) {
    static const auto desc =
        record::RecordBuilder<CustomSpotOracle>("CustomSpotOracle")
            .field("tokens", &CustomSpotOracle::tokens)
            .field("spots_data", &CustomSpotOracle::spots_data, record::with<record::SeqOf<SpotPointForm>>)
            .build();
    return desc;
}

const record::RecordDesc& describe(record::Tag<HistoricalFetcher>) {
    static const auto desc = record::RecordBuilder<HistoricalFetcher>("HistoricalFetcher")
                                 .field("data_source", &HistoricalFetcher::data_source)
                                 .field("pool_address", &HistoricalFetcher::pool_address)
                                 .build();
    return desc;
}

const record::RecordDesc& describe(record::Tag<HistoricalSpotOracle>) {
    static const auto desc = record::RecordBuilder<HistoricalSpotOracle>("HistoricalSpotOracle")
                                 .field("cache", &HistoricalSpotOracle::cache)
                                 .field("rates", &HistoricalSpotOracle::rates)
                                 .field("info", &HistoricalSpotOracle::info)
                                 .field("runtime", &HistoricalSpotOracle::runtime)
                                 .build();
    return desc;
}

const record::RecordDesc& describe(record::Tag<StochasticSpotOracle>) {
    static const auto desc = record::RecordBuilder<StochasticSpotOracle>("StochasticSpotOracle")
                                 .field("info", &StochasticSpotOracle::info)
                                 .field("runtime", &StochasticSpotOracle::runtime)
                                 .field("process", &StochasticSpotOracle::process)
                                 .field("normal_process", &StochasticSpotOracle::normal_process)
                                 .build();
    return desc;
}

const record::EnumDesc& describe(record::Tag<SpotProcessKind>) {
    // These names are the keys under each pair in the processes map.
    static const auto desc = record::EnumBuilder<SpotProcessKind>("SpotProcessKind")
                                 .newtype<CustomSpotOracle>("Custom")
                                 .newtype<HistoricalSpotOracle>("Historical")
                                 .newtype<StochasticSpotOracle>("Stochastic")
                                 .build();
    return desc;
}

const record::RecordDesc& describe(record::Tag<SpotOracle>) {
    // paths is stored alongside processes, so the saved form carries the routes as well as the
    // sources.
    static const auto desc = record::RecordBuilder<SpotOracle>("SpotOracle")
                                 .field("numeraire", &SpotOracle::numeraire)
                                 .field("execution_mode", &SpotOracle::execution_mode)
                                 .field("tokens", &SpotOracle::tokens)
                                 .field("processes", &SpotOracle::processes)
                                 .field("paths", &SpotOracle::paths)
                                 .build();
    return desc;
}

}  // namespace ombrelix::simulator
