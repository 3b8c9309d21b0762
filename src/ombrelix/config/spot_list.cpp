/*
 * Reads and prints spot lists. Each element of the list goes through SpotEntryForm, which holds
 * the entry as one value, reads it as the untagged Spot (its kinds tried in the order of
 * describe(Tag<Spot>)), and then inspects the same value again to record in Spot::reading what
 * that reading passed over. For an entry that fell through to historical, that is each key it left
 * unused, with the reason a kind named by that key failed. For gbm and ou, it is each parameter
 * its record left out. The describe functions give the record layouts the reader follows, and the
 * write_debug functions print values without their reading.
 */
#include "ombrelix/config/spot_list.hpp"

#include "ombrelix/base/overloaded.hpp"
#include "ombrelix/core/debug_formatter.hpp"
#include "ombrelix/record/value_reader.hpp"

namespace ombrelix::config {

namespace {

// The texts of the keys of `entry` that `desc` does not take: unsigned integer keys as their digits.
std::vector<std::string> keys_not_taken(const record::Value& entry, const record::RecordDesc& desc) {
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < entry.map_size(); ++i) {
        const record::Value& key = entry.key(i);
        if (record::field_of_key(desc, key) >= 0) continue;
        // Keys keep the entry's map order; an unsigned integer key such as 7 becomes "7" so it can
        // be shown as text.
        keys.push_back(key.kind() == record::Kind::U64 ? std::to_string(key.as_u64()) : key.text());
    }
    return keys;
}

// Why `entry` does not read as the kind K: its reader's message (empty when it reads).
template <class K>
std::string why_not(const record::Value& entry, const record::ValueFlavor& flavor) {
    record::ValueReader r(entry, flavor);
    auto read = record::read_new<K>(r);
    return read.ok() ? std::string() : read.error().message;
}

// The keys an entry read as historical does not use; a key that names another kind comes with why that
// kind did not read (the kinds are tried before the historical one, so each failed).
std::vector<SpotEntryReading::UnreadKey> unread_keys(const record::Value& entry, const record::ValueFlavor& flavor) {
    std::vector<SpotEntryReading::UnreadKey> unread;
    // The historical record takes only "name" and "historical", so every other key of the entry is
    // listed, a misspelt kind key and a stray key alike.
    for (std::string& key : keys_not_taken(entry, describe(record::Tag<HistoricalSpotEntry>{}))) {
        const record::Value text = record::Value::str(key);
        // Field 0 of each kind's record is "name" and field 1 is its kind key, so this asks
        // whether the key, compared as a str, is that kind's key.
        const auto names_kind = [&](const record::RecordDesc& kind) { return record::field_of_key(kind, text) == 1; };
        std::string why;
        // why_not re-reads the whole entry as that kind, so why is the message that kind's reading
        // gave when the untagged Spot tried it; a key naming no kind keeps an empty why, which the
        // warning shows as the bare key.
        if (names_kind(describe(record::Tag<WgnSpot>{}))) why = why_not<WgnSpot>(entry, flavor);
        if (names_kind(describe(record::Tag<GbmSpot>{}))) why = why_not<GbmSpot>(entry, flavor);
        if (names_kind(describe(record::Tag<OuSpot>{}))) why = why_not<OuSpot>(entry, flavor);
        if (names_kind(describe(record::Tag<CustomSpotEntry>{}))) why = why_not<CustomSpotEntry>(entry, flavor);
        unread.push_back({std::move(key), std::move(why)});
    }
    return unread;
}

// The parameters the process record of an entry read as the kind E does not give (its record, P, the value
// of the entry's second field: a map of keys or a sequence of the first parameters).
template <class E, class P>
std::vector<std::string> absent_parameters(const record::Value& entry) {
    // given is indexed in P's field order, so absent comes out in record order. For example, gbm:
    // {s0: 100, vol: 0.2} marks s0 and vol and leaves ["mu"]; gbm: [100, 0.05] marks s0 and mu by
    // position and leaves ["vol"].
    const record::RecordDesc& params = describe(record::Tag<P>{});
    std::vector<bool> given(params.fields.size(), false);
    for (std::size_t i = 0; i < entry.map_size(); ++i) {
        // Only the entry's kind key, field 1 of E, carries the parameters; "name" and skipped keys
        // are passed over.
        if (record::field_of_key(describe(record::Tag<E>{}), entry.key(i)) != 1) continue;
        const record::Value& value = entry.value(i);
        for (std::size_t k = 0; k < value.size(); ++k) {
            // A map marks parameters by key and a sequence by position; a key P does not know
            // gives -1, and a position past P's fields is dropped by the bound check.
            const int field = value.is_map() ? record::field_of_key(params, value.key(k)) : static_cast<int>(k);
            if (field >= 0 && static_cast<std::size_t>(field) < given.size())
                given[static_cast<std::size_t>(field)] = true;
        }
    }
    std::vector<std::string> absent;
    for (std::size_t f = 0; f < given.size(); ++f)
        if (!given[f]) absent.push_back(params.fields[f].name);
    return absent;
}

// Fills only the part that fits the kind the entry read as; wgn and custom entries get an empty
// reading.
SpotEntryReading reading_of(const Spot& spot, const record::Value& entry, const record::ValueFlavor& flavor) {
    SpotEntryReading reading;
    std::visit(Overloaded{
                   [&](const HistoricalSpotEntry&) { reading.unread_keys = unread_keys(entry, flavor); },
                   [&](const GbmSpot&) { reading.absent_parameters = absent_parameters<GbmSpot, SpotMuProps>(entry); },
                   [&](const OuSpot&) { reading.absent_parameters = absent_parameters<OuSpot, SpotMeanProps>(entry); },
                   // White noise reads only with all three parameters or as a calibration switch.
                   [](const auto&) {},
               },
               spot);
    return reading;
}

// An entry of a spot list: the untagged Spot, read from the entry buffered once, with what its reading passed
// over.
struct SpotEntryForm {
    // Keeps the entry as one value so the untagged Spot can try each kind on it and reading_of can
    // look at the same keys afterwards.
    static Result<Spot, record::ReadError> read(record::Reader& r, record::Tag<Spot>) {
        record::Value buffered;
        // When the reader already holds the next value, it is used where it is and the reader only
        // moves past it; otherwise the entry is read out into buffered, which lives until the end
        // of this call.
        const record::Value* entry = r.held_next();
        if (entry) {
            OMBRELIX_TRY(r.skip());
        } else {
            buffered = OMBRELIX_TRY(record::read_value(r));
            entry = &buffered;
        }
        // The read and reading_of's retries use the same flavor, so the messages in why match
        // those of the real attempt.
        const record::ValueFlavor flavor = r.buffered_flavor();
        record::ValueReader entry_reader(*entry, flavor);
        Spot spot = OMBRELIX_TRY(record::read_new<Spot>(entry_reader));
        spot.reading = reading_of(spot, *entry, flavor);
        return spot;
    }
    // Writing has nothing to pass over, so it is the plain Spot codec.
    static void write(record::Writer& w, const Spot& v) { record::Codec<Spot>::write(w, v); }
};

}  // namespace

