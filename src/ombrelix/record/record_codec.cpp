// The generic reader and writer of records: the map form (keys by name or position, unknown keys skipped
// or refused, duplicates, missing fields in declaration order), the sequence form, and records with
// flattened parts, which buffer the keys they do not own and hand them to each part in turn.
#include <cstring>

#include <fmt/format.h>

#include "ombrelix/record/enum_desc.hpp"
#include "ombrelix/record/record_desc.hpp"
#include "ombrelix/record/utf8.hpp"
#include "ombrelix/record/value.hpp"
#include "ombrelix/record/value_reader.hpp"
#include "ombrelix/record/value_writer.hpp"

namespace ombrelix::record {
namespace {

const void* member_of(const void* obj, const FieldDesc& f) { return f.member.in(obj); }

// Where the fields being read go: the members of a record filled in, or the slots of one built from its
// fields (one std::optional per field, in declaration order).
class Fields {
public:
    static Fields of_record(void* obj) { return Fields(obj, nullptr); }
    static Fields of_slots(void* const* slots) { return Fields(nullptr, slots); }

    Status read(Reader& r, const RecordDesc& d, std::size_t i) const {
        const FieldDesc& f = d.fields[i];
        return slots_ ? f.read_slot(r, slots_[i]) : f.read(r, f.member.in(obj_));
    }

private:
    Fields(void* obj, void* const* slots) : obj_(obj), slots_(slots) {}
    void* obj_;
    void* const* slots_;
};

std::vector<std::string_view> field_names(const RecordDesc& d) {
    std::vector<std::string_view> names;
    for (const FieldDesc& f : d.fields)
        if (!f.flatten) names.push_back(f.name);
    return names;
}

bool same_bytes(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size()) == 0;
}

// The field a text key names (by its name or an alias) among the record's own fields, or -1.
int find_field(const RecordDesc& d, std::string_view key) {
    for (std::size_t i = 0; i < d.fields.size(); ++i) {
        const FieldDesc& f = d.fields[i];
        if (f.flatten) continue;
        if (same_bytes(f.name, key)) return static_cast<int>(i);
        for (const std::string& a : f.aliases)
            if (same_bytes(a, key)) return static_cast<int>(i);
    }
    return -1;
}

std::string key_text(const Token& key) {
    return (key.kind == Kind::Str && key.utf8) ? std::string(key.text) : lossy_utf8(key.text);
}

// The field selected by a key: its index, -1 to skip the entry, or the error of a key that cannot name one.
Result<int, ReadError> match_key(Reader& r, const RecordDesc& d, const Token& key) {
    switch (key.kind) {
        case Kind::Str:
        case Kind::Bytes: {
            const int idx = find_field(d, key.text);
            if (idx < 0 && d.deny_unknown) {
                const auto names = field_names(d);
                return err(ReadError(msg::unknown_field(key_text(key), names)));
            }
            return idx;
        }
        case Kind::U64:
            if (!r.integer_identifiers()) break;
            if (key.u < d.fields.size()) return static_cast<int>(key.u);
            if (d.deny_unknown)
                return err(ReadError(msg::invalid_value(fmt::format("integer `{}`", key.u),
                                                        fmt::format("field index 0 <= i < {}", d.fields.size()))));
            return -1;
        default: break;
    }
    return err(r.invalid_type(key, "field identifier"));
}

Status settle_missing(const RecordDesc& d, std::uint64_t seen) {
    for (std::size_t i = 0; i < d.fields.size(); ++i) {
        const FieldDesc& f = d.fields[i];
        if (!(seen >> i & 1) && !f.flatten && f.presence == Presence::Required)
            return err(ReadError(msg::missing_field(f.name)));
    }
    return {};
}

Status read_map_form(Reader& r, const RecordDesc& d, const Fields& out) {
    std::uint64_t seen = 0;
    for (;;) {
        if (!OMBRELIX_TRY(r.next_entry())) break;
        const Token key = OMBRELIX_TRY(r.next(Hint::Ident));
        const int idx = OMBRELIX_TRY(match_key(r, d, key));
        if (idx < 0) {
            OMBRELIX_TRY(r.skip());
            continue;
        }
        const FieldDesc& f = d.fields[static_cast<std::size_t>(idx)];
        if (seen >> idx & 1) return err(ReadError(msg::duplicate_field(f.name)));
        seen |= std::uint64_t{1} << idx;
        OMBRELIX_TRY(out.read(r, d, static_cast<std::size_t>(idx)));
    }
    return settle_missing(d, seen);
}

Status read_seq_form(Reader& r, const RecordDesc& d, const Fields& out, const RecordNames& names) {
    const std::size_t n = d.sequence_fields;
    for (std::size_t i = 0; i < n; ++i) {
        if (!OMBRELIX_TRY(r.next_element())) {
            // The sequence ended after i elements: the remaining defaulted fields keep their defaults, and
            // the remaining optional ones are absent unless the record wants their elements; a remaining
            // required field fails. Defaulted fields right at the end take their default first, so the
            // length counts them.
            for (std::size_t j = i; j < n; ++j) {
                const Presence presence = d.fields[j].presence;
                if (presence == Presence::Defaulted || (presence == Presence::Optional && !d.full_sequence)) continue;
                std::size_t counted = i;
                while (counted < j && d.fields[counted].presence == Presence::Defaulted) ++counted;
                return err(ReadError(msg::invalid_length(counted, names.expecting_len)));
            }
            return {};
        }
        OMBRELIX_TRY(out.read(r, d, i));
    }
    return r.end_seq(n);
}

// Keys a record with flattened parts keeps for its parts.
bool keepable_key(const Reader& r, const Token& key) {
    switch (key.kind) {
        case Kind::Str:
        case Kind::Bytes:
        case Kind::U64: return true;
        case Kind::I64:
        case Kind::Bool:
        case Kind::F64:
        case Kind::Null: return r.lenient_flat_keys();
        default: return false;
    }
}

// Entries a record with flattened parts has kept, in the order met; parts take theirs out. A value the
// reader holds in memory is kept where it stands, any other is buffered.
struct Leftovers {
    struct Entry {
        Value key;
        const Value* held = nullptr;
        Value owned;
        bool taken = false;
    };
    std::vector<Entry> entries;

