/*
 * Reads and writes unsigned integers held as fixed-width big-endian byte spans through the record
 * reader and writer. read_unsigned_be branches on the reader's source. For MessagePack it takes
 * only raw bytes of exactly the span's length. Other formats take a non-negative integer token or
 * text, filled into the span by put_be or parse_text. Writing hands the bytes to
 * record::write_wide_uint.
 */
#include "ombrelix/num/uint_form.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "ombrelix/num/limbs.hpp"
#include "ombrelix/record/forms.hpp"

namespace ombrelix::num {
namespace {

using record::Kind;
using record::ReadError;
using record::Token;

// Big-endian bytes of a 128-bit value into `out`; false when it does not fit.
bool put_be(unsigned __int128 v, std::span<std::uint8_t> out) {
    // Zeroed first, because at most the low 16 bytes are written when out is wider.
    std::fill(out.begin(), out.end(), 0);
    for (std::size_t k = 0; k < out.size() && k < 16; ++k) out[out.size() - 1 - k] = std::uint8_t(v >> (8 * k));
    // The size test comes first so a shift of 128 bits or more is never evaluated. For example,
    // four bytes with v = 2^32 hold 00 00 00 00 and return false, since v >> 32 is 1.
    return out.size() >= 16 || (v >> (8 * out.size())) == 0;
}

// Decimal, or digits after a "0x"/"0o"/"0b" prefix (either case), into `out`; false when not a number of
// that width.
bool parse_text(std::string_view text, std::span<std::uint8_t> out) {
    const unsigned bits = unsigned(8 * out.size());
    std::uint64_t limbs[4] = {};
    unsigned radix = 10;
    if (text.size() >= 2 && text[0] == '0') {
        switch (text[1]) {
            case 'x': case 'X': radix = 16; break;
            case 'o': case 'O': radix = 8; break;
            case 'b': case 'B': radix = 2; break;
            default: break;
        }
        // Only a recognized letter strips the prefix, so "0" and "012" stay decimal.
        if (radix != 10) text.remove_prefix(2);
    }
    if (num::detail::parse_limbs(text, radix, limbs, 4, bits) != num::ParseStatus::Ok) return false;
    // limbs[0] is least significant: byte k from the end is byte k % 8 of limb k / 8.
    for (std::size_t k = 0; k < out.size(); ++k) out[out.size() - 1 - k] = std::uint8_t(limbs[k / 8] >> (8 * (k % 8)));
    return true;
}

}  // namespace

record::Status read_unsigned_be(record::Reader& r, std::span<std::uint8_t> out) {
    const Token t = OMBRELIX_TRY(r.next(record::Hint::Any));
    if (r.source() == record::SourceKind::MsgPack) {
        const std::string expected = fmt::format("{} bits of binary data in big endian order", 8 * out.size());
        if (t.kind == Kind::Bytes || (t.kind == Kind::Str && !t.utf8)) {
            // The length must match exactly; there is no padding or truncation.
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
            // Signed tokens fail as invalid values rather than invalid types.
            break;  // negative
        case Kind::Str:
            if (t.utf8 && parse_text(t.text, out)) return {};
            break;
        default: return err(r.invalid_type(t, expected));
    }
    return err(r.invalid_value(t, expected));
}

void write_unsigned_be(record::Writer& w, std::span<const std::uint8_t> bytes) { record::write_wide_uint(w, bytes); }

}  // namespace ombrelix::num
