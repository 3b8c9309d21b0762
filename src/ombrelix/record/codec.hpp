#pragma once
// Codec<T>: how one C++ type is read from a Reader and written to a Writer. The record layer provides the
// codecs of the scalar types, std::string, std::optional, std::vector, std::map, std::pair and std::tuple,
// record::Value, and of every record or enum that declares its description with
//     const record::RecordDesc& describe(record::Tag<T>);   // or const record::EnumDesc&
// next to the type (found by argument-dependent lookup). A type with a form of its own declares, also next
// to it,
//     record::Status record_read(record::Reader&, T&);
//     void record_write(record::Writer&, const T&);
// A type without an empty value (a validated name, say) is built by its reader instead, which declares
//     Result<T, record::ReadError> record_read(record::Reader&, record::Tag<T>);
// A field that needs a form other than its type's default names a codec struct with `record::with<F>`; F has
//     static record::Status read(record::Reader&, T&);   // or: static Result<T, ReadError> read(Reader&, Tag<T>)
//     static void write(record::Writer&, const T&);
//
// A codec fills in a value built beforehand, or builds the value (`Tag<T>`) when T has no empty value; read
// through `read_new<T>` (a new value) and `read_into` (an existing one), which take either kind.
#include <algorithm>
#include <concepts>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "ombrelix/record/reader.hpp"
#include "ombrelix/record/writer.hpp"

