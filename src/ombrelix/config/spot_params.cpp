/*
 * Describes the records of the spot processes' parameters for the reader and prints them. Every
 * gbm and ou parameter is defaulted, so one that is left out takes its default instead of failing.
 * White noise's parameter form goes through AllMeanProps, which requires all three parameters, and
 * is tried after the calibration switch. Every parameter record denies unknown fields, so a
 * misspelt parameter makes its whole record fail and the spot entry falls on to later kinds. The
 * custom record is a template over a side type S, instantiated at the end for both sides.
 */
#include "ombrelix/config/spot_params.hpp"

#include "ombrelix/config/instant_debug.hpp"
#include "ombrelix/core/debug_formatter.hpp"
#include "ombrelix/record/config_numbers.hpp"

namespace ombrelix::config {
namespace {

// The parameters of the white noise's second form: all three required.
struct AllMeanProps {
    // The same fields as describe(Tag<SpotMeanProps>) but none defaulted, so a white-noise map
    // missing s0, mean or vol fails this form instead of taking a default.
    static record::Status read(record::Reader& r, SpotMeanProps& out) {
        static const auto desc = record::RecordBuilder<SpotMeanProps>("SpotMeanProps")
                                     .field("s0", &SpotMeanProps::s0)
                                     .field("mean", &SpotMeanProps::mean)
                                     .field("vol", &SpotMeanProps::vol)
                                     .deny_unknown_fields()
                                     .build();
        return record::read_record(r, desc, &out);
    }
    static void write(record::Writer& w, const SpotMeanProps& v) { record::Codec<SpotMeanProps>::write(w, v); }
};

}  // namespace

// With every field defaulted, even an empty gbm map reads; absent_parameters in the spot list
// later names what was left out.
const record::RecordDesc& describe(record::Tag<SpotMuProps>) {
    static const auto desc = record::RecordBuilder<SpotMuProps>("SpotMuProps")
                                 .field("s0", &SpotMuProps::s0, record::defaulted)
                                 .field("mu", &SpotMuProps::mu, record::defaulted)
                                 .field("vol", &SpotMuProps::vol, record::defaulted)
                                 .deny_unknown_fields()
                                 .build();
    return desc;
}

const record::RecordDesc& describe(record::Tag<SpotMeanProps>) {
    static const auto desc = record::RecordBuilder<SpotMeanProps>("SpotMeanProps")
                                 .field("s0", &SpotMeanProps::s0, record::defaulted)
                                 .field("mean", &SpotMeanProps::mean, record::defaulted)
                                 .field("vol", &SpotMeanProps::vol, record::defaulted)
                                 .deny_unknown_fields()
                                 .build();
    return desc;
}

// The start may be left out; when given, it is read as Unix seconds.
const record::RecordDesc& describe(record::Tag<HistoricalSpot>) {
    static const auto desc = record::RecordBuilder<HistoricalSpot>("HistoricalSpot")
                                 .field("process_start_timestamp", &HistoricalSpot::process_start_timestamp,
                                        record::with<record::OptionalOf<record::UnixSeconds>>)
                                 .deny_unknown_fields()
                                 .build();
    return desc;
}

template <class S>
const record::RecordDesc& describe(record::Tag<CustomSpotOf<S>>) {
    using C = CustomSpotOf<S>;
    // S::name builds the record's name from "CustomSpot"; each timestamp is read as Unix seconds.
    static const auto desc = record::RecordBuilder<C>(S::name("CustomSpot"))
                                 .field("timestamps", &C::timestamps, record::with<record::SeqOf<record::UnixSeconds>>)
                                 .field("path", &C::path)
                                 .deny_unknown_fields()
                                 .build();
    return desc;
}

// Strict and map_only, so a props map with s0, mean and vol does not read here and is left for the
// Props form.
const record::RecordDesc& describe(record::Tag<CalibratedNoise>) {
    static const auto desc = record::RecordBuilder<CalibratedNoise>("Calibrated")
                                 .field("calibrate", &CalibratedNoise::calibrate)
                                 .deny_unknown_fields()
                                 .map_only()
                                 .build();
    return desc;
}

// Calibrated is tried first, then the three-parameter form; a value that neither reads fails the
// wgn kind, and the spot entry moves on to the next kind.
const record::EnumDesc& describe(record::Tag<WhiteGaussianNoise>) {
    static const auto desc = record::EnumBuilder<WhiteGaussianNoise>("WhiteGaussianNoise")
                                 .untagged()
                                 .struct_variant<CalibratedNoise>("Calibrated")
                                 .newtype<SpotMeanProps>("Props", record::with<AllMeanProps>)
                                 .build();
    return desc;
}

void SpotMuProps::write_debug(core::DebugFormatter& f) const {
    f.record("SpotMuProps").field("s0", s0).field("mu", mu).field("vol", vol).finish();
}

void SpotMeanProps::write_debug(core::DebugFormatter& f) const {
    f.record("SpotMeanProps").field("s0", s0).field("mean", mean).field("vol", vol).finish();
}

void HistoricalSpot::write_debug(core::DebugFormatter& f) const {
    auto start = [this](core::DebugFormatter& g) {
        // The optional start prints as None or as Some(<instant>).
        if (!process_start_timestamp) return g.unit("None");
        g.tuple("Some").field(debug_instant(*process_start_timestamp)).finish();
    };
    f.record("HistoricalSpot").field("process_start_timestamp", start).finish();
}

template <class S>
void CustomSpotOf<S>::write_debug(core::DebugFormatter& f) const {
    auto instants = [this](core::DebugFormatter& g) {
        auto list = g.list();
        for (const record::UtcDateTime& t : timestamps) list.field(debug_instant(t));
        list.finish();
    };
    f.record(S::name("CustomSpot")).field("timestamps", instants).field("path", core::debug_list(path)).finish();
}

void CalibratedNoise::write_debug(core::DebugFormatter& f) const {
    f.record("Calibrated").field("calibrate", calibrate).finish();
}

void WhiteGaussianNoise::write_debug(core::DebugFormatter& f) const {
    // A wgn value holds one of the two forms; the calibrated one prints as its own record, the
    // other as Props(SpotMeanProps {..}).
    if (const auto* c = std::get_if<CalibratedNoise>(this)) return c->write_debug(f);
    f.tuple("Props").field(std::get<SpotMeanProps>(*this)).finish();
}

// The template members are defined in this file, so these explicit instantiations supply them for
// ConfigSide and ConvertedSide to other files.
template struct CustomSpotOf<ConfigSide>;
template struct CustomSpotOf<ConvertedSide>;
template const record::RecordDesc& describe(record::Tag<CustomSpotOf<ConfigSide>>);
template const record::RecordDesc& describe(record::Tag<CustomSpotOf<ConvertedSide>>);

}  // namespace ombrelix::config