    Status keep(Reader& r, const Token& key) {
        Entry& e = entries.emplace_back();
        e.key = Value::from_token(key);
        e.held = r.held_next();
        if (e.held) return r.skip();
        e.owned = OMBRELIX_TRY(read_value(r));
        return {};
    }

    // A map of the entries not taken yet whose text keys satisfy `pick`, taking them out when `take`.
    template <class Pick>
    Value collect(Pick pick, bool take) {
        Value sub = Value::map();
        for (Entry& e : entries) {
            if (e.taken || !pick(e.key)) continue;
            e.taken = take;
            if (take && !e.held)
                sub.push_entry(std::move(e.key), std::move(e.owned));
            else
                sub.push_entry(e.key, e.held ? *e.held : e.owned);
        }
        return sub;
    }
};

bool text_key(const Value& k) { return k.kind() == Kind::Str || k.kind() == Kind::Bytes; }

// Whether a flattened field takes only its own keys (a record, an externally tagged enum) rather than
// being offered every key left over (any other form: untagged enums, free-form maps).
bool picks_own_keys(const FieldDesc& f) {
    return f.flat_record || (f.flat_enum && f.flat_enum()->tagging == Tagging::External);
}

Status read_flat_part(Reader& r, const RecordDesc& d, std::size_t i, const Fields& out, Leftovers& rest) {
    const FieldDesc& f = d.fields[i];
    const ValueFlavor flavor = r.buffered_flavor();
    Value sub;
    if (f.flat_record && !f.flat_record()->has_flatten) {
        const RecordDesc& inner = *f.flat_record();
        sub = rest.collect([&](const Value& k) { return text_key(k) && find_field(inner, k.text()) >= 0; }, true);
    } else if (picks_own_keys(f) && f.flat_enum) {
        const EnumDesc& e = *f.flat_enum();
        bool found = false;
        sub = rest.collect(
            [&](const Value& k) {
                if (found || !text_key(k)) return false;
                for (const VariantDesc& v : e.variants)
                    if (v.name == k.text()) return found = true;
                return false;
            },
            true);
        if (!found) return err(ReadError(fmt::format("no variant of enum {} found in flattened data", e.name)));
    } else {
        sub = rest.collect([](const Value&) { return true; }, false);
    }
    ValueReader vr(sub, flavor);
    return out.read(vr, d, i);
}

Status read_flat_form(Reader& r, const RecordDesc& d, const Fields& out) {
    std::uint64_t seen = 0;
    Leftovers rest;
    for (;;) {
        if (!OMBRELIX_TRY(r.next_entry())) break;
        const Token key = OMBRELIX_TRY(r.next(Hint::Ident));
        const int idx = (key.kind == Kind::Str || key.kind == Kind::Bytes) ? find_field(d, key.text) : -1;
        if (idx >= 0) {
            const FieldDesc& f = d.fields[static_cast<std::size_t>(idx)];
            if (seen >> idx & 1) return err(ReadError(msg::duplicate_field(f.name)));
            seen |= std::uint64_t{1} << idx;
            OMBRELIX_TRY(out.read(r, d, static_cast<std::size_t>(idx)));
            continue;
        }
        if (!keepable_key(r, key)) return err(r.invalid_type(key, "field identifier"));
        OMBRELIX_TRY(rest.keep(r, key));
    }
    OMBRELIX_TRY(settle_missing(d, seen));
    for (std::size_t i = 0; i < d.fields.size(); ++i)
        if (d.fields[i].flatten) OMBRELIX_TRY(read_flat_part(r, d, i, out, rest));
    // A part offered every key left over (a free-form map) leaves nothing unknown.
    bool offered_all = false;
    for (const FieldDesc& f : d.fields) offered_all = offered_all || (f.flatten && !picks_own_keys(f));
    if (d.deny_unknown && !offered_all) {
        for (const Leftovers::Entry& e : rest.entries) {
            if (e.taken) continue;
            const Value& k = e.key;
            if (text_key(k) && valid_utf8(k.text())) return err(ReadError(fmt::format("unknown field `{}`", k.text())));
            return err(ReadError("unexpected map key"));
        }
    }
    return {};
}

// Whether a writer leaves a field out: absent and skipped when so, or only in maps and the writer positional.
bool left_out(const Writer& w, const FieldDesc& f, const void* obj) {
    return (f.skip_if_absent && f.absent(member_of(obj, f))) || (f.only_in_maps && w.positional_records());
}

std::size_t written_fields(const Writer& w, const RecordDesc& d, const void* obj) {
    std::size_t n = 0;
    for (const FieldDesc& f : d.fields)
        if (!left_out(w, f, obj)) ++n;
    return n;
}

// The flattened parts of a record, written into values first: their entries then stand among the record's.
std::vector<Value> flat_parts(Writer& w, const RecordDesc& d, const void* obj, std::size_t& entries) {
    std::vector<Value> parts;
    for (const FieldDesc& f : d.fields) {
        if (f.flatten) {
            ValueWriter vw(ValueLayout{.binary = w.binary()});
            f.write(vw, member_of(obj, f));
            Value v = vw.take();
            entries += v.is_map() ? v.map_size() : 0;
            parts.push_back(std::move(v));
        } else if (!(f.skip_if_absent && f.absent(member_of(obj, f)))) {
            ++entries;
        }
    }
    return parts;
}

void write_flat_entries(Writer& w, const RecordDesc& d, const void* obj, const std::vector<Value>& parts) {
    std::size_t part = 0;
    for (const FieldDesc& f : d.fields) {
        if (f.flatten) {
            const Value& v = parts[part++];
            if (!v.is_map()) continue;
            for (const Value& x : v.children()) Codec<Value>::write(w, x);
        } else if (!(f.skip_if_absent && f.absent(member_of(obj, f)))) {
            w.str(f.name);
            f.write(w, member_of(obj, f));
        }
    }
}

}  // namespace