namespace ombrelix::record {

class Value;
class RecordDesc;
class EnumDesc;

template <class T>
struct Codec;

template <class T>
concept HasRecordDesc = requires {
    { describe(Tag<T>{}) } -> std::same_as<const RecordDesc&>;
};
template <class T>
concept HasEnumDesc = requires {
    { describe(Tag<T>{}) } -> std::same_as<const EnumDesc&>;
};
template <class T>
concept HasFormHooks = requires(Reader& r, Writer& w, T& t, const T& ct) {
    { record_read(r, t) } -> std::same_as<Status>;
    record_write(w, ct);
};
template <class T>
concept HasBuildHooks = requires(Reader& r, Writer& w, const T& ct) {
    { record_read(r, Tag<T>{}) } -> std::same_as<Result<T, ReadError>>;
    record_write(w, ct);
};

// The two ways a codec C reads a T: into a value built beforehand, or building the value.
template <class C, class T>
concept FillsIn = requires(Reader& r, T& out) {
    { C::read(r, out) } -> std::same_as<Status>;
};
template <class C, class T>
concept Builds = requires(Reader& r) {
    { C::read(r, Tag<T>{}) } -> std::same_as<Result<T, ReadError>>;
};

// Reads a new T through the codec C (its own codec by default).
template <class T, class C = Codec<T>>
Result<T, ReadError> read_new(Reader& r) {
    if constexpr (Builds<C, T>) {
        return C::read(r, Tag<T>{});
    } else {
        T out{};
        OMBRELIX_TRY(C::read(r, out));
        return out;
    }
}
// Reads a T through the codec C into `out` (replaced whole when C builds its values).
template <class T, class C = Codec<T>>
Status read_into(Reader& r, T& out) {
    if constexpr (FillsIn<C, T>) {
        return C::read(r, out);
    } else {
        out = OMBRELIX_TRY(C::read(r, Tag<T>{}));
        return {};
    }
}

// The generic readers and writers behind every record and enum (record_codec.cpp, enum_codec.cpp).
// read_record fills in a record built beforehand; build_record builds one whose type has no empty value
// into `out`, a std::optional of its type; read_enum_into reads an enum into `slot`, a std::optional of its
// type.
Status read_record(Reader& r, const RecordDesc& desc, void* out);
Status build_record(Reader& r, const RecordDesc& desc, void* out);
void write_record(Writer& w, const RecordDesc& desc, const void* in);
Status read_enum_into(Reader& r, const EnumDesc& desc, void* slot);
void write_enum(Writer& w, const EnumDesc& desc, const void* in);

// A record whose type has an empty value is filled in; one whose type has none is built from its fields.
template <class T>
    requires HasRecordDesc<T>
struct Codec<T> {
    static Status read(Reader& r, T& out)
        requires std::is_default_constructible_v<T>
    {
        return read_record(r, describe(Tag<T>{}), &out);
    }
    static Result<T, ReadError> read(Reader& r, Tag<T>)
        requires(!std::is_default_constructible_v<T>)
    {
        std::optional<T> out;
        OMBRELIX_TRY(build_record(r, describe(Tag<T>{}), &out));
        return std::move(*out);
    }
    static void write(Writer& w, const T& v) { write_record(w, describe(Tag<T>{}), &v); }
};

template <class T>
    requires HasEnumDesc<T>
struct Codec<T> {
    static Result<T, ReadError> read(Reader& r, Tag<T>) {
        std::optional<T> slot;
        OMBRELIX_TRY(read_enum_into(r, describe(Tag<T>{}), &slot));
        return std::move(*slot);
    }
    static Status read(Reader& r, T& out)
        requires std::is_default_constructible_v<T>
    {
        out = OMBRELIX_TRY(read(r, Tag<T>{}));
        return {};
    }
    static void write(Writer& w, const T& v) { write_enum(w, describe(Tag<T>{}), &v); }
};

template <class T>
    requires(HasFormHooks<T> || HasBuildHooks<T>) && (!HasRecordDesc<T>) && (!HasEnumDesc<T>)
struct Codec<T> {
    static Status read(Reader& r, T& out)
        requires HasFormHooks<T>
    {
        return record_read(r, out);
    }
    static Result<T, ReadError> read(Reader& r, Tag<T> tag)
        requires HasBuildHooks<T>
    {
        return record_read(r, tag);
    }
    static void write(Writer& w, const T& v) { record_write(w, v); }
};

// ---- scalars (codecs.cpp)
#define OMBRELIX_RECORD_SCALAR_CODEC(T)           \
    template <>                                   \
    struct Codec<T> {                             \
        static Status read(Reader& r, T& out);    \
        static void write(Writer& w, const T& v); \
    }
OMBRELIX_RECORD_SCALAR_CODEC(bool);
OMBRELIX_RECORD_SCALAR_CODEC(std::uint8_t);
OMBRELIX_RECORD_SCALAR_CODEC(std::uint16_t);
OMBRELIX_RECORD_SCALAR_CODEC(std::uint32_t);
OMBRELIX_RECORD_SCALAR_CODEC(std::uint64_t);
OMBRELIX_RECORD_SCALAR_CODEC(std::int8_t);
OMBRELIX_RECORD_SCALAR_CODEC(std::int16_t);
OMBRELIX_RECORD_SCALAR_CODEC(std::int32_t);
OMBRELIX_RECORD_SCALAR_CODEC(std::int64_t);
OMBRELIX_RECORD_SCALAR_CODEC(float);
OMBRELIX_RECORD_SCALAR_CODEC(double);
OMBRELIX_RECORD_SCALAR_CODEC(std::string);
OMBRELIX_RECORD_SCALAR_CODEC(Value);
#undef OMBRELIX_RECORD_SCALAR_CODEC

// The plain-number forms of 128-bit integers (JSON number, MessagePack bin of 16 bytes big-endian). The
// "0x" text form of unsigned 128-bit amounts is HexU128 (forms.hpp).
template <>
struct Codec<unsigned __int128> {
    static Status read(Reader& r, unsigned __int128& out);
    static void write(Writer& w, const unsigned __int128& v);
};
template <>
struct Codec<__int128> {
    static Status read(Reader& r, __int128& out);
    static void write(Writer& w, const __int128& v);
};

// The number a numeric token holds, as a double (integers rounded to the nearest); none for another token.
std::optional<double> number_of(const Token& t);

// Reads the next value whole into a record::Value (include value.hpp to use the result).
Result<Value, ReadError> read_value(Reader& r);

// Reads the value of a unit: null (or, from buffered values, an empty map).
Status read_unit(Reader& r, std::string_view expected = "unit");

// ---- composition
// Non-template helpers the container codecs share.
inline constexpr std::size_t kPreallocBytes = std::size_t{1} << 20;  // a hostile count reserves at most this
Result<Token, ReadError> begin_seq(Reader& r, std::string_view expected);
Result<Token, ReadError> begin_map(Reader& r, std::string_view expected);

// An optional value through the codec F of its content: null is absent.
template <class F>
struct OptionalOf {
    template <class T>
    static Status read(Reader& r, std::optional<T>& out) {
        if (OMBRELIX_TRY(r.next_is_null())) {
            out.reset();
            return {};
        }
        if constexpr (FillsIn<F, T> && std::is_default_constructible_v<T>) return F::read(r, out.emplace());
        out.emplace(OMBRELIX_TRY((read_new<T, F>(r))));
        return {};
    }
    template <class T>
    static void write(Writer& w, const std::optional<T>& v) {
        if (v)
            F::write(w, *v);
        else
            w.null();
    }
};

// A sequence through the codec F of its elements.
template <class F>
struct SeqOf {
    template <class T>
    static Status read(Reader& r, std::vector<T>& out) {
        const std::size_t level = r.depth();
        const Token head = OMBRELIX_TRY(begin_seq(r, "a sequence"));
        if (head.sized)
            out.reserve(std::min<std::size_t>(head.length, std::max<std::size_t>(1, kPreallocBytes / sizeof(T))));
        for (;;) {
            auto more = r.next_element();
            if (!more) return err(r.fail(std::move(more).error(), level));
            if (!*more) return {};
            auto st = read_element(r, out);
            if (!st) return err(r.fail(std::move(st).error(), level));
        }
    }
    template <class T>
    static void write(Writer& w, const std::vector<T>& v) {
        w.begin_seq(v.size());
        for (const T& x : v) F::write(w, x);
        w.end_seq();
    }

private:
    template <class T>
    static Status read_element(Reader& r, std::vector<T>& out) {
        if constexpr (FillsIn<F, T> && std::is_default_constructible_v<T>) return F::read(r, out.emplace_back());
        out.push_back(OMBRELIX_TRY((read_new<T, F>(r))));
        return {};
    }
};

// A map (ordered or hashed) through the codecs K and V of its keys and values; a key given twice keeps the
// value written last.
template <class K, class V>
struct MapOf {
    template <class Map>
        requires requires {
            typename Map::key_type;
            typename Map::mapped_type;
        }
    static Status read(Reader& r, Map& out) {
        using Key = typename Map::key_type;
        using Val = typename Map::mapped_type;
        const std::size_t level = r.depth();
        OMBRELIX_TRY(begin_map(r, "a map"));
        for (;;) {
            auto more = r.next_entry();
            if (!more) return err(r.fail(std::move(more).error(), level));
            if (!*more) return {};
            auto key = read_new<Key, K>(r);
            if (!key) return err(r.fail(std::move(key).error(), level));
            auto val = read_new<Val, V>(r);
            if (!val) return err(r.fail(std::move(val).error(), level));
            out.insert_or_assign(std::move(*key), std::move(*val));
        }
    }
    template <class Map>
        requires requires {
            typename Map::key_type;
            typename Map::mapped_type;
        }
    static void write(Writer& w, const Map& m) {
        w.begin_map(m.size());
        for (const auto& [k, v] : m) {
            K::write(w, k);
            V::write(w, v);
        }
        w.end_map();
    }
};

// A map whose iteration order is its history's (a hash map) written through the codecs K and V in the order
// `before` gives its keys (ascending by default): the same entries give the same text, whatever the map went
// through.
template <class K, class V, class Map, class Before = std::less<>>
void write_in_key_order(Writer& w, const Map& map, Before before = {}) {
    std::vector<const typename Map::value_type*> entries;
    entries.reserve(map.size());
    for (const auto& entry : map) entries.push_back(&entry);
    std::sort(entries.begin(), entries.end(), [&](const auto* a, const auto* b) { return before(a->first, b->first); });
    w.begin_map(entries.size());
    for (const auto* entry : entries) {
        K::write(w, entry->first);
        V::write(w, entry->second);
    }
    w.end_map();
}

template <class T>
struct Codec<std::optional<T>> : OptionalOf<Codec<T>> {};
template <class T>
struct Codec<std::vector<T>> : SeqOf<Codec<T>> {};
template <class K, class V, class C, class A>
struct Codec<std::map<K, V, C, A>> : MapOf<Codec<K>, Codec<V>> {};

// Tuples: a sequence of exactly N elements ("a tuple of size N"), built from its elements.
Status tuple_missing(Reader& r, std::size_t got, std::size_t n, std::size_t level);
template <class... Ts>
struct Codec<std::tuple<Ts...>> {
    static Result<std::tuple<Ts...>, ReadError> read(Reader& r, Tag<std::tuple<Ts...>>) {
        const std::size_t level = r.depth();
        OMBRELIX_TRY(begin_seq(r, tuple_expectation()));
        std::tuple<std::optional<Ts>...> slots;
        Status st = read_elements(r, slots, level, std::index_sequence_for<Ts...>{});
        if (!st) return err(std::move(st).error());
        auto end = r.end_seq(sizeof...(Ts));
        if (!end) return err(r.fail(std::move(end).error(), level));
        return std::apply([](std::optional<Ts>&... xs) { return std::tuple<Ts...>(std::move(*xs)...); }, slots);
    }
    static Status read(Reader& r, std::tuple<Ts...>& out)
        requires(std::is_default_constructible_v<Ts> && ...)
    {
        out = OMBRELIX_TRY(read(r, Tag<std::tuple<Ts...>>{}));
        return {};
    }
    static void write(Writer& w, const std::tuple<Ts...>& v) {
        w.begin_seq(sizeof...(Ts));
        std::apply([&](const Ts&... xs) { (Codec<Ts>::write(w, xs), ...); }, v);
        w.end_seq();
    }

private:
    static std::string tuple_expectation() { return "a tuple of size " + std::to_string(sizeof...(Ts)); }
    template <std::size_t... I>
    static Status read_elements(Reader& r, std::tuple<std::optional<Ts>...>& slots, std::size_t level,
                                std::index_sequence<I...>) {
        Status st;
        (void)((st = read_element<I>(r, std::get<I>(slots), level), st.ok()) && ...);
        return st;
    }
    template <std::size_t I, class T>
    static Status read_element(Reader& r, std::optional<T>& slot, std::size_t level) {
        auto more = r.next_element();
        if (!more) return err(r.fail(std::move(more).error(), level));
        if (!*more) return tuple_missing(r, I, sizeof...(Ts), level);
        auto x = read_new<T>(r);
        if (!x) return err(r.fail(std::move(x).error(), level));
        slot.emplace(std::move(*x));
        return {};
    }
};

template <class A, class B>
struct Codec<std::pair<A, B>> {
    static Result<std::pair<A, B>, ReadError> read(Reader& r, Tag<std::pair<A, B>>) {
        auto t = OMBRELIX_TRY((Codec<std::tuple<A, B>>::read(r, Tag<std::tuple<A, B>>{})));
        return std::pair<A, B>(std::move(std::get<0>(t)), std::move(std::get<1>(t)));
    }
    static Status read(Reader& r, std::pair<A, B>& out)
        requires std::is_default_constructible_v<A> && std::is_default_constructible_v<B>
    {
        out = OMBRELIX_TRY(read(r, Tag<std::pair<A, B>>{}));
        return {};
    }
    static void write(Writer& w, const std::pair<A, B>& v) {
        w.begin_seq(2);
        Codec<A>::write(w, v.first);
        Codec<B>::write(w, v.second);
        w.end_seq();
    }
};

// Names a field's codec: `.field("amount", &Row::amount, record::with<HexU128>)`.
template <class F>
struct Using {
    using codec = F;
};
template <class F>
inline constexpr Using<F> with{};

}  // namespace ombrelix::record
