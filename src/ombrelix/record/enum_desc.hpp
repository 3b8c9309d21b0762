#pragma once
// An enum's description: its name, how its variant is tagged, and its variants in declaration order. A
// C++ enum whose variants carry nothing is an `enum class`; one whose variants carry data is a std::variant
// (or a class derived from one), each alternative being a variant's payload:
//
//     const record::EnumDesc& describe(record::Tag<ExecutionMode>) {
//         static const auto desc = record::EnumBuilder<ExecutionMode>("ExecutionMode")
//                                      .unit("Simulation", ExecutionMode::Simulation)
//                                      .unit("Backtest", ExecutionMode::Backtest)
//                                      .build();
//         return desc;
//     }
//
//     struct Action : std::variant<Mint, Burn> { using variant::variant; };
//     ... record::EnumBuilder<Action>("PyUniswapV3Action")
//             .adjacently_tagged("name", "args")
//             .struct_variant<Mint>("mint")      // Mint has its own record description
//             .struct_variant<Burn>("burn")
//             .build();
//
// Tagging: external (default: a text for a unit variant, else a map with the variant's name as its single
// key), internal (a tag key among the record's own keys), adjacent (a tag key and a content key), untagged
// (the variants are tried in order on the buffered value).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "ombrelix/record/codec.hpp"
#include "ombrelix/record/record_desc.hpp"

namespace ombrelix::record {

enum class Tagging : std::uint8_t { External, Internal, Adjacent, Untagged };
enum class VariantKind : std::uint8_t { Unit, Newtype, Struct };

// The reading functions take the enum's slot: a std::optional of the enum's type, which they make hold the
// variant read.
struct VariantDesc {
    std::string name;
    VariantKind kind = VariantKind::Unit;
    void (*set_unit)(void* slot, const VariantDesc& self) = nullptr;
    Status (*read_newtype)(Reader&, void* slot) = nullptr;
    Status (*read_struct)(Reader&, void* slot, const RecordNames& names) = nullptr;
    const void* (*payload)(const void* obj) = nullptr;
    void (*write)(Writer&, const void* payload) = nullptr;  // newtype variants
    const RecordDesc* (*record)() = nullptr;                // struct variants
    std::int64_t unit_value = 0;  // enum class variants: the value; std::variant: the alternative index
    std::string label;            // the variant's name in messages when it differs from `name`
    std::string expecting;        // "struct variant E::V"
    std::string expecting_len;    // "struct variant E::V with N elements"
};

class EnumDesc {
public:
    std::string name;
    Tagging tagging = Tagging::External;
    std::string tag;      // internal and adjacent
    std::string content;  // adjacent
    std::vector<VariantDesc> variants;
    // The index (into variants) of the variant `obj` holds.
    std::size_t (*index_of)(const void* obj, const EnumDesc& self) = nullptr;
};

namespace detail {
template <class... A>
std::variant<A...>& as_variant(std::variant<A...>& v) {
    return v;
}
template <class... A>
const std::variant<A...>& as_variant(const std::variant<A...>& v) {
    return v;
}
template <class T>
using variant_of = std::remove_reference_t<decltype(as_variant(std::declval<T&>()))>;

template <class T, std::size_t I>
using alternative_t = std::variant_alternative_t<I, variant_of<T>>;

// Makes the slot hold alternative I built empty, and gives it.
template <class T, std::size_t I>
alternative_t<T, I>& emplace_empty(void* slot) {
    return std::get<I>(as_variant(static_cast<std::optional<T>*>(slot)->emplace(std::in_place_index<I>)));
}
template <class T, std::size_t I>
void emplace_alternative(void* slot, alternative_t<T, I>&& value) {
    static_cast<std::optional<T>*>(slot)->emplace(std::in_place_index<I>, std::move(value));
}

template <class T, std::size_t I>
void set_unit_alternative(void* slot, const VariantDesc&) {
    emplace_empty<T, I>(slot);
}
template <class T>
void set_unit_value(void* slot, const VariantDesc& self) {
    static_cast<std::optional<T>*>(slot)->emplace(static_cast<T>(self.unit_value));
}
template <class T, std::size_t I, class C>
Status read_newtype_alternative(Reader& r, void* slot) {
    using Alt = alternative_t<T, I>;
    if constexpr (FillsIn<C, Alt> && std::is_default_constructible_v<Alt>) return C::read(r, emplace_empty<T, I>(slot));
    emplace_alternative<T, I>(slot, OMBRELIX_TRY((read_new<Alt, C>(r))));
    return {};
}
template <class T, std::size_t I>
Status read_struct_alternative(Reader& r, void* slot, const RecordNames& names) {
    using Alt = alternative_t<T, I>;
    const RecordDesc& desc = describe(Tag<Alt>{});
    if constexpr (std::is_default_constructible_v<Alt>) return read_record(r, desc, &emplace_empty<T, I>(slot), names);
    emplace_alternative<T, I>(slot, OMBRELIX_TRY(build_record_as<Alt>(r, desc, names)));
    return {};
}
template <class T, std::size_t I>
const void* alternative(const void* obj) {
    return &std::get<I>(as_variant(*static_cast<const T*>(obj)));
}
// Fills the expectation texts and checks a description once it is complete.
void finish_enum(EnumDesc& desc);
std::size_t find_unit(const EnumDesc& desc, std::int64_t value);
std::size_t find_alternative(const EnumDesc& desc, std::size_t alternative);
}  // namespace detail

template <class T>
class EnumBuilder {
public:
    explicit EnumBuilder(std::string name) { desc_.name = std::move(name); }