namespace detail {
[[noreturn]] void fields_out_of_order(const RecordDesc& desc) {
    panic("record " + desc.name + " declares its fields in another order than its members");
}

void finish_record(RecordDesc& desc) {
    OMBRELIX_CHECK(desc.fields.size() <= 64, "a record description holds at most 64 fields");
    desc.sequence_fields = 0;
    for (const FieldDesc& f : desc.fields) {
        OMBRELIX_CHECK(f.only_in_maps || desc.sequence_fields == static_cast<std::size_t>(&f - desc.fields.data()),
                       "fields only in maps stand after every field of the sequence form");
        if (!f.only_in_maps) ++desc.sequence_fields;
    }
    desc.expecting = "struct " + desc.name;
    desc.expecting_len = msg::with_elements(desc.expecting, desc.sequence_fields);
    for (const FieldDesc& f : desc.fields) desc.has_flatten = desc.has_flatten || f.flatten;
}
}  // namespace detail

namespace {
Status read_fields(Reader& r, const RecordDesc& d, const Fields& out, const RecordNames& names) {
    const std::size_t level = r.depth();
    const Token head = OMBRELIX_TRY(r.next(Hint::Seq));
    if (head.kind == Kind::Map) {
        OMBRELIX_TRY(r.enter(head));
        Status st = d.has_flatten ? read_flat_form(r, d, out) : read_map_form(r, d, out);
        if (!st) return err(r.fail(std::move(st).error(), level));
        return {};
    }
    if (head.kind == Kind::Seq && !d.has_flatten && !d.map_only) {
        OMBRELIX_TRY(r.enter(head));
        Status st = read_seq_form(r, d, out, names);
        if (!st) return err(r.fail(std::move(st).error(), level));
        return {};
    }
    return err(r.invalid_type(head, names.expecting_other.empty() ? names.expecting : names.expecting_other));
}

RecordNames names_of(const RecordDesc& d) { return RecordNames{d.expecting, d.expecting_len, {}}; }
}  // namespace

