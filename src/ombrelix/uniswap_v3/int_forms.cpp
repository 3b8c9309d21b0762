/*
 * Reads and writes the pool's fixed-width integers in the record formats. read_unsigned_be fills a
 * caller-sized big-endian buffer. From MessagePack it takes exact raw bytes; otherwise it takes an
 * unsigned integer token via put_be, or decimal or prefixed text via parse_text. read_signed
 * checks each token kind against the two's-complement range of the requested width. write_signed
 * prints decimal text digit by digit so that 128-bit values need no wider type. read_integer_key
 * takes map keys as integers or as their decimal text.
 */
#include "ombrelix/uniswap_v3/int_forms.hpp"

#include <algorithm>
#include <charconv>

#include <fmt/format.h>

#include "ombrelix/num/limbs.hpp"
#include "ombrelix/record/forms.hpp"

namespace ombrelix::uniswap_v3::forms {
namespace {

using record::Kind;
using record::ReadError;
using record::Token;

// Big-endian bytes of a 128-bit value into `out`; false when it does not fit.
bool put_be(unsigned __int128 v, std::span<std::uint8_t> out) {
    // Zeroing first means that when out is wider than 16 bytes, every byte the value cannot reach
    // stays a leading zero.
    std::fill(out.begin(), out.end(), 0);
    // Byte k is counted from the right end. For v = 0x1234 into 4 bytes, out becomes 00 00 12 34.
    for (std::size_t k = 0; k < out.size() && k < 16; ++k) out[out.size() - 1 - k] = std::uint8_t(v >> (8 * k));
    // The value fits when out holds all 16 bytes, or when nothing remains above out's width. For
    // example, 0x1234 into 1 byte leaves 0x12 above it and fails. The size test comes first, so
    // the shift is always below 128.
    return out.size() >= 16 || (v >> (8 * out.size())) == 0;
}

// Decimal, or digits after a "0x"/"0o"/"0b" prefix (either case), into `out`; false when not a number of
// that width.
bool parse_text(std::string_view text, std::span<std::uint8_t> out) {
    // The buffer's width in bits is handed to parse_limbs as the bound on the parsed value.
    const unsigned bits = unsigned(8 * out.size());
    std::uint64_t limbs[4] = {};
    unsigned radix = 10;
    // Only a leading 0 followed by one of the prefix letters switches radix. "012" stays decimal
    // and keeps its zero.
    if (text.size() >= 2 && text[0] == '0') {
        switch (text[1]) {
            case 'x': case 'X': radix = 16; break;
            case 'o': case 'O': radix = 8; break;
            case 'b': case 'B': radix = 2; break;
            default: break;
        }
        if (radix != 10) text.remove_prefix(2);
    }
    if (num::detail::parse_limbs(text, radix, limbs, 4, bits) != num::ParseStatus::Ok) return false;
    // Bytes are taken from the least significant end. Byte k lives in limb k/8 at bit 8*(k%8) and
    // is written k places from the right of out.
    for (std::size_t k = 0; k < out.size(); ++k) out[out.size() - 1 - k] = std::uint8_t(limbs[k / 8] >> (8 * (k % 8)));
    return true;
}

}  // namespace

record::Status read_unsigned_be(record::Reader& r, std::span<std::uint8_t> out) {
    const Token t = OMBRELIX_TRY(r.next(record::Hint::Any));
    // MessagePack must carry the value as raw bytes of exactly out's length, with no padding.
    // Integers and digit text are type errors there.
    if (r.source() == record::SourceKind::MsgPack) {
        const std::string expected = fmt::format("{} bits of binary data in big endian order", 8 * out.size());
        // A string token that is not valid UTF-8 is accepted as binary, just like a Bytes token.
        if (t.kind == Kind::Bytes || (t.kind == Kind::Str && !t.utf8)) {
            if (t.text.size() != out.size()) {
                return err(r.error(record::msg::invalid_length(t.text.size(), expected)));
            }
            std::copy(t.text.begin(), t.text.end(), reinterpret_cast<char*>(out.data()));
            return {};
        }
        return err(r.invalid_type(t, expected));
    }
    const std::string expected = fmt::format("a {} byte hex string", out.size());
    switch (t.kind) {
        case Kind::U64:
            if (put_be(t.u, out)) return {};
            break;
        case Kind::U128:
            if (put_be(t.wide_u, out)) return {};
            break;
        case Kind::I64:
        case Kind::I128:
            // Signed token kinds fall through to invalid_value rather than being reported as the
            // wrong type.
            break;  // negative
        case Kind::Str:
            // Text that is not UTF-8 or not a number of this width is an invalid value, not a type
            // error.
            if (t.utf8 && parse_text(t.text, out)) return {};
            break;
        // Any kind not listed is a type error. Cases that break out of the switch had the right
        // kind but an unusable value.
        default: return err(r.invalid_type(t, expected));
    }
    return err(r.invalid_value(t, expected));
}

void write_unsigned_be(record::Writer& w, std::span<const std::uint8_t> bytes) { record::write_wide_uint(w, bytes); }

record::Status read_signed(record::Reader& r, unsigned bits, __int128& out) {
    const Token t = OMBRELIX_TRY(r.next(record::Hint::Any));
    const std::string expected = fmt::format("a {} bit signed integer", bits);
    // For bits below 128 the range is [-2^(bits-1), 2^(bits-1) - 1]; for example, 24 bits gives
    // [-8388608, 8388607]. At 128 the maximum is built as every bit except the sign, which avoids
    // shifting 1 into the sign bit and then subtracting.
    const __int128 max = bits == 128 ? ~(__int128(1) << 127) : (__int128(1) << (bits - 1)) - 1;
    const __int128 min = -max - 1;
    switch (t.kind) {
        case Kind::U64:
            if (__int128(t.u) <= max) return out = t.u, record::Status{};
            break;
        case Kind::I64:
            if (t.i >= min && t.i <= max) return out = t.i, record::Status{};
            break;
        case Kind::U128:
            if (t.wide_u <= static_cast<unsigned __int128>(max)) return out = static_cast<__int128>(t.wide_u), record::Status{};
            break;
        case Kind::I128:
            if (t.wide_i >= min && t.wide_i <= max) return out = t.wide_i, record::Status{};
            break;
        case Kind::Str: {
            if (!t.utf8) break;
            // An optional sign, then digits as unsigned values read them.
            auto parsed = num::I128::parse(t.text);
            if (!parsed) break;
            const num::U128 raw = parsed->bits_unsigned();
            // The parsed bits are rebuilt from the two 64-bit limbs into a native __int128, so the
            // same range check used for the integer kinds applies.
            const auto wide = static_cast<__int128>((static_cast<unsigned __int128>(raw.limb(1)) << 64) | raw.limb(0));
            if (wide >= min && wide <= max) return out = wide, record::Status{};
            break;
        }
        default: return err(r.invalid_type(t, expected));
    }
    return err(r.invalid_value(t, expected));
}

void write_signed(record::Writer& w, __int128 value) {
    const bool negative = value < 0;
    // Negating value + 1 avoids overflow at the minimum. For -2^127, -(value + 1) is 2^127 - 1,
    // and adding 1 in unsigned arithmetic gives 2^127.
    unsigned __int128 magnitude = negative ? static_cast<unsigned __int128>(-(value + 1)) + 1 : value;
    // 48 characters is ample, since 2^127 has 39 decimal digits.
    char digits[48];
    int n = 0;
    // The do-while makes zero still produce "0". Digits are collected least significant first and
    // reversed when copied into text.
    do {
        digits[n++] = char('0' + unsigned(magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    std::string text;
    if (negative) text.push_back('-');
    while (n > 0) text.push_back(digits[--n]);
    w.str(text);
}

record::Status read_integer_key(record::Reader& r, __int128 min, __int128 max, std::string_view type, __int128& out) {
    const Token t = OMBRELIX_TRY(r.next(record::Hint::Int));
    switch (t.kind) {
        case Kind::U64:
            if (__int128(t.u) <= max) return out = t.u, record::Status{};
            break;
        case Kind::I64:
            if (t.i >= min && t.i <= max) return out = t.i, record::Status{};
            break;
        case Kind::Str: {
            // JSON holds integer keys as their decimal text.
            long long v = 0;
            const char* end = t.text.data() + t.text.size();
            auto [ptr, ec] = std::from_chars(t.text.data(), end, v);
            // The whole text must parse. "12a" leaves ptr short of end and is rejected; so is a
            // leading "+", which from_chars does not accept, and so is a value beyond long long.
            if (ec == std::errc() && ptr == end && v >= min && v <= max) return out = v, record::Status{};
            break;
        }
        default: return err(r.invalid_type(t, type));
    }
    return err(r.invalid_value(t, type));
}

}  // namespace ombrelix::uniswap_v3::forms
