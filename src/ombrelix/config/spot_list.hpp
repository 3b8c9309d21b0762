#pragma once
// The spot list: one price process per token pair, and a correlation matrix nothing uses. Each entry holds
// "name" (the pair, base/quote) and one kind key; the kinds are tried in the order wgn, gbm, ou, custom,
// historical (the kind keys wgn, gbm and ou also in upper case), and the first that reads is the entry's.
// An entry none reads fails with "data did not match any variant of untagged enum Spot". Other keys of the
// list and of an entry are skipped; an entry of the list keeps what its reading passed over.
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ombrelix/config/spot_params.hpp"
#include "ombrelix/core/token_symbol_pair.hpp"
#include "ombrelix/record/value.hpp"

namespace ombrelix::config {

struct WgnSpot {
    core::TokenSymbolPair name;
    WhiteGaussianNoise wgn;
    friend bool operator==(const WgnSpot&, const WgnSpot&) = default;
};
struct GbmSpot {
    core::TokenSymbolPair name;
    SpotMuProps gbm;
    friend bool operator==(const GbmSpot&, const GbmSpot&) = default;
};
struct OuSpot {
    core::TokenSymbolPair name;
    SpotMeanProps ou;
    friend bool operator==(const OuSpot&, const OuSpot&) = default;
};
struct CustomSpotEntry {
    core::TokenSymbolPair name;
    CustomSpotConfig custom;
    friend bool operator==(const CustomSpotEntry&, const CustomSpotEntry&) = default;
};
struct HistoricalSpotEntry {
    core::TokenSymbolPair name;
    std::optional<HistoricalSpot> historical;  // absent or null: none
    friend bool operator==(const HistoricalSpotEntry&, const HistoricalSpotEntry&) = default;
};
const record::RecordDesc& describe(record::Tag<WgnSpot>);
const record::RecordDesc& describe(record::Tag<GbmSpot>);
const record::RecordDesc& describe(record::Tag<OuSpot>);
const record::RecordDesc& describe(record::Tag<CustomSpotEntry>);
const record::RecordDesc& describe(record::Tag<HistoricalSpotEntry>);

// What the reading of an entry passed over, for the warnings of a build (spot_list_warnings.hpp): a
// mistake in an entry often reads as something else without an error.
struct SpotEntryReading {
    // A key of an entry read as historical that the historical reading does not take (a misspelt process
    // key, the key of a process whose record did not read); when it names another kind, why that kind did
    // not read.
    struct UnreadKey {
        std::string key;
        std::string why;
        friend bool operator==(const UnreadKey&, const UnreadKey&) = default;
    };
    std::vector<UnreadKey> unread_keys;
    // The parameters a gbm or ou record does not give, in record order: each is taken as 0.
    std::vector<std::string> absent_parameters;

    friend bool operator==(const SpotEntryReading&, const SpotEntryReading&) = default;
};

struct Spot : std::variant<WgnSpot, GbmSpot, OuSpot, CustomSpotEntry, HistoricalSpotEntry> {
    using variant::variant;

    const core::TokenSymbolPair& name() const {
        return std::visit([](const auto& entry) -> const core::TokenSymbolPair& { return entry.name; }, *this);
    }
    // Wgn { name: .., wgn: .. }, Gbm { .. }, Ou { .. }, Custom { .. }, Historical { .. }.
    void write_debug(core::DebugFormatter& f) const;

    // Set when the entry is read as an element of a spot list; not part of the entry's value, which
    // compares and prints without it.
    SpotEntryReading reading;

    friend bool operator==(const Spot& a, const Spot& b) {
        return static_cast<const variant&>(a) == static_cast<const variant&>(b);
    }
};
const record::EnumDesc& describe(record::Tag<Spot>);

// Rows of decimals; neither their number nor their lengths are checked.
struct CorrelationMatrixConfig {
    std::vector<std::vector<num::Decimal>> rows;

    void write_debug(core::DebugFormatter& f) const;
    friend bool operator==(const CorrelationMatrixConfig&, const CorrelationMatrixConfig&) = default;
};
record::Status record_read(record::Reader& r, CorrelationMatrixConfig& out);
void record_write(record::Writer& w, const CorrelationMatrixConfig& v);

struct SpotList {
    std::vector<Spot> spot_list;
    std::optional<CorrelationMatrixConfig> correlation;

    void write_debug(core::DebugFormatter& f) const;
    friend bool operator==(const SpotList&, const SpotList&) = default;
};
const record::RecordDesc& describe(record::Tag<SpotList>);

// A spot list given as Python objects (a dict; the Python-object converter's value): keys must be str, a
// set or frozenset serves as a sequence, and the messages are those of every other source.
Result<SpotList, record::ReadError> spot_list_from_python(const record::Value& object);

}  // namespace ombrelix::config