Status read_record(Reader& r, const RecordDesc& d, void* out, const RecordNames& names) {
    OMBRELIX_CHECK(!d.build, "record " + d.name + " is built from its fields, not filled in");
    return read_fields(r, d, Fields::of_record(out), names);
}

Status read_record(Reader& r, const RecordDesc& d, void* out) { return read_record(r, d, out, names_of(d)); }

Status read_record_slots(Reader& r, const RecordDesc& d, void* const* slots, const RecordNames& names) {
    return read_fields(r, d, Fields::of_slots(slots), names);
}

Status build_record(Reader& r, const RecordDesc& d, void* out) { return d.build(r, d, out, names_of(d)); }

void write_record_tagged(Writer& w, const RecordDesc* d, const void* in, std::string_view record_name,
                         std::string_view tag, std::string_view variant) {
    const std::size_t extra = tag.empty() ? 0 : 1;
    if (d && (d->has_flatten || d->map_only)) {
        // Flattened parts make the record a map, in every format.
        std::size_t entries = extra;
        const std::vector<Value> parts = flat_parts(w, *d, in, entries);
        w.begin_map(entries);
        if (extra) {
            w.str(tag);
            w.str(variant);
        }
        write_flat_entries(w, *d, in, parts);
        w.end_map();
        return;
    }
    w.begin_record(record_name, extra + (d ? written_fields(w, *d, in) : 0));
    if (extra) {
        w.field(tag);
        w.str(variant);
    }
    if (d) {
        for (const FieldDesc& f : d->fields) {
            if (left_out(w, f, in)) continue;
            w.field(f.name);
            f.write(w, member_of(in, f));
        }
    }
    w.end_record();
}

void write_record(Writer& w, const RecordDesc& d, const void* in) { write_record_tagged(w, &d, in, d.name, {}, {}); }

int field_of_key(const RecordDesc& d, const Value& key) {
    if (text_key(key)) return find_field(d, key.text());
    if (key.kind() == Kind::U64 && key.as_u64() < d.fields.size()) return static_cast<int>(key.as_u64());
    return -1;
}

}  // namespace ombrelix::record
