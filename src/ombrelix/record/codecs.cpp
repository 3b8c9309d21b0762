// Codecs of the scalar types, of record::Value, and the helpers the container codecs share.
#include <cmath>
#include <limits>

#include "ombrelix/record/bounded_integer.hpp"
#include "ombrelix/record/codec.hpp"
#include "ombrelix/record/float_text.hpp"
#include "ombrelix/record/utf8.hpp"
#include "ombrelix/record/value.hpp"

namespace ombrelix::record {
namespace {

// Integer tokens of any width within [min, max]; texts are no integers here.
template <class Int>
Status read_integer(Reader& r, Int& out, std::string_view expected) {
    // The value is read into a 128-bit integer so that every 64-bit bound fits, and the limits of
    // Int itself are passed as the range; a token that passes them fits Int when narrowed below,
    // so u8 and i64 share one path.
    __int128 v = 0;
    OMBRELIX_TRY(read_bounded_integer(r,
                                      {.hint = Hint::Int,
                                       .min = std::numeric_limits<Int>::min(),
                                       .max = std::numeric_limits<Int>::max(),
                                       .expected = expected,
                                       .wide_tokens = true},
                                      v));
    out = static_cast<Int>(v);
    return {};
}

// Any numeric token is taken, not only floats: number_of turns integers into their nearest double,
// so a U64 of 2^64 - 1 reads as 18446744073709551616.0. Bool, text and container tokens give no
// number and are reported as a type error naming expected.
Status read_double(Reader& r, double& out, std::string_view expected) {
    const Token t = OMBRELIX_TRY(r.next(Hint::Float));
    const std::optional<double> v = number_of(t);
    if (!v) return err(r.invalid_type(t, expected));
    out = *v;
    return {};
}

}  // namespace

// Only the five numeric kinds convert and every other kind gives nullopt; integers above 2^53 in
// magnitude may lose their low digits.
std::optional<double> number_of(const Token& t) {
    switch (t.kind) {
        case Kind::F64: return t.f;
        case Kind::U64: return static_cast<double>(t.u);
        case Kind::I64: return static_cast<double>(t.i);
        case Kind::U128: return static_cast<double>(t.wide_u);
        case Kind::I128: return static_cast<double>(t.wide_i);
        default: return std::nullopt;
    }
}

// The reader gets no type hint and only a Bool token is accepted, so an integer 0 or 1 or a text
// such as "true" is a type error.
Status Codec<bool>::read(Reader& r, bool& out) {
    const Token t = OMBRELIX_TRY(r.next(Hint::Any));
    if (t.kind != Kind::Bool) return err(r.invalid_type(t, "a boolean"));
    out = t.boolean;
    return {};
}
void Codec<bool>::write(Writer& w, const bool& v) { w.boolean(v); }

Status Codec<std::uint8_t>::read(Reader& r, std::uint8_t& out) { return read_integer(r, out, "u8"); }
Status Codec<std::uint16_t>::read(Reader& r, std::uint16_t& out) { return read_integer(r, out, "u16"); }
Status Codec<std::uint32_t>::read(Reader& r, std::uint32_t& out) { return read_integer(r, out, "u32"); }
Status Codec<std::uint64_t>::read(Reader& r, std::uint64_t& out) { return read_integer(r, out, "u64"); }
Status Codec<std::int8_t>::read(Reader& r, std::int8_t& out) { return read_integer(r, out, "i8"); }
Status Codec<std::int16_t>::read(Reader& r, std::int16_t& out) { return read_integer(r, out, "i16"); }
Status Codec<std::int32_t>::read(Reader& r, std::int32_t& out) { return read_integer(r, out, "i32"); }
Status Codec<std::int64_t>::read(Reader& r, std::int64_t& out) { return read_integer(r, out, "i64"); }
// Each unsigned width is written through w.u64 and each signed one through w.i64, so the writer
// sees only 64-bit values; the narrower range is checked again on reading.
void Codec<std::uint8_t>::write(Writer& w, const std::uint8_t& v) { w.u64(v); }
void Codec<std::uint16_t>::write(Writer& w, const std::uint16_t& v) { w.u64(v); }
void Codec<std::uint32_t>::write(Writer& w, const std::uint32_t& v) { w.u64(v); }
void Codec<std::uint64_t>::write(Writer& w, const std::uint64_t& v) { w.u64(v); }
void Codec<std::int8_t>::write(Writer& w, const std::int8_t& v) { w.i64(v); }
void Codec<std::int16_t>::write(Writer& w, const std::int16_t& v) { w.i64(v); }
void Codec<std::int32_t>::write(Writer& w, const std::int32_t& v) { w.i64(v); }
void Codec<std::int64_t>::write(Writer& w, const std::int64_t& v) { w.i64(v); }

Status Codec<double>::read(Reader& r, double& out) { return read_double(r, out, "f64"); }
void Codec<double>::write(Writer& w, const double& v) { w.f64(v); }
// Goes through read_double, so integer and float tokens are accepted alike before being narrowed
// to float.
Status Codec<float>::read(Reader& r, float& out) {
    double v = 0;
    OMBRELIX_TRY(read_double(r, v, "f32"));
    out = static_cast<float>(v);
    return {};
}
void Codec<float>::write(Writer& w, const float& v) { w.f64(static_cast<double>(v)); }

// Two token kinds carry text: a Str the reader did not flag as UTF-8 fails with utf8_error, while
// a Bytes token is checked here and fails as an invalid value; either way the bytes are copied
// into out unchanged.
Status Codec<std::string>::read(Reader& r, std::string& out) {
    const Token t = OMBRELIX_TRY(r.next(Hint::Str));
    if (t.kind == Kind::Str) {
        if (!t.utf8) return err(r.utf8_error(t));
        out.assign(t.text);
        return {};
    }
    if (t.kind == Kind::Bytes) {
        if (!valid_utf8(t.text)) return err(r.invalid_value(t, "a string"));
        out.assign(t.text);
        return {};
    }
    return err(r.invalid_type(t, "a string"));
}
void Codec<std::string>::write(Writer& w, const std::string& v) { w.str(v); }

// Integers of any width are accepted when not negative; a negative one has the right type but a
// wrong value, hence invalid_value rather than invalid_type.
Status Codec<unsigned __int128>::read(Reader& r, unsigned __int128& out) {
    const Token t = OMBRELIX_TRY(r.next(Hint::Any));
    switch (t.kind) {
        case Kind::U64: out = t.u; return {};
        case Kind::I64:
            if (t.i < 0) return err(r.invalid_value(t, "u128"));
            out = static_cast<unsigned __int128>(t.i);
            return {};
        case Kind::U128: out = t.wide_u; return {};
        case Kind::I128:
            if (t.wide_i < 0) return err(r.invalid_value(t, "u128"));
            out = static_cast<unsigned __int128>(t.wide_i);
            return {};
        case Kind::F64:
            // A JSON integer literal beyond 64 bits keeps its digits.
            if (const auto literal = parse_u128_digits(t.text)) return out = *literal, Status{};
            return err(r.invalid_type(t, "u128"));
        case Kind::Bytes:
            // Exactly 16 bytes are folded big-endian, the first byte ending most significant:
            // fifteen zero bytes then 0x01 give 1. Any other length is a type error.
            if (t.text.size() == 16) {
                out = 0;
                for (char c : t.text) out = (out << 8) | static_cast<unsigned char>(c);
                return {};
            }
            return err(r.invalid_type(t, "u128"));
        default: return err(r.invalid_type(t, "u128"));
    }
}
void Codec<unsigned __int128>::write(Writer& w, const unsigned __int128& v) { w.u128(v); }

Status Codec<__int128>::read(Reader& r, __int128& out) {
    const Token t = OMBRELIX_TRY(r.next(Hint::Any));
    switch (t.kind) {
        case Kind::U64: out = t.u; return {};
        case Kind::I64: out = t.i; return {};
        case Kind::U128:
            // A U128 above 2^127 - 1 cannot fit and is refused as an invalid value.
            if (t.wide_u > static_cast<unsigned __int128>(std::numeric_limits<__int128>::max()))
                return err(r.invalid_value(t, "i128"));
            out = static_cast<__int128>(t.wide_u);
            return {};
        case Kind::I128: out = t.wide_i; return {};
        case Kind::F64: {
            const bool neg = !t.text.empty() && t.text[0] == '-';
            // Negatives may reach one more than the positive maximum, so -2^127 (magnitude 2^127,
            // equal to limit) is accepted while +2^127 is not.
            const auto limit = static_cast<unsigned __int128>(std::numeric_limits<__int128>::max()) + (neg ? 1 : 0);
            const auto mag = parse_u128_digits(neg ? t.text.substr(1) : t.text);
            if (mag && *mag <= limit) {
                // Negating in unsigned arithmetic wraps: 0 - 2^127 is 2^127 modulo 2^128, which
                // converts to -2^127 without signed overflow.
                out = neg ? static_cast<__int128>(0 - *mag) : static_cast<__int128>(*mag);
                return {};
            }
            return err(r.invalid_type(t, "i128"));
        }
        case Kind::Bytes:
            if (t.text.size() == 16) {
                unsigned __int128 v = 0;
                // The bytes are folded as an unsigned value and read as two's complement, so a
                // first byte of 0x80 or more gives a negative number.
                for (char c : t.text) v = (v << 8) | static_cast<unsigned char>(c);
                out = static_cast<__int128>(v);
                return {};
            }
            return err(r.invalid_type(t, "i128"));
        default: return err(r.invalid_type(t, "i128"));
    }
}
void Codec<__int128>::write(Writer& w, const __int128& v) { w.i128(v); }

// A scalar token becomes a Value directly, while a sequence or map is entered and filled by
// recursion, map keys being read as full Values too. Each Value carries the reader position taken
// just after its first token.
Result<Value, ReadError> read_value(Reader& r) {
    // The depth is taken before the token is consumed, so a failure inside the container is handed
    // to r.fail with the level this value started at.
    const std::size_t level = r.depth();
    const Token t = OMBRELIX_TRY(r.next(Hint::Any));
    const auto [line, column] = r.where();
    if (t.kind != Kind::Seq && t.kind != Kind::Map) {
        Value v = Value::from_token(t);
        v.set_position({line, column});
        return v;
    }
    Value v = t.kind == Kind::Seq ? Value::seq() : Value::map();
    v.set_position({line, column});
    OMBRELIX_TRY(r.enter(t));
    // The loop runs in a lambda so that each OMBRELIX_TRY returns from the lambda only; the error
    // then passes through r.fail below rather than leaving read_value directly.
    auto body = [&]() -> Status {
        if (t.kind == Kind::Seq) {
            while (OMBRELIX_TRY(r.next_element())) v.push(OMBRELIX_TRY(read_value(r)));
        } else {
            while (OMBRELIX_TRY(r.next_entry())) {
                Value key = OMBRELIX_TRY(read_value(r));
                v.push_entry(std::move(key), OMBRELIX_TRY(read_value(r)));
            }
        }
        return {};
    };
    Status st = body();
    if (!st) return err(r.fail(std::move(st).error(), level));
    return v;
}

Status Codec<Value>::read(Reader& r, Value& out) {
    out = OMBRELIX_TRY(read_value(r));
    return {};
}

// Each kind maps to one writer call; containers recurse through write for every child, sequences
// announcing their item count and maps map_size() while children() is walked flat. Ext shares the
// bytes call of Bytes.
void Codec<Value>::write(Writer& w, const Value& v) {
    switch (v.kind()) {
        case Kind::Null: return w.null();
        case Kind::Bool: return w.boolean(v.as_bool());
        case Kind::U64: return w.u64(v.as_u64());
        case Kind::I64: return w.i64(v.as_i64());
        case Kind::U128: return w.u128(v.as_u128());
        case Kind::I128: return w.i128(v.as_i128());
        case Kind::F64: return w.f64(v.as_f64());
        case Kind::Str: return w.str(v.text());
        case Kind::Bytes:
        case Kind::Ext: return w.bytes(v.text());
        case Kind::Seq:
            w.begin_seq(v.items().size());
            for (const Value& x : v.items()) write(w, x);
            return w.end_seq();
        case Kind::Map:
            w.begin_map(v.map_size());
            for (const Value& x : v.children()) write(w, x);
            return w.end_map();
    }
}

// A unit reads as null, or, when the reader allows it, as a map announced with length zero; that
// map is entered and next_entry is called once to consume its end, so the reader stands after the
// whole map.
Status read_unit(Reader& r, std::string_view expected) {
    const Token t = OMBRELIX_TRY(r.next(Hint::Any));
    if (t.kind == Kind::Null) return {};
    if (t.kind == Kind::Map && t.sized && t.length == 0 && r.empty_map_is_unit()) {
        OMBRELIX_TRY(r.enter(t));
        OMBRELIX_TRY(r.next_entry());
        return {};
    }
    return err(r.invalid_type(t, expected));
}

// Sequences are read with a Seq hint while begin_map passes Any; both check the kind, enter the
// container and return the opening token so the caller can see its announced size.
Result<Token, ReadError> begin_seq(Reader& r, std::string_view expected) {
    const Token t = OMBRELIX_TRY(r.next(Hint::Seq));
    if (t.kind != Kind::Seq) return err(r.invalid_type(t, expected));
    OMBRELIX_TRY(r.enter(t));
    return t;
}

Result<Token, ReadError> begin_map(Reader& r, std::string_view expected) {
    const Token t = OMBRELIX_TRY(r.next(Hint::Any));
    if (t.kind != Kind::Map) return err(r.invalid_type(t, expected));
    OMBRELIX_TRY(r.enter(t));
    return t;
}

// Builds an invalid-length error, such as 2 against "a tuple of size 3", and routes it through
// r.fail at the given level, as read_value does for failures inside a container.
Status tuple_missing(Reader& r, std::size_t got, std::size_t n, std::size_t level) {
    return err(r.fail(ReadError(msg::invalid_length(got, "a tuple of size " + std::to_string(n))), level));
}

}  // namespace ombrelix::record
