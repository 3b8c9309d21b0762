#pragma once
// A record's description: its name and its fields in declaration order, each with its external name, its
// member, whether it is required, optional or defaulted, and its codec. A record declares it once, in a
// .cpp file, and gets readers and writers for every format:
//
//     const record::RecordDesc& describe(record::Tag<BlockInfo>) {
//         static const auto desc = record::RecordBuilder<BlockInfo>("BlockInfo")
//                                      .field("number", &BlockInfo::number)
//                                      .field("timestamp", &BlockInfo::timestamp)
//                                      .build();
//         return desc;
//     }
//
// A std::optional member is optional (absent when its key is missing or null); `record::defaulted` keeps
// the member's default when the key is missing (its initializer in the struct); every other field is
// required. The generic reader and writer (record_codec.cpp) do the rest.
//
// A record whose type has no empty value (it holds a validated name, say) is built from its fields: every
// field is read first, then the record is made by aggregate initialisation. Such a record declares all its
// members, in member order (checked: the count and types when it compiles, the order when it is built),
// and a defaulted member that is missing takes its type's empty value.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "ombrelix/base/internal_fault.hpp"
#include "ombrelix/record/aggregate_members.hpp"
#include "ombrelix/record/codec.hpp"
#include "ombrelix/record/member_ref.hpp"

