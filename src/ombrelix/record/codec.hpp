#pragma once
// Codec<T>: how one C++ type is read from a Reader and written to a Writer. The record layer provides the
// codecs of the scalar types, std::string, std::optional, std::vector, std::map, std::pair and std::tuple,
// record::Value, and of every record or enum that declares its description with
//     const record::RecordDesc& describe(record::Tag<T>);   // or const record::EnumDesc&
// next to the type (found by argument-dependent lookup). A type with a form of its own declares, also next
// to it,
//     record::Status record_read(record::Reader&, T&);
//     void record_write(record::Writer&, const T&);
// A field that needs a form other than its type's default names a codec struct with `record::with<F>`; F has
//     static record::Status read(record::Reader&, T&);
//     static void write(record::Writer&, const T&);
//
// Readers always read into a default-constructed value.
#include <algorithm>
#include <concepts>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "ombrelix/record/reader.hpp"
#include "ombrelix/record/writer.hpp"

namespace ombrelix::record {

class Value;
class RecordDesc;
class EnumDesc;

template <class T>
struct Tag {};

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

// The generic readers and writers behind every record and enum (record_codec.cpp, enum_codec.cpp).
Status read_record(Reader& r, const RecordDesc& desc, void* out);
void write_record(Writer& w, const RecordDesc& desc, const void* in);
Status read_enum(Reader& r, const EnumDesc& desc, void* out);
void write_enum(Writer& w, const EnumDesc& desc, const void* in);

template <class T>
struct Codec;

template <class T>
    requires HasRecordDesc<T>
struct Codec<T> {
    static Status read(Reader& r, T& out) { return read_record(r, describe(Tag<T>{}), &out); }
    static void write(Writer& w, const T& v) { write_record(w, describe(Tag<T>{}), &v); }
};

template <class T>
    requires HasEnumDesc<T>
struct Codec<T> {
    static Status read(Reader& r, T& out) { return read_enum(r, describe(Tag<T>{}), &out); }
    static void write(Writer& w, const T& v) { write_enum(w, describe(Tag<T>{}), &v); }
};

template <class T>
    requires HasFormHooks<T> && (!HasRecordDesc<T>) && (!HasEnumDesc<T>)
struct Codec<T> {
    static Status read(Reader& r, T& out) { return record_read(r, out); }
    static void write(Writer& w, const T& v) { record_write(w, v); }
};

// ---- scalars (codecs.cpp)
#define OMBRELIX_RECORD_SCALAR_CODEC(T)                \
    template <>                                        \
    struct Codec<T> {                                  \
        static Status read(Reader& r, T& out);         \
        static void write(Writer& w, const T& v);      \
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
        return F::read(r, out.emplace());
    }
    template <class T>
    static void write(Writer& w, const std::optional<T>& v) {
        if (v) F::write(w, *v);
        else w.null();
    }
};

// A sequence through the codec F of its elements.
template <class F>
struct SeqOf {
    template <class T>
    static Status read(Reader& r, std::vector<T>& out) {
        const std::size_t level = r.depth();
        const Token head = OMBRELIX_TRY(begin_seq(r, "a sequence"));
        if (head.sized) out.reserve(std::min<std::size_t>(head.length, std::max<std::size_t>(1, kPreallocBytes / sizeof(T))));
        for (;;) {
            auto more = r.next_element();
            if (!more) return err(r.fail(std::move(more).error(), level));
            if (!*more) return {};
            auto st = F::read(r, out.emplace_back());
            if (!st) return err(r.fail(std::move(st).error(), level));
        }
    }
    template <class T>
    static void write(Writer& w, const std::vector<T>& v) {
        w.begin_seq(v.size());
        for (const T& x : v) F::write(w, x);
        w.end_seq();
    }
};

// A map through the codecs K and V of its keys and values; a key given twice keeps the value written last.
template <class K, class V>
struct MapOf {
    template <class Key, class Val, class Cmp, class Alloc>
    static Status read(Reader& r, std::map<Key, Val, Cmp, Alloc>& out) {
        const std::size_t level = r.depth();
        OMBRELIX_TRY(begin_map(r, "a map"));
        for (;;) {
            auto more = r.next_entry();
            if (!more) return err(r.fail(std::move(more).error(), level));
            if (!*more) return {};
            Key key{};
            auto st = K::read(r, key);
            if (!st) return err(r.fail(std::move(st).error(), level));
            Val val{};
            st = V::read(r, val);
            if (!st) return err(r.fail(std::move(st).error(), level));
            out.insert_or_assign(std::move(key), std::move(val));
        }
    }
    template <class Key, class Val, class Cmp, class Alloc>
    static void write(Writer& w, const std::map<Key, Val, Cmp, Alloc>& m) {
        w.begin_map(m.size());
        for (const auto& [k, v] : m) {
            K::write(w, k);
            V::write(w, v);
        }
        w.end_map();
    }
};

template <class T>
struct Codec<std::optional<T>> : OptionalOf<Codec<T>> {};
template <class T>
struct Codec<std::vector<T>> : SeqOf<Codec<T>> {};
template <class K, class V, class C, class A>
struct Codec<std::map<K, V, C, A>> : MapOf<Codec<K>, Codec<V>> {};

// Tuples: a sequence of exactly N elements ("a tuple of size N").
Status tuple_missing(Reader& r, std::size_t got, std::size_t n, std::size_t level);
template <class... Ts>
struct Codec<std::tuple<Ts...>> {
    static Status read(Reader& r, std::tuple<Ts...>& out) {
        const std::size_t level = r.depth();
        OMBRELIX_TRY(begin_seq(r, tuple_expectation()));
        Status st = read_elements(r, out, level, std::index_sequence_for<Ts...>{});
        if (!st) return st;
        auto end = r.end_seq(sizeof...(Ts));
        if (!end) return err(r.fail(std::move(end).error(), level));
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
    static Status read_elements(Reader& r, std::tuple<Ts...>& out, std::size_t level, std::index_sequence<I...>) {
        Status st;
        (void)((st = read_element<I>(r, std::get<I>(out), level), st.ok()) && ...);
        return st;
    }
    template <std::size_t I, class T>
    static Status read_element(Reader& r, T& x, std::size_t level) {
        auto more = r.next_element();
        if (!more) return err(r.fail(std::move(more).error(), level));
        if (!*more) return tuple_missing(r, I, sizeof...(Ts), level);
        auto st = Codec<T>::read(r, x);
        if (!st) return err(r.fail(std::move(st).error(), level));
        return {};
    }
};

template <class A, class B>
struct Codec<std::pair<A, B>> {
    static Status read(Reader& r, std::pair<A, B>& out) {
        std::tuple<A, B> t;
        OMBRELIX_TRY(Codec<std::tuple<A, B>>::read(r, t));
        out = {std::move(std::get<0>(t)), std::move(std::get<1>(t))};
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