    EnumBuilder& internally_tagged(std::string tag) {
        desc_.tagging = Tagging::Internal;
        desc_.tag = std::move(tag);
        return *this;
    }
    EnumBuilder& adjacently_tagged(std::string tag, std::string content) {
        desc_.tagging = Tagging::Adjacent;
        desc_.tag = std::move(tag);
        desc_.content = std::move(content);
        return *this;
    }
    EnumBuilder& untagged() {
        desc_.tagging = Tagging::Untagged;
        return *this;
    }

    // A variant without data of an enum class.
    EnumBuilder& unit(std::string name, T value)
        requires std::is_enum_v<T>
    {
        VariantDesc v;
        v.name = std::move(name);
        v.kind = VariantKind::Unit;
        v.unit_value = static_cast<std::int64_t>(value);
        v.set_unit = &detail::set_unit_value<T>;
        desc_.variants.push_back(std::move(v));
        return *this;
    }

    // Variants of a std::variant, by alternative index.
    template <std::size_t I>
    EnumBuilder& unit(std::string name) {
        add<I>(std::move(name), VariantKind::Unit);
        desc_.variants.back().set_unit = &detail::set_unit_alternative<T, I>;
        return *this;
    }
    template <std::size_t I, class... Opts>
    EnumBuilder& newtype(std::string name, Opts...) {
        using Alt = std::variant_alternative_t<I, detail::variant_of<T>>;
        using C = typename detail::FieldCodec<Alt, Opts...>::type;
        add<I>(std::move(name), VariantKind::Newtype);
        desc_.variants.back().read_newtype = &detail::read_newtype_alternative<T, I, C>;
        desc_.variants.back().write = &detail::write_member<C, Alt>;
        // An internally tagged newtype variant writes its record's fields beside the tag.
        if constexpr (HasRecordDesc<Alt>) desc_.variants.back().record = &detail::record_desc_of<Alt>;
        return *this;
    }
    // A variant with named fields: the alternative is a record with its own description. `label` is the
    // variant's name in messages ("struct variant E::Label"), the external name when empty.
    template <std::size_t I>
    EnumBuilder& struct_variant(std::string name, std::string label = {}) {
        using Alt = std::variant_alternative_t<I, detail::variant_of<T>>;
        add<I>(std::move(name), VariantKind::Struct);
        desc_.variants.back().read_struct = &detail::read_struct_alternative<T, I>;
        desc_.variants.back().record = &detail::record_desc_of<Alt>;
        desc_.variants.back().label = std::move(label);
        return *this;
    }
    // The same, naming the alternative by its type (when it occurs once).
    template <class Alt>
    EnumBuilder& unit(std::string name)
        requires(!std::is_enum_v<T>)
    {
        return unit<index_of_alt<Alt>()>(std::move(name));
    }
    template <class Alt, class... Opts>
    EnumBuilder& newtype(std::string name, Opts... opts) {
        return newtype<index_of_alt<Alt>()>(std::move(name), opts...);
    }
    template <class Alt>
    EnumBuilder& struct_variant(std::string name, std::string label = {}) {
        return struct_variant<index_of_alt<Alt>()>(std::move(name), std::move(label));
    }

    EnumDesc build() {
        if constexpr (std::is_enum_v<T>) {
            desc_.index_of = [](const void* obj, const EnumDesc& self) {
                return detail::find_unit(self, static_cast<std::int64_t>(*static_cast<const T*>(obj)));
            };
        } else {
            desc_.index_of = [](const void* obj, const EnumDesc& self) {
                return detail::find_alternative(self, detail::as_variant(*static_cast<const T*>(obj)).index());
            };
        }
        detail::finish_enum(desc_);
        return std::move(desc_);
    }

private:
    template <class Alt>
    static constexpr std::size_t index_of_alt() {
        using V = detail::variant_of<T>;
        constexpr std::size_t n = std::variant_size_v<V>;
        std::size_t found = n;
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            ((std::is_same_v<std::variant_alternative_t<I, V>, Alt> ? (found = I, 0) : 0), ...);
        }(std::make_index_sequence<n>{});
        return found;
    }

    template <std::size_t I>
    EnumBuilder& add(std::string name, VariantKind kind) {
        static_assert(I < std::variant_size_v<detail::variant_of<T>>, "no such alternative");
        VariantDesc v;
        v.name = std::move(name);
        v.kind = kind;
        v.unit_value = static_cast<std::int64_t>(I);  // the alternative index
        v.payload = &detail::alternative<T, I>;
        desc_.variants.push_back(std::move(v));
        return *this;
    }

    EnumDesc desc_;
};

// Reads a value of T, the enum `desc` describes (for enums read through a description of their own).
template <class T>
Result<T, ReadError> read_enum(Reader& r, const EnumDesc& desc) {
    std::optional<T> slot;
    OMBRELIX_TRY(read_enum_into(r, desc, &slot));
    return std::move(*slot);
}

}  // namespace ombrelix::record
