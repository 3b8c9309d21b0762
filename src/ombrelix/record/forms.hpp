#pragma once
// Forms shared by records of several areas:
// - fixed-size byte arrays such as the 20-byte address: "0x" and lower-case hexadecimal in text formats,
//   raw bytes (bin) in binary MessagePack; read from hexadecimal text (with or without "0x"), an array of
//   byte values, or raw bytes;
// - wide unsigned integers (any whole number of bytes): "0x" and hexadecimal without leading zeros in text
//   formats, big-endian bytes in binary MessagePack; read from a JSON integer, a text in base 16, 8, 2 or 10
//   ("0x", "0o", "0b" prefixes in either letter case), or the raw bytes (MessagePack);
// - free-form JSON values;
// - doubles of texts the system writes and reads back itself, where null stands for a non-finite value;
// - doubles kept exactly, the non-finite ones as texts.
#include <cstdint>
#include <span>

#include "ombrelix/record/codec.hpp"

namespace ombrelix::record {

Status read_fixed_bytes(Reader& r, std::span<std::uint8_t> out);
void write_fixed_bytes(Writer& w, std::span<const std::uint8_t> bytes);

// How a wide unsigned integer's text reads. Lenient: "_" is skipped, a text without digits ("", "0x") is
// zero, and a negative integer is of the wrong type. Strict (the default form of num::Uint<N>): digits
// only, at least one, and a negative integer is a wrong value.
enum class WideUintText { Lenient, Strict };

// `out` receives the value big-endian; its size is the width in bytes.
Status read_wide_uint(Reader& r, std::span<std::uint8_t> out, WideUintText text = WideUintText::Lenient);
// `bytes` is the value big-endian.
void write_wide_uint(Writer& w, std::span<const std::uint8_t> bytes);

// The unsigned 128-bit amount: "0x" hexadecimal text, or 16 bytes in binary MessagePack.
struct HexU128 {
    static Status read(Reader& r, unsigned __int128& out);
    static void write(Writer& w, const unsigned __int128& v);
};

// A double that reads null back as NaN (text formats write every non-finite double as null), so that a
// state the system saved always loads again. MessagePack writes the double itself: nil there is refused.
struct NullAsNaN {
    static Status read(Reader& r, double& out);
    static void write(Writer& w, const double& v);
};

// A double that reads back as itself in every format, for values a user gave that the system keeps: a
// number while finite, else the text "NaN", "inf" or "-inf" (JSON has no number for them). Any other text is
// a wrong value ("invalid value: string \"x\", expected a number or \"NaN\", \"inf\" or \"-inf\"").
struct ExactF64 {
    static Status read(Reader& r, double& out);
    static void write(Writer& w, const double& v);
};

// A free-form JSON value held in a record::Value: null, booleans, texts and integers stay as they are,
// NaN and the infinities become null, maps keep their entries in order with text keys only (a key given
// twice keeps its first place and takes the later value; another key fails with "invalid type: <found>,
// expected a string").
struct JsonValueForm {
    static Status read(Reader& r, Value& out);
    static void write(Writer& w, const Value& v);
};

}  // namespace ombrelix::record
