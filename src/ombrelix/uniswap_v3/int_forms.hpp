#pragma once
// The written forms of the pool's fixed-width integers:
// - unsigned N-bit: "0x" and lower-case hexadecimal without leading zeros in text formats ("0x0" for
//   zero), exactly N/8 big-endian bytes in MessagePack; read also from decimal, "0x"/"0o"/"0b" text (either
//   letter case) or a non-negative integer ("a 20 byte hex string" in errors);
// - signed N-bit: decimal text with "-" before a negative value, in every format; read also from an
//   integer or from text with an optional sign and prefix ("a 24 bit signed integer" in errors);
// - integer map keys: integers, which JSON holds as their decimal text.
// num::Uint<N> and num::Int<N> take these forms by default; fields held in built-in integers name theirs
// (`record::with<forms::Signed<24>>` for an i24 tick in an int32_t).
#include <concepts>
#include <cstdint>
#include <span>
#include <string>

#include "ombrelix/num/int.hpp"
#include "ombrelix/num/uint.hpp"
#include "ombrelix/record/codec.hpp"

namespace ombrelix::uniswap_v3::forms {

// The unsigned value big-endian in exactly out.size() bytes.
record::Status read_unsigned_be(record::Reader& r, std::span<std::uint8_t> out);
void write_unsigned_be(record::Writer& w, std::span<const std::uint8_t> bytes);
// A signed value of `bits` bits (at most 128).
record::Status read_signed(record::Reader& r, unsigned bits, __int128& out);
void write_signed(record::Writer& w, __int128 value);
// An integer map key within [min, max].
record::Status read_integer_key(record::Reader& r, __int128 min, __int128 max, std::string_view type, __int128& out);

template <unsigned Bits>
struct Unsigned {
    static_assert(Bits % 8 == 0);
    static constexpr std::size_t kBytes = Bits / 8;

    static record::Status read(record::Reader& r, num::Uint<Bits>& out) {
        std::uint8_t be[kBytes];
        OMBRELIX_TRY(read_unsigned_be(r, be));
        out = num::Uint<Bits>::from_be_bytes(std::span<const std::uint8_t, kBytes>(be));
        return {};
    }
    static void write(record::Writer& w, const num::Uint<Bits>& v) {
        std::uint8_t be[kBytes];
        v.to_be_bytes(std::span<std::uint8_t, kBytes>(be));
        write_unsigned_be(w, be);
    }
    template <std::unsigned_integral T>
        requires(sizeof(T) * 8 == Bits)
    static record::Status read(record::Reader& r, T& out) {
        num::Uint<Bits> wide;
        OMBRELIX_TRY(read(r, wide));
        out = static_cast<T>(wide.low_u64());
        return {};
    }
    template <std::unsigned_integral T>
        requires(sizeof(T) * 8 == Bits)
    static void write(record::Writer& w, const T& v) {
        write(w, num::Uint<Bits>(v));
    }
};

template <unsigned Bits>
struct Signed {
    static_assert(Bits <= 128);

    static record::Status read(record::Reader& r, num::Int<Bits>& out) {
        __int128 v = 0;
        OMBRELIX_TRY(read_signed(r, Bits, v));
        out = to_int(v);
        return {};
    }
    static void write(record::Writer& w, const num::Int<Bits>& v) { w.str(v.to_string()); }

    // A value held in a built-in integer at least as wide as the form (an i24 tick in an int32_t).
    template <std::signed_integral T>
        requires(sizeof(T) * 8 >= Bits)
    static record::Status read(record::Reader& r, T& out) {
        __int128 v = 0;
        OMBRELIX_TRY(read_signed(r, Bits, v));
        out = static_cast<T>(v);
        return {};
    }
    template <std::signed_integral T>
        requires(sizeof(T) * 8 >= Bits)
    static void write(record::Writer& w, const T& v) {
        write_signed(w, v);
    }

private:
    static num::Int<Bits> to_int(__int128 v) {
        const auto magnitude = static_cast<unsigned __int128>(v < 0 ? -(v + 1) : v);
        num::Uint<Bits> bits = num::Uint<128>::from_limbs({std::uint64_t(magnitude), std::uint64_t(magnitude >> 64)})
                                   .template truncate<Bits>();
        return v < 0 ? -num::Int<Bits>::from_bits(bits) - num::Int<Bits>(1) : num::Int<Bits>::from_bits(bits);
    }
};

// Integer map keys (tick, word position, observation index).
template <std::integral T>
struct IntegerKey {
    static record::Status read(record::Reader& r, T& out) {
        __int128 v = 0;
        OMBRELIX_TRY(read_integer_key(r, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), type_name(), v));
        out = static_cast<T>(v);
        return {};
    }
    static void write(record::Writer& w, const T& v) {
        if constexpr (std::is_signed_v<T>) {
            w.i64(v);
        } else {
            w.u64(v);
        }
    }

private:
    static std::string type_name() {
        return (std::is_signed_v<T> ? "i" : "u") + std::to_string(sizeof(T) * 8);
    }
};

}  // namespace ombrelix::uniswap_v3::forms

template <unsigned N>
struct ombrelix::record::Codec<ombrelix::num::Uint<N>> : ombrelix::uniswap_v3::forms::Unsigned<N> {};
template <unsigned N>
struct ombrelix::record::Codec<ombrelix::num::Int<N>> : ombrelix::uniswap_v3::forms::Signed<N> {};
