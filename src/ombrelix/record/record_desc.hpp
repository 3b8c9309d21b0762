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
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "ombrelix/base/internal_fault.hpp"
#include "ombrelix/record/codec.hpp"

namespace ombrelix::record {

enum class Presence : std::uint8_t {
    Required,   // missing: "missing field `x`"
    Optional,   // std::optional: missing from a map gives none; missing from a sequence is an error
    Defaulted,  // missing (from a map or a sequence) keeps the member's default
};

struct FieldDesc {
    std::string name;
    std::size_t offset = 0;
    Presence presence = Presence::Required;
    bool flatten = false;
    bool skip_if_absent = false;  // written only when present (optional fields)
    Status (*read)(Reader&, void* member) = nullptr;
    void (*write)(Writer&, const void* member) = nullptr;
    bool (*absent)(const void* member) = nullptr;  // optional members: holds no value
    // Flattened fields whose type is a record or an enum: its description, for picking its keys.
    const RecordDesc* (*flat_record)() = nullptr;
    const EnumDesc* (*flat_enum)() = nullptr;
};

class RecordDesc {
public:
    std::string name;
    std::string expecting;      // "struct BlockInfo"
    std::string expecting_len;  // "struct BlockInfo with 2 elements"
    std::vector<FieldDesc> fields;
    bool deny_unknown = false;
    bool has_flatten = false;
};

// How a record is announced in messages: as a record, or as a struct variant of an enum.
struct RecordNames {
    std::string_view expecting;
    std::string_view expecting_len;
    // Externally tagged struct variants read from buffered values name a non-map payload "struct variant".
    std::string_view expecting_other;
};
Status read_record(Reader& r, const RecordDesc& desc, void* out, const RecordNames& names);
// Writes a record (none when `desc` is null) with a first entry `tag: variant` before its fields, as an
// internally tagged enum does; `record_name` names the record to writers.
void write_record_tagged(Writer& w, const RecordDesc* desc, const void* in, std::string_view record_name,
                         std::string_view tag, std::string_view variant);

// Field options.
struct DefaultedTag {};
inline constexpr DefaultedTag defaulted{};
struct SkipIfAbsentTag {};
inline constexpr SkipIfAbsentTag skip_if_absent{};

namespace detail {
template <class C, class M>
Status read_member(Reader& r, void* p) {
    return C::read(r, *static_cast<M*>(p));
}
template <class C, class M>
void write_member(Writer& w, const void* p) {
    C::write(w, *static_cast<const M*>(p));
}
template <class M>
bool optional_absent(const void* p) {
    return !static_cast<const M*>(p)->has_value();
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
}  // namespace detail

template <class T>
class RecordBuilder {
public:
    explicit RecordBuilder(std::string name) { desc_.name = std::move(name); }

    template <class M, class... Opts>
    RecordBuilder& field(std::string name, M T::*member, Opts...) {
        using C = typename detail::FieldCodec<M, Opts...>::type;
        FieldDesc f;
        f.name = std::move(name);
        f.offset = offset_of(member);
        f.read = &detail::read_member<C, M>;
        f.write = &detail::write_member<C, M>;
        if constexpr (detail::is_optional<M>::value) {
            f.presence = Presence::Optional;
            f.absent = &detail::optional_absent<M>;
        }
        if constexpr ((std::is_same_v<Opts, DefaultedTag> || ...)) f.presence = Presence::Defaulted;
        if constexpr ((std::is_same_v<Opts, SkipIfAbsentTag> || ...)) {
            static_assert(detail::is_optional<M>::value, "skip_if_absent needs a std::optional member");
            f.skip_if_absent = true;
        }
        desc_.fields.push_back(std::move(f));
        return *this;
    }

    // A field whose own keys stand among the record's keys: a record takes the keys of its fields, an
    // externally tagged enum the first key that names a variant; any other form (an untagged enum, a
    // free-form map) is offered all the keys left over, as a map, and leaves the record no unknown keys.
    template <class M, class... Opts>
    RecordBuilder& flatten(M T::*member, Opts...) {
        using C = typename detail::FieldCodec<M, Opts...>::type;
        FieldDesc f;
        f.offset = offset_of(member);
        f.flatten = true;
        f.presence = Presence::Defaulted;
        f.read = &detail::read_member<C, M>;
        f.write = &detail::write_member<C, M>;
        if constexpr (std::is_same_v<C, Codec<M>>) {
            if constexpr (HasRecordDesc<M>) f.flat_record = &detail::record_desc_of<M>;
            else if constexpr (HasEnumDesc<M>) f.flat_enum = &detail::enum_desc_of<M>;
        }
        desc_.fields.push_back(std::move(f));
        return *this;
    }

    // Keys that name no field fail ("unknown field `x`, expected ...") instead of being skipped.
    RecordBuilder& deny_unknown_fields() {
        desc_.deny_unknown = true;
        return *this;
    }

    RecordDesc build() {
        detail::finish_record(desc_);
        return std::move(desc_);
    }

private:
    template <class M>
    std::size_t offset_of(M T::*member) const {
        return static_cast<std::size_t>(reinterpret_cast<const char*>(&(prototype_.*member)) -
                                        reinterpret_cast<const char*>(&prototype_));
    }

    RecordDesc desc_;
    T prototype_{};
};

}  // namespace ombrelix::record
