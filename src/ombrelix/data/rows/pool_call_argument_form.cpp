/*
 * Reads and writes the integer and flag arguments of pool call rows for the record layer. Each
 * argument type pairs a read from the token stream with a write that emits decimal text, except
 * the flag, which is written as a boolean. The unsigned forms read leniently through UintForm. The
 * signed forms go through I256Argument, which accepts machine integers or UTF-8 text. I24 and the
 * saturating U128 both read a wider value and then narrow it.
 */
#include "ombrelix/data/rows/pool_call_argument_form.hpp"

#include <fmt/format.h>

#include "ombrelix/base/ascii.hpp"
#include "ombrelix/num/digit_text.hpp"
#include "ombrelix/num/uint_form.hpp"

namespace ombrelix::data {

using record::Kind;
using record::Status;
using record::Token;

// The texts of the call arguments skip "_" and read no digits as zero.
template <unsigned Bits>
using ArgumentUint = num::UintForm<Bits, record::WideUintText::Lenient>;

Status U128Argument::read(record::Reader& r, num::U128& out) { return ArgumentUint<128>::read(r, out); }
// The value is written as a decimal string rather than as a number token.
void U128Argument::write(record::Writer& w, const num::U128& v) { w.str(v.to_string()); }

Status U256Argument::read(record::Reader& r, num::U256& out) { return ArgumentUint<256>::read(r, out); }
void U256Argument::write(record::Writer& w, const num::U256& v) { w.str(v.to_string()); }

Status SaturatingU128Argument::read(record::Reader& r, num::U128& out) {
    num::U256 wide;
    OMBRELIX_TRY(ArgumentUint<256>::read(r, wide));
    // The value is read as 256 bits, and anything above the 128-bit maximum clamps to it, so 2^200
    // becomes 2^128−1 instead of failing.
    out = wide.narrow<128>().value_or(num::U128::max());
    return {};
}
void SaturatingU128Argument::write(record::Writer& w, const num::U128& v) { w.str(v.to_string()); }

// Parses an optional sign, then a radix prefix, then up to 256 bits of digits. The magnitude must
// be below 2^255 when positive but may equal 2^255 when negative, so -2^255 is accepted while
// +2^255 is refused.
Result<num::I256, DataFormatError> parse_i256_text(std::string_view text) {
    constexpr std::string_view too_large = "number does not fit in the integer size";
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    const unsigned base = ascii::take_radix_prefix(text);
    auto digits = num::parse_digit_text<256>(text, base);
    if (!digits) return err(DataFormatError::conversion(digits.error().text(too_large)));
    const num::U256 magnitude = *digits;
    const num::U256 limit = num::U256::power_of_two(255);
    // This check allows a magnitude of exactly 2^255 only for a negative sign, which is the one
    // value whose positive form does not fit.
    if (negative ? magnitude > limit : magnitude >= limit)
        return err(DataFormatError::conversion(std::string(too_large)));
    const num::I256 value = num::I256::from_bits(magnitude);
    return negative ? -value : value;
}

Status I256Argument::read(record::Reader& r, num::I256& out) {
    const Token t = OMBRELIX_TRY(r.next(record::Hint::Any));
    switch (t.kind) {
        // An unsigned 64-bit token is zero-extended into the 256-bit pattern.
        case Kind::U64: out = num::I256::from_bits(num::U256(t.u)); return {};
        case Kind::I64: out = num::I256(t.i); return {};
        case Kind::U128: out = num::I256::from_bits(num::U256::from_u128(t.wide_u)); return {};
        case Kind::I128: {
            const bool negative = t.wide_i < 0;
            // The magnitude is negated as an unsigned value so that the most negative 128-bit
            // integer, which has no positive signed form, still yields its magnitude.
            const unsigned __int128 magnitude =
                negative ? -static_cast<unsigned __int128>(t.wide_i) : static_cast<unsigned __int128>(t.wide_i);
            const num::I256 m = num::I256::from_bits(num::U256::from_u128(magnitude));
            out = negative ? -m : m;
            return {};
        }
        case Kind::Str:
            // Only UTF-8 text is parsed. Any other string falls through to the invalid-type error
            // below.
            if (t.utf8) {
                auto parsed = parse_i256_text(t.text);
                // The parse failure's detail is reported through the reader's error.
                if (!parsed.ok()) return err(r.error(parsed.error().detail));
                out = parsed.value();
                return {};
            }
            break;
        default: break;
    }
    return err(r.invalid_type(t, "a 256 bit signed integer"));
}
void I256Argument::write(record::Writer& w, const num::I256& v) { w.str(v.to_string()); }

Status I24Argument::read(record::Reader& r, std::int32_t& out) {
    num::I256 wide;
    OMBRELIX_TRY(I256Argument::read(r, wide));
    // The accepted span is −8388608 to 16777215, which covers both the signed and the unsigned
    // 24-bit ranges.
    if (wide < num::I256(-8388608)) return err(r.error("Invalid underflow value for I24"));
    if (wide > num::I256(16777215)) return err(r.error("Invalid overflow value for I24"));
    const std::int64_t v = *wide.to_i64();
    // Values at or above 2^23 are taken as 24-bit two's-complement patterns: 16777215 becomes −1
    // and 8388608 becomes −8388608. The range checks above make the to_i64 result present.
    out = static_cast<std::int32_t>(v >= 8388608 ? v - 16777216 : v);
    return {};
}
void I24Argument::write(record::Writer& w, const std::int32_t& v) { w.str(std::to_string(v)); }

Status ZeroForOneArgument::read(record::Reader& r, bool& out) {
    const Token t = OMBRELIX_TRY(r.next(record::Hint::Any));
    if (t.kind == Kind::Bool) {
        out = t.boolean;
        return {};
    }
    // Besides a bool, only integers from 0 to 255 are considered. Values from 2 to 255 get the
    // "must be 0 or 1" error, while larger or negative integers and every other kind get the
    // untagged-enum error.
    const bool small_unsigned = t.kind == Kind::U64 && t.u <= 255;
    const bool small_signed = t.kind == Kind::I64 && t.i >= 0 && t.i <= 255;
    if (small_unsigned || small_signed) {
        const std::uint64_t v = small_unsigned ? t.u : static_cast<std::uint64_t>(t.i);
        if (v > 1) return err(r.error("Invalid value for zero_for_one: must be 0 or 1"));
        out = v == 1;
        return {};
    }
    return err(r.error("data did not match any variant of untagged enum ZeroForOneHelper"));
}
// The flag is always written back as a boolean, whichever form it was read from.
void ZeroForOneArgument::write(record::Writer& w, const bool& v) { w.boolean(v); }

}  // namespace ombrelix::data
