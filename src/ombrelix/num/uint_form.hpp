#pragma once
// The default written form of num::Uint<N>: "0x" and lower-case hexadecimal without leading zeros in text
// formats ("0x0" for zero), exactly N/8 big-endian bytes in MessagePack; read also from decimal,
// "0x"/"0o"/"0b" text (either letter case) or a non-negative integer ("a 20 byte hex string" in errors).
// A field held in a built-in unsigned integer of the same width names it: `record::with<num::UintForm<32>>`.
// Readers of texts that allow "_" and empty digits name `UintForm<N, record::WideUintText::Lenient>`.
#include <concepts>
#include <cstdint>
#include <span>

#include "ombrelix/num/uint.hpp"
#include "ombrelix/record/codec.hpp"
#include "ombrelix/record/forms.hpp"

namespace ombrelix::num {

template <unsigned Bits, record::WideUintText Text = record::WideUintText::Strict>
struct UintForm {
    static_assert(Bits % 8 == 0);
    static constexpr std::size_t kBytes = Bits / 8;

    static record::Status read(record::Reader& r, Uint<Bits>& out) {
        std::uint8_t be[kBytes];
        OMBRELIX_TRY(record::read_wide_uint(r, be, Text));
        out = Uint<Bits>::from_be_bytes(std::span<const std::uint8_t, kBytes>(be));
        return {};
    }
    static void write(record::Writer& w, const Uint<Bits>& v) {
        std::uint8_t be[kBytes];
        v.to_be_bytes(std::span<std::uint8_t, kBytes>(be));
        record::write_wide_uint(w, be);
    }
    template <std::unsigned_integral T>
        requires(sizeof(T) * 8 == Bits)
    static record::Status read(record::Reader& r, T& out) {
        Uint<Bits> wide;
        OMBRELIX_TRY(read(r, wide));
        out = static_cast<T>(wide.low_u64());
        return {};
    }
    template <std::unsigned_integral T>
        requires(sizeof(T) * 8 == Bits)
    static void write(record::Writer& w, const T& v) {
        write(w, Uint<Bits>(v));
    }
};

}  // namespace ombrelix::num

template <unsigned N>
struct ombrelix::record::Codec<ombrelix::num::Uint<N>> : ombrelix::num::UintForm<N> {};