namespace ombrelix::record {

enum class Presence : std::uint8_t {
    Required,   // missing: "missing field `x`"
    Optional,   // std::optional: missing (from a map, or a sequence unless full_sequence) or null gives none
    Defaulted,  // missing (from a map or a sequence) keeps the member's default
};

struct FieldDesc {
    std::string name;
    std::vector<std::string> aliases;  // further keys that name the field when read
    MemberRef member;
    Presence presence = Presence::Required;
    bool flatten = false;
    bool skip_if_absent = false;  // written only when present (optional fields) or not empty (containers)
    bool only_in_maps = false;    // no element of the sequence form (optional, after every element there)
    // Reads into the member of a record filled in, or into the slot (a std::optional of the member's type)
    // of a record built from its fields.
    Status (*read)(Reader&, void* member) = nullptr;
    Status (*read_slot)(Reader&, void* slot) = nullptr;
    void (*write)(Writer&, const void* member) = nullptr;
    bool (*absent)(const void* member) = nullptr;  // holds no value (optionals) or nothing (containers)
    // Flattened fields whose type is a record or an enum: its description, for picking its keys.
    const RecordDesc* (*flat_record)() = nullptr;
    const EnumDesc* (*flat_enum)() = nullptr;
};

// How a record is announced in messages: as a record, or as a struct variant of an enum.
struct RecordNames {
    std::string_view expecting;
    std::string_view expecting_len;
    // Externally tagged struct variants read from buffered values name a non-map payload "struct variant".
    std::string_view expecting_other;
};

class RecordDesc {
public:
    std::string name;
    std::string expecting;      // "struct BlockInfo"
    std::string expecting_len;  // "struct BlockInfo with 2 elements"
    std::vector<FieldDesc> fields;
    bool deny_unknown = false;
    bool has_flatten = false;
    bool map_only = false;       // no sequence form: read only from a map, written as a map in every format
    bool full_sequence = false;  // a sequence holds every field but trailing defaulted ones, optional ones included
    std::size_t sequence_fields = 0;  // the fields of the sequence form: all but those only in maps
    // Records built from their fields: reads the fields, then builds the record into `out`, a
    // std::optional of its type. Null for records filled in.
    Status (*build)(Reader&, const RecordDesc&, void* out, const RecordNames&) = nullptr;
};

// Fills in `out`, a record built beforehand.
Status read_record(Reader& r, const RecordDesc& desc, void* out, const RecordNames& names);
// Reads the fields of a record built from its fields into `slots`, one std::optional per field.
Status read_record_slots(Reader& r, const RecordDesc& desc, void* const* slots, const RecordNames& names);
// Writes a record (none when `desc` is null) with a first entry `tag: variant` before its fields, as an
// internally tagged enum does; `record_name` names the record to writers.
void write_record_tagged(Writer& w, const RecordDesc* desc, const void* in, std::string_view record_name,
                         std::string_view tag, std::string_view variant);
// The field a map key selects when the record is read from a buffered value: the field named by a text key
// (or one of its aliases), or the field at the position an unsigned integer gives; -1 for a key the
// record skips or refuses. What a reading passed over, for the warnings of those who read it.
int field_of_key(const RecordDesc& desc, const Value& key);

// Field options.
struct DefaultedTag {};
inline constexpr DefaultedTag defaulted{};
struct SkipIfAbsentTag {};
inline constexpr SkipIfAbsentTag skip_if_absent{};
// A container field written only when it holds something (read as any other field).
struct SkipIfEmptyTag {};
inline constexpr SkipIfEmptyTag skip_if_empty{};
// An optional (or defaulted) field of the map form only, added to a record whose sequence form is fixed: the
// sequence neither holds nor counts it (its length texts stay), and positional writers leave it out. It stands
// after every field of the sequence form.
struct OnlyInMapsTag {};
inline constexpr OnlyInMapsTag only_in_maps{};
// A further key that names the field when read: `.field("gbm", &Spot::gbm, record::alias("GBM"))`. The
// field is still written under its name; its name and its aliases count as one field for duplicates.
struct Alias {
    std::string_view name;
};
inline Alias alias(std::string_view name) { return Alias{name}; }

namespace detail {
template <class C, class M>
Status read_member(Reader& r, void* p) {
    return read_into<M, C>(r, *static_cast<M*>(p));
}
template <class C, class M>
Status read_slot(Reader& r, void* p) {
    auto& slot = *static_cast<std::optional<M>*>(p);
    if constexpr (FillsIn<C, M> && std::is_default_constructible_v<M>) return C::read(r, slot.emplace());
    slot.emplace(OMBRELIX_TRY((read_new<M, C>(r))));
    return {};
}
template <class C, class M>
void write_member(Writer& w, const void* p) {
    C::write(w, *static_cast<const M*>(p));
}
template <class M>
bool optional_absent(const void* p) {
    return !static_cast<const M*>(p)->has_value();
}
template <class M>
bool container_empty(const void* p) {
    return static_cast<const M*>(p)->empty();
}
template <class Opt>
void add_alias(FieldDesc& f, const Opt& opt) {
    if constexpr (std::is_same_v<Opt, Alias>) f.aliases.emplace_back(opt.name);
}
template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};

template <class M, class... Opts>
struct FieldCodec {
    using type = Codec<M>;
};
template <class M, class F, class... Rest>
struct FieldCodec<M, Using<F>, Rest...> {
    using type = F;
};
template <class M, class First, class... Rest>
struct FieldCodec<M, First, Rest...> : FieldCodec<M, Rest...> {};

template <class M>
const RecordDesc* record_desc_of() {
    return &describe(Tag<M>{});
}
template <class M>
const EnumDesc* enum_desc_of() {
    return &describe(Tag<M>{});
}

// Fills the expectation texts and checks a description once it is complete.
void finish_record(RecordDesc& desc);
[[noreturn]] void fields_out_of_order(const RecordDesc& desc);

// The value of a field slot once the fields are settled: a missing optional or defaulted field takes its
// type's empty value; a required one is always there.
template <class M>
M take_slot(std::optional<M>& slot) {
    if constexpr (std::is_default_constructible_v<M>) {
        if (!slot) return M{};
    } else {
        OMBRELIX_CHECK(slot.has_value(), "a record field without an empty value was left unread");
    }
    return std::move(*slot);
}

// Panics when a field was declared for another member than the one at its place.
template <class T, class... Ms>
void check_member_order(const RecordDesc& desc, const T& value) {
    const auto members = aggregate_members<sizeof...(Ms)>(value);
    static_assert(std::is_same_v<std::remove_const_t<decltype(members)>, std::tuple<const Ms&...>>,
                  "a record built from its fields declares its members in member order");
    const bool in_order = [&]<std::size_t... I>(std::index_sequence<I...>) {
        return ((static_cast<const void*>(&std::get<I>(members)) == desc.fields[I].member.in(&value)) && ...);
    }(std::index_sequence_for<Ms...>{});
    if (!in_order) fields_out_of_order(desc);
}

template <class T, class... Ms>
Status build_record(Reader& r, const RecordDesc& desc, void* out, const RecordNames& names) {
    std::tuple<std::optional<Ms>...> slots;
    const auto places = std::apply([](auto&... s) { return std::array<void*, sizeof...(Ms)>{&s...}; }, slots);
    OMBRELIX_TRY(read_record_slots(r, desc, places.data(), names));
    auto& built = *static_cast<std::optional<T>*>(out);
    built.emplace(std::apply([](auto&... s) { return T{take_slot(s)...}; }, slots));
    check_member_order<T, Ms...>(desc, *built);
    return {};
}
}  // namespace detail

// Builds a record of type T (one without an empty value) from its fields.
template <class T>
Result<T, ReadError> build_record_as(Reader& r, const RecordDesc& desc, const RecordNames& names) {
    std::optional<T> out;
    OMBRELIX_TRY(desc.build(r, desc, &out, names));
    return std::move(*out);
}

