/*
 * Encodes values as MessagePack into the caller's byte vector, choosing for each integer and
 * length the shortest form that holds it. Each compound is announced with its count, so the end_
 * calls write nothing and the begin_ calls must be given the exact number of items that follow.
 * Records become arrays, or maps keyed by field name in named mode.
 */
#include "ombrelix/record/msgpack_writer.hpp"

#include <cstring>

namespace ombrelix::record {

MsgpackWriter::MsgpackWriter(Bytes& out, MsgpackLayout layout) : Writer(!layout.text), out_(out), layout_(layout) {}

// Writes the low n bytes of v, most significant first: v = 0x1234 with n = 2 gives 0x12 0x34.
void MsgpackWriter::put_be(std::uint64_t v, int n) {
    for (int k = n - 1; k >= 0; --k) out_.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
}

// A length header: the fix form up to fix_max, then 8 (when the family has it), 16 and 32 bits.
void MsgpackWriter::header(std::uint32_t n, std::uint8_t fix, std::uint32_t fix_max, std::uint8_t m8, std::uint8_t m16,
                           std::uint8_t m32) {
    // fix is 0 for bin, which has no fix form, and m8 is 0 for arrays and maps, which have no
    // 8-bit form; a 40-byte str passes the fixstr limit of 31 and becomes 0xd9 0x28.
    if (fix && n <= fix_max) {
        put(static_cast<std::uint8_t>(fix | n));
    } else if (m8 && n <= 0xff) {
        put(m8);
        put_be(n, 1);
    } else if (n <= 0xffff) {
        put(m16);
        put_be(n, 2);
    } else {
        put(m32);
        put_be(n, 4);
    }
}

void MsgpackWriter::null() { put(0xc0); }
void MsgpackWriter::boolean(bool v) { put(v ? 0xc3 : 0xc2); }

void MsgpackWriter::u64(std::uint64_t v) {
    if (v <= 0x7f) {
        put(static_cast<std::uint8_t>(v));
    } else if (v <= 0xff) {
        put(0xcc);
        put_be(v, 1);
    } else if (v <= 0xffff) {
        put(0xcd);
        put_be(v, 2);
    } else if (v <= 0xffffffffu) {
        put(0xce);
        put_be(v, 4);
    } else {
        put(0xcf);
        put_be(v, 8);
    }
}

void MsgpackWriter::i64(std::int64_t v) {
    // Non-negative values take the unsigned markers, so 5 is the single byte 0x05 whichever method
    // writes it.
    if (v >= 0) return u64(static_cast<std::uint64_t>(v));
    // -32..-1 is a negative fixint, the byte's own two's complement (-1 gives 0xff); lower values
    // write their low 1, 2, 4 or 8 two's-complement bytes after the marker.
    if (v >= -32) {
        put(static_cast<std::uint8_t>(v));
    } else if (v >= -128) {
        put(0xd0);
        put_be(static_cast<std::uint64_t>(v), 1);
    } else if (v >= -32768) {
        put(0xd1);
        put_be(static_cast<std::uint64_t>(v), 2);
    } else if (v >= -2147483648LL) {
        put(0xd2);
        put_be(static_cast<std::uint64_t>(v), 4);
    } else {
        put(0xd3);
        put_be(static_cast<std::uint64_t>(v), 8);
    }
}

void MsgpackWriter::u128(unsigned __int128 v) {
    char be[16];
    // 128-bit integers go as a 16-byte bin, big-endian; i128 passes on its two's-complement bits.
    for (int k = 0; k < 16; ++k) be[k] = static_cast<char>(v >> (8 * (15 - k)));
    bytes(std::string_view(be, 16));
}

void MsgpackWriter::i128(__int128 v) { u128(static_cast<unsigned __int128>(v)); }

void MsgpackWriter::f64(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    put(0xcb);
    put_be(bits, 8);
}

void MsgpackWriter::str(std::string_view v) {
    header(static_cast<std::uint32_t>(v.size()), 0xa0, 31, 0xd9, 0xda, 0xdb);
    out_.insert(out_.end(), v.begin(), v.end());
}

void MsgpackWriter::bytes(std::string_view v) {
    header(static_cast<std::uint32_t>(v.size()), 0, 0, 0xc4, 0xc5, 0xc6);
    out_.insert(out_.end(), v.begin(), v.end());
}

void MsgpackWriter::begin_seq(std::size_t n) { header(static_cast<std::uint32_t>(n), 0x90, 15, 0, 0xdc, 0xdd); }
void MsgpackWriter::begin_map(std::size_t n) { header(static_cast<std::uint32_t>(n), 0x80, 15, 0, 0xde, 0xdf); }

// Positional mode writes an array and field() then writes nothing, so the values must come in the
// order the reader expects.
void MsgpackWriter::begin_record(std::string_view, std::size_t n) {
    if (layout_.named)
        begin_map(n);
    else
        begin_seq(n);
}

void MsgpackWriter::field(std::string_view name) {
    if (layout_.named) str(name);
}

}  // namespace ombrelix::record
