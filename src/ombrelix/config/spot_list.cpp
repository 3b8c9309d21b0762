#include "ombrelix/config/spot_list.hpp"

#include "ombrelix/base/overloaded.hpp"
#include "ombrelix/core/debug_formatter.hpp"
#include "ombrelix/record/value_reader.hpp"

namespace ombrelix::config {

const record::RecordDesc& describe(record::Tag<WgnSpot>) {
    static const auto desc = record::RecordBuilder<WgnSpot>("Wgn")
                                 .field("name", &WgnSpot::name)
                                 .field("wgn", &WgnSpot::wgn, record::alias("WGN"))
                                 .map_only()
                                 .build();
    return desc;
}

const record::RecordDesc& describe(record::Tag<GbmSpot>) {
    static const auto desc = record::RecordBuilder<GbmSpot>("Gbm")
                                 .field("name", &GbmSpot::name)
                                 .field("gbm", &GbmSpot::gbm, record::alias("GBM"))
                                 .map_only()
                                 .build();
    return desc;
}

const record::RecordDesc& describe(record::Tag<OuSpot>) {
    static const auto desc = record::RecordBuilder<OuSpot>("Ou")
                                 .field("name", &OuSpot::name)
                                 .field("ou", &OuSpot::ou, record::alias("OU"))
                                 .map_only()
                                 .build();
    return desc;
}

const record::RecordDesc& describe(record::Tag<CustomSpotEntry>) {
    static const auto desc = record::RecordBuilder<CustomSpotEntry>("Custom")
                                 .field("name", &CustomSpotEntry::name)
                                 .field("custom", &CustomSpotEntry::custom)
                                 .map_only()
                                 .build();
    return desc;
}

const record::RecordDesc& describe(record::Tag<HistoricalSpotEntry>) {
    static const auto desc = record::RecordBuilder<HistoricalSpotEntry>("Historical")
                                 .field("name", &HistoricalSpotEntry::name)
                                 .field("historical", &HistoricalSpotEntry::historical)
                                 .map_only()
                                 .build();
    return desc;
}

const record::EnumDesc& describe(record::Tag<Spot>) {
    static const auto desc = record::EnumBuilder<Spot>("Spot")
                                 .untagged()
                                 .struct_variant<WgnSpot>("Wgn")
                                 .struct_variant<GbmSpot>("Gbm")
                                 .struct_variant<OuSpot>("Ou")
                                 .struct_variant<CustomSpotEntry>("Custom")
                                 .struct_variant<HistoricalSpotEntry>("Historical")
                                 .build();
    return desc;
}

record::Status record_read(record::Reader& r, CorrelationMatrixConfig& out) { return record::read_into(r, out.rows); }
void record_write(record::Writer& w, const CorrelationMatrixConfig& v) {
    record::Codec<decltype(v.rows)>::write(w, v.rows);
}

const record::RecordDesc& describe(record::Tag<SpotList>) {
    static const auto desc = record::RecordBuilder<SpotList>("SpotList")
                                 .field("spot_list", &SpotList::spot_list)
                                 .field("correlation", &SpotList::correlation)
                                 .build();
    return desc;
}

Result<SpotList, record::ReadError> spot_list_from_python(const record::Value& object) {
    record::ValueFlavor flavor = record::ValueFlavor::python();
    flavor.str_keys = true;
    record::ValueReader r(object, flavor);
    return record::read_new<SpotList>(r);
}

void Spot::write_debug(core::DebugFormatter& f) const {
    std::visit(Overloaded{
                   [&](const WgnSpot& s) { f.record("Wgn").field("name", s.name).field("wgn", s.wgn).finish(); },
                   [&](const GbmSpot& s) { f.record("Gbm").field("name", s.name).field("gbm", s.gbm).finish(); },
                   [&](const OuSpot& s) { f.record("Ou").field("name", s.name).field("ou", s.ou).finish(); },
                   [&](const CustomSpotEntry& s) {
                       f.record("Custom").field("name", s.name).field("custom", s.custom).finish();
                   },
                   [&](const HistoricalSpotEntry& s) {
                       f.record("Historical").field("name", s.name).field("historical", s.historical).finish();
                   },
               },
               *this);
}

void CorrelationMatrixConfig::write_debug(core::DebugFormatter& f) const {
    auto matrix = [this](core::DebugFormatter& g) {
        auto list = g.list();
        for (const auto& row : rows) list.field(core::debug_list(row));
        list.finish();
    };
    f.tuple("CorrelationMatrixConfig").field(matrix).finish();
}

void SpotList::write_debug(core::DebugFormatter& f) const {
    f.record("SpotList").field("spot_list", core::debug_list(spot_list)).field("correlation", correlation).finish();
}

}  // namespace ombrelix::config