// Declares a record's fields in order: each call gives a builder that knows one more member type.
template <class T, class... Ms>
class RecordBuilder {
public:
    explicit RecordBuilder(std::string name)
        requires(sizeof...(Ms) == 0)
    {
        desc_.name = std::move(name);
    }

    template <class M, class... Opts>
    [[nodiscard]] RecordBuilder<T, Ms..., M> field(std::string name, M T::* member, Opts... opts) && {
        using C = typename detail::FieldCodec<M, Opts...>::type;
        FieldDesc f = member_field<C>(member);
        f.name = std::move(name);
        (detail::add_alias(f, opts), ...);
        if constexpr (detail::is_optional<M>::value) {
            f.presence = Presence::Optional;
            f.absent = &detail::optional_absent<M>;
        }
        if constexpr ((std::is_same_v<Opts, DefaultedTag> || ...)) {
            static_assert(std::is_default_constructible_v<M>, "a defaulted field needs a type with an empty value");
            f.presence = Presence::Defaulted;
        }
        if constexpr ((std::is_same_v<Opts, SkipIfAbsentTag> || ...)) {
            static_assert(detail::is_optional<M>::value, "skip_if_absent needs a std::optional member");
            f.skip_if_absent = true;
        }
        if constexpr ((std::is_same_v<Opts, SkipIfEmptyTag> || ...)) {
            f.absent = &detail::container_empty<M>;
            f.skip_if_absent = true;
        }
        if constexpr ((std::is_same_v<Opts, OnlyInMapsTag> || ...)) {
            static_assert(detail::is_optional<M>::value || (std::is_same_v<Opts, DefaultedTag> || ...),
                          "only_in_maps needs a std::optional member or a defaulted one");
            f.only_in_maps = true;
        }
        desc_.fields.push_back(std::move(f));
        return RecordBuilder<T, Ms..., M>(std::move(desc_));
    }

    // A field whose own keys stand among the record's keys: a record takes the keys of its fields, an
    // externally tagged enum the first key that names a variant; any other form (an untagged enum, a
    // free-form map) is offered all the keys left over, as a map, and leaves the record no unknown keys.
    template <class M, class... Opts>
    [[nodiscard]] RecordBuilder<T, Ms..., M> flatten(M T::* member, Opts...) && {
        using C = typename detail::FieldCodec<M, Opts...>::type;
        FieldDesc f = member_field<C>(member);
        f.flatten = true;
        f.presence = Presence::Defaulted;
        if constexpr (std::is_same_v<C, Codec<M>>) {
            if constexpr (HasRecordDesc<M>)
                f.flat_record = &detail::record_desc_of<M>;
            else if constexpr (HasEnumDesc<M>)
                f.flat_enum = &detail::enum_desc_of<M>;
        }
        desc_.fields.push_back(std::move(f));
        return RecordBuilder<T, Ms..., M>(std::move(desc_));
    }

    // Keys that name no field fail ("unknown field `x`, expected ...") instead of being skipped.
    [[nodiscard]] RecordBuilder deny_unknown_fields() && {
        desc_.deny_unknown = true;
        return std::move(*this);
    }

    // The record has no sequence form: a sequence is refused like any other non-map value, and every
    // format writes it as a map (MessagePack included), as records with flattened parts always are.
    [[nodiscard]] RecordBuilder map_only() && {
        desc_.map_only = true;
        return std::move(*this);
    }

    // A sequence must hold a value for every field but the defaulted ones at its end, null for an absent
    // optional one: a shorter sequence fails with the invalid-length message even when only optional fields
    // are missing.
    [[nodiscard]] RecordBuilder full_sequence() && {
        desc_.full_sequence = true;
        return std::move(*this);
    }

    [[nodiscard]] RecordDesc build() && {
        if constexpr (!std::is_default_constructible_v<T>) {
            static_assert(std::is_aggregate_v<T>, "a record without an empty value must be an aggregate");
            desc_.build = &detail::build_record<T, Ms...>;
        }
        detail::finish_record(desc_);
        return std::move(desc_);
    }

private:
    template <class, class...>
    friend class RecordBuilder;
    explicit RecordBuilder(RecordDesc desc) : desc_(std::move(desc)) {}

    // Records filled in read into their members; records built from their fields into slots.
    static constexpr bool kFilledIn = std::is_default_constructible_v<T>;

    template <class C, class M>
    static FieldDesc member_field(M T::* member) {
        FieldDesc f;
        f.member = MemberRef::of(member);
        if constexpr (kFilledIn)
            f.read = &detail::read_member<C, M>;
        else
            f.read_slot = &detail::read_slot<C, M>;
        f.write = &detail::write_member<C, M>;
        return f;
    }

    RecordDesc desc_;
};

}  // namespace ombrelix::record
