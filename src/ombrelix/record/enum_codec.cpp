// The generic reader and writer of enums in their four taggings.
#include <fmt/format.h>

#include "ombrelix/record/enum_desc.hpp"
#include "ombrelix/record/utf8.hpp"
#include "ombrelix/record/value.hpp"
#include "ombrelix/record/value_reader.hpp"

namespace ombrelix::record {
namespace {

// Collects the variant names in declaration order, only for the list that an unknown-variant error
// offers.
std::vector<std::string_view> variant_names(const EnumDesc& d) {
    std::vector<std::string_view> names;
    for (const VariantDesc& v : d.variants) names.push_back(v.name);
    return names;
}

// The variant a name (or an index) selects.
Result<const VariantDesc*, ReadError> match_variant(Reader& r, const EnumDesc& d, const Token& name) {
    // A text or byte name is compared with each variant's name in declaration order, so the first
    // variant with that name wins. A name that is not valid UTF-8 is shown lossily in the error.
    switch (name.kind) {
        case Kind::Str:
        case Kind::Bytes:
            for (const VariantDesc& v : d.variants)
                if (v.name == name.text) return &v;
            return err(r.error(msg::unknown_variant(
                (name.kind == Kind::Str && name.utf8) ? std::string(name.text) : lossy_utf8(name.text),
                variant_names(d))));
        // An unsigned integer selects by position only when the reader allows integer identifiers.
        // With three variants, 2 selects the third and 3 fails with "variant index 0 <= i < 3".
        // Otherwise the `break` leads to the invalid-type error.
        case Kind::U64:
            if (!r.integer_identifiers()) break;
            if (name.u < d.variants.size()) return &d.variants[name.u];
            return err(r.invalid_value(name, fmt::format("variant index 0 <= i < {}", d.variants.size())));
        default: break;
    }
    return err(r.invalid_type(name, "variant identifier"));
}

// Reads the payload of variant `v` from `r` into `slot` (a std::optional of the enum's type).
Status read_payload(Reader& r, const VariantDesc& v, void* slot, bool external) {
    // A unit variant still consumes its payload through read_unit before the slot is set. Newtype
    // and struct variants hand the reading to the variant's own functions, which emplace the
    // alternative in the slot.
    switch (v.kind) {
        case VariantKind::Unit:
            OMBRELIX_TRY(read_unit(r));
            v.set_unit(slot, v);
            return {};
        case VariantKind::Newtype: return v.read_newtype(r, slot);
        case VariantKind::Struct: {
            // Externally tagged from buffered values, a payload that is neither a map nor a sequence is
            // refused as "struct variant" plainly.
            const RecordNames names{
                v.expecting, v.expecting_len,
                external && r.value_like() ? std::string_view("struct variant") : std::string_view()};
            return v.read_struct(r, slot, names);
        }
    }
    return {};
}

Status read_external(Reader& r, const EnumDesc& d, void* slot) {
    // This is the reader's depth before the head. It is passed to r.fail with a payload error,
    // while errors from the head or from matching the name are returned as they are.
    const std::size_t level = r.depth();
    const EnumHead head = OMBRELIX_TRY(r.enum_head());
    const VariantDesc* v = OMBRELIX_TRY(match_variant(r, d, head.name));
    // A head without a payload is accepted only for a unit variant; a newtype or struct variant
    // reached this way is refused with a type error naming its kind.
    if (!head.tagged) {
        switch (v->kind) {
            case VariantKind::Unit: v->set_unit(slot, *v); return {};
            case VariantKind::Newtype: return err(ReadError("invalid type: unit variant, expected newtype variant"));
            case VariantKind::Struct: return err(ReadError("invalid type: unit variant, expected struct variant"));
        }
    }
    Status st = read_payload(r, *v, slot, true);
    if (!st) return err(r.fail(std::move(st).error(), level));
    return r.enum_end();
}

// Internally tagged: the head must be a map or a sequence. In a map the tag key may come anywhere,
// so every other entry is buffered into `rest`. In a sequence the first element is the tag and the
// remaining elements are buffered. The variant is then read from `rest` through a ValueReader.
Status read_internal(Reader& r, const EnumDesc& d, void* slot) {
    const std::size_t level = r.depth();
    const Token head = OMBRELIX_TRY(r.next(Hint::Any));
    const VariantDesc* v = nullptr;
    Value rest;
    auto walk = [&]() -> Status {
        if (head.kind == Kind::Map) {
            rest = Value::map();
            while (OMBRELIX_TRY(r.next_entry())) {
                // Keys are buffered with their own kind (a YAML key `true` stays a boolean).
                const Token key = OMBRELIX_TRY(r.next(Hint::Any));
                // Only a text or byte key equal to d.tag counts as the tag. A second such key is a
                // duplicate-field error, and none at all is a missing-field error after the last
                // entry.
                if ((key.kind == Kind::Str || key.kind == Kind::Bytes) && key.text == d.tag) {
                    if (v) return err(ReadError(msg::duplicate_field(d.tag)));
                    v = OMBRELIX_TRY(match_variant(r, d, OMBRELIX_TRY(r.next(Hint::Str))));
                    continue;
                }
                Value k = Value::from_token(key);
                rest.push_entry(std::move(k), OMBRELIX_TRY(read_value(r)));
            }
            if (!v) return err(ReadError(msg::missing_field(d.tag)));
            return {};
        }
        rest = Value::seq();
        // An empty sequence has no tag and fails with a missing field. ["mint", 1, 2] selects
        // "mint" and buffers [1, 2].
        if (!OMBRELIX_TRY(r.next_element())) return err(ReadError(msg::missing_field(d.tag)));
        v = OMBRELIX_TRY(match_variant(r, d, OMBRELIX_TRY(r.next(Hint::Str))));
        while (OMBRELIX_TRY(r.next_element())) rest.push(OMBRELIX_TRY(read_value(r)));
        return {};
    };
    if (head.kind != Kind::Map && head.kind != Kind::Seq)
        return err(r.invalid_type(head, "internally tagged enum " + d.name));
    OMBRELIX_TRY(r.enter(head));
    Status st = walk();
    if (!st) return err(r.fail(std::move(st).error(), level));
    // The variant is read from what was buffered; its errors carry no position.
    ValueReader vr(rest, r.buffered_flavor());
    // A unit variant ignores whatever else was buffered; the slot is set without reading `rest`.
    if (v->kind == VariantKind::Unit) {
        v->set_unit(slot, *v);
        return {};
    }
    return read_payload(vr, *v, slot, false);
}

// Adjacently tagged: the input is either a map with the tag and content keys in any order, or a
// sequence [tag, content].
Status read_adjacent(Reader& r, const EnumDesc& d, void* slot) {
    const std::size_t level = r.depth();
    const Token head = OMBRELIX_TRY(r.next(Hint::Any));
    // Made only for an error.
    const auto expecting = [&] { return "adjacently tagged enum " + d.name; };
    const VariantDesc* v = nullptr;
    auto walk_map = [&]() -> Status {
        // content_read records that the payload is already in the slot. `held` keeps a content
        // that came before the tag; it is read as soon as the tag names its variant.
        bool content_read = false;
        std::optional<Value> held;  // the content, when it comes before the tag
        while (OMBRELIX_TRY(r.next_entry())) {
            const Token key = OMBRELIX_TRY(r.next(Hint::Ident));
            enum { Tag, Content, Other } which = Other;
            if (key.kind == Kind::Str || key.kind == Kind::Bytes) {
                if (key.text == d.tag)
                    which = Tag;
                else if (key.text == d.content)
                    which = Content;
            } else if (key.kind == Kind::U64 && r.integer_identifiers()) {
                if (key.u == 0)
                    which = Tag;
                else if (key.u == 1)
                    which = Content;
            } else {
                return err(
                    r.invalid_type(key, fmt::format("\"{}\", \"{}\", or other ignored fields", d.tag, d.content)));
            }
            if (which == Other) {
                OMBRELIX_TRY(r.skip());
            } else if (which == Tag) {
                if (v) return err(ReadError(msg::duplicate_field(d.tag)));
                v = OMBRELIX_TRY(match_variant(r, d, OMBRELIX_TRY(r.next(Hint::Str))));
                if (held) {
                    ValueReader vr(*held, r.buffered_flavor());
                    OMBRELIX_TRY(read_payload(vr, *v, slot, false));
                    content_read = true;
                }
            } else {
                // A second content key is a duplicate whether the first one was read directly or
                // is still held.
                if (content_read || held) return err(ReadError(msg::duplicate_field(d.content)));
                if (v) {
                    OMBRELIX_TRY(read_payload(r, *v, slot, false));
                    content_read = true;
                } else {
                    held = OMBRELIX_TRY(read_value(r));
                }
            }
        }
        if (!v) return err(ReadError(msg::missing_field(d.tag)));
        // Without content, only a unit variant is complete. For example, a map holding just the
        // tag sets a unit variant, but for a struct variant it fails with missing field d.content.
        if (!content_read) {
            if (v->kind != VariantKind::Unit) return err(ReadError(msg::missing_field(d.content)));
            v->set_unit(slot, *v);
        }
        return {};
    };
    auto walk_seq = [&]() -> Status {
        // A sequence that ends after 0 or 1 elements reports that length. After the content,
        // end_seq(2) closes the sequence.
        if (!OMBRELIX_TRY(r.next_element())) return err(ReadError(msg::invalid_length(0, expecting())));
        v = OMBRELIX_TRY(match_variant(r, d, OMBRELIX_TRY(r.next(Hint::Str))));
        if (!OMBRELIX_TRY(r.next_element())) return err(ReadError(msg::invalid_length(1, expecting())));
        OMBRELIX_TRY(read_payload(r, *v, slot, false));
        return r.end_seq(2);
    };
    if (head.kind != Kind::Map && head.kind != Kind::Seq) return err(r.invalid_type(head, expecting()));
    OMBRELIX_TRY(r.enter(head));
    Status st = head.kind == Kind::Map ? walk_map() : walk_seq();
    if (!st) return err(r.fail(std::move(st).error(), level));
    return {};
}

// Untagged: the variants are tried in declaration order on the same value, and the first whose
// payload reads wins. Each attempt gets a fresh ValueReader, so it starts at the value's
// beginning. The errors of failed attempts are dropped in favour of the single message below.
Status read_untagged(Reader& r, const EnumDesc& d, void* slot) {
    // A value held in memory is tried in place; any other is buffered once.
    Value buffered;
    // A value the reader already holds is used in place and then skipped in the stream; any other
    // value is read once into `buffered`.
    const Value* value = r.held_next();
    if (value) {
        OMBRELIX_TRY(r.skip());
    } else {
        buffered = OMBRELIX_TRY(read_value(r));
        value = &buffered;
    }
    const ValueFlavor flavor = r.buffered_flavor();
    for (const VariantDesc& v : d.variants) {
        ValueReader vr(*value, flavor);
        if (read_payload(vr, v, slot, false).ok()) return {};
    }
    return err(ReadError("data did not match any variant of untagged enum " + d.name));
}

// A unit payload is written as null. A newtype payload goes through its write function, and a
// struct payload through its record description.
void write_payload(Writer& w, const VariantDesc& v, const void* obj) {
    switch (v.kind) {
        case VariantKind::Unit: w.null(); return;
        case VariantKind::Newtype: v.write(w, v.payload(obj)); return;
        case VariantKind::Struct: write_record(w, *v.record(), v.payload(obj)); return;
    }
}

}  // namespace

namespace detail {

void finish_enum(EnumDesc& desc) {
    for (VariantDesc& v : desc.variants) {
        // The label replaces the name in messages when it is set. For enum "Action" with variant
        // "mint" and no label, the text is "struct variant Action::mint". Struct variants also get
        // the text with their field count.
        const std::string label = v.label.empty() ? v.name : v.label;
        v.expecting = "struct variant " + desc.name + "::" + label;
        if (v.kind == VariantKind::Struct) v.expecting_len = msg::with_elements(v.expecting, v.record()->fields.size());
        // The check refuses, when the description is built, an internally tagged newtype variant
        // without a record description, since its fields are written beside the tag.
        OMBRELIX_CHECK(desc.tagging != Tagging::Internal || v.kind != VariantKind::Newtype || v.record,
                       "an internally tagged newtype variant must hold a record");
    }
}

// Scans unit_value linearly and panics on a value that no variant lists. For std::variant enums
// unit_value is the alternative index, so alternative 1 maps to the variant registered with index
// 1 wherever it stands in declaration order.
std::size_t find_unit(const EnumDesc& desc, std::int64_t value) {
    for (std::size_t i = 0; i < desc.variants.size(); ++i)
        if (desc.variants[i].unit_value == value) return i;
    panic(fmt::format("enum {} holds a value its description does not list", desc.name));
}

std::size_t find_alternative(const EnumDesc& desc, std::size_t alternative) {
    return find_unit(desc, static_cast<std::int64_t>(alternative));
}

}  // namespace detail

Status read_enum_into(Reader& r, const EnumDesc& d, void* slot) {
    switch (d.tagging) {
        case Tagging::External: return read_external(r, d, slot);
        case Tagging::Internal: return read_internal(r, d, slot);
        case Tagging::Adjacent: return read_adjacent(r, d, slot);
        case Tagging::Untagged: return read_untagged(r, d, slot);
    }
    return {};
}

void write_enum(Writer& w, const EnumDesc& d, const void* in) {
    // index_of gives the variant's position in `variants`, whichever form the enum takes.
    const VariantDesc& v = d.variants[d.index_of(in, d)];
    switch (d.tagging) {
        case Tagging::External:
            // External: a unit variant is its name as text. Any other variant is a map with one
            // entry, from the name to the payload.
            if (v.kind == VariantKind::Unit) return w.str(v.name);
            w.begin_map(1);
            w.str(v.name);
            write_payload(w, v, in);
            w.end_map();
            return;
        case Tagging::Internal:
            // Internal: the tag is written with the record's fields. A unit variant passes no
            // record and no object.
            if (v.kind == VariantKind::Unit) return write_record_tagged(w, nullptr, nullptr, d.name, d.tag, v.name);
            return write_record_tagged(w, v.record(), v.payload(in), d.name, d.tag, v.name);
        case Tagging::Adjacent:
            // Adjacent: the record holds 1 field (the tag) for a unit variant, and 2 (tag and
            // content) otherwise.
            w.begin_record(d.name, v.kind == VariantKind::Unit ? 1 : 2);
            w.field(d.tag);
            w.str(v.name);
            if (v.kind != VariantKind::Unit) {
                w.field(d.content);
                write_payload(w, v, in);
            }
            w.end_record();
            return;
        // Untagged: only the payload is written, so a unit variant becomes null.
        case Tagging::Untagged: write_payload(w, v, in); return;
    }
}

}  // namespace ombrelix::record
