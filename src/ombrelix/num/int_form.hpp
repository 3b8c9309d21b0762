#pragma once
// The default written form of num::Int<N>: decimal text with "-" before a negative value, in every format;
// read also from an integer or from text with an optional sign and prefix ("a 24 bit signed integer" in
// errors). A field held in a built-in integer at least as wide names it: `record::with<num::IntForm<24>>`
// for an i24 tick in an int32_t.
#include <concepts>
#include <cstdint>

#include "ombrelix/num/int.hpp"
#include "ombrelix/record/codec.hpp"

namespace ombrelix::num {

// A signed value of `bits` bits (at most 128).
record::Status read_signed(record::Reader& r, unsigned bits, __int128& out);
void write_signed(record::Writer& w, __int128 value);

template <unsigned Bits>
struct IntForm {
    static_assert(Bits <= 128);

    static record::Status read(record::Reader& r, Int<Bits>& out) {
        __int128 v = 0;
        OMBRELIX_TRY(read_signed(r, Bits, v));
        out = to_int(v);
        return {};
    }
    static void write(record::Writer& w, const Int<Bits>& v) { w.str(v.to_string()); }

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
    static Int<Bits> to_int(__int128 v) {
        const auto magnitude = static_cast<unsigned __int128>(v < 0 ? -(v + 1) : v);
        Uint<Bits> bits =
            Uint<128>::from_limbs({std::uint64_t(magnitude), std::uint64_t(magnitude >> 64)}).template truncate<Bits>();
        return v < 0 ? -Int<Bits>::from_bits(bits) - Int<Bits>(1) : Int<Bits>::from_bits(bits);
    }
};

}  // namespace ombrelix::num

template <unsigned N>
struct ombrelix::record::Codec<ombrelix::num::Int<N>> : ombrelix::num::IntForm<N> {};