// No kind record denies unknown fields, so extra keys of an entry are skipped silently; each is
// map_only.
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

// Unlike wgn, gbm and ou, the custom kind key has no upper-case alias.
const record::RecordDesc& describe(record::Tag<CustomSpotEntry>) {
    static const auto desc = record::RecordBuilder<CustomSpotEntry>("Custom")
                                 .field("name", &CustomSpotEntry::name)
                                 .field("custom", &CustomSpotEntry::custom)
                                 .map_only()
                                 .build();
    return desc;
}

// historical is optional, so any map with a readable "name" reads as this kind; tried last, it
// catches entries whose process key is misspelt or whose process record failed, which unread_keys
// then reports.
const record::RecordDesc& describe(record::Tag<HistoricalSpotEntry>) {
    static const auto desc = record::RecordBuilder<HistoricalSpotEntry>("Historical")
                                 .field("name", &HistoricalSpotEntry::name)
                                 .field("historical", &HistoricalSpotEntry::historical)
                                 .map_only()
                                 .build();
    return desc;
}

// Untagged: the variants are tried in this order on the same entry and the first that reads wins;
// since extra keys are skipped, an entry with both a wgn and a gbm key reads as wgn whenever its
// noise reads, with no warning about the gbm key.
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

// The matrix is read and written as its bare sequence of rows, not as a record with a rows key.
record::Status record_read(record::Reader& r, CorrelationMatrixConfig& out) { return record::read_into(r, out.rows); }
void record_write(record::Writer& w, const CorrelationMatrixConfig& v) {
    record::Codec<decltype(v.rows)>::write(w, v.rows);
}

const record::RecordDesc& describe(record::Tag<SpotList>) {
    static const auto desc = record::RecordBuilder<SpotList>("SpotList")
                                 .field("spot_list", &SpotList::spot_list, record::with<record::SeqOf<SpotEntryForm>>)
                                 .field("correlation", &SpotList::correlation)
                                 .build();
    return desc;
}

// str_keys is set on top of the Python flavor, so a dict whose keys are not str does not read.
Result<SpotList, record::ReadError> spot_list_from_python(const record::Value& object) {
    record::ValueFlavor flavor = record::ValueFlavor::python();
    flavor.str_keys = true;
    record::ValueReader r(object, flavor);
    return record::read_new<SpotList>(r);
}

// Each kind prints as a record named after its variant; the reading is not printed.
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
    // Prints as CorrelationMatrixConfig([[..], ..]): a one-field tuple wrapping a list of row
    // lists.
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
