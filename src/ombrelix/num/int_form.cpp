/*
 * Reads and writes signed integers of up to 128 bits in a record's integer or text form. The
 * bounded-integer reader takes the range from the bit count and, for text, calls the signed parser
 * defined here.
 */
#include "ombrelix/num/int_form.hpp"

#include <optional>
#include <string>

#include <fmt/format.h>

#include "ombrelix/record/bounded_integer.hpp"
#include "ombrelix/record/float_text.hpp"

namespace ombrelix::num {
namespace {

// An optional sign, then digits as unsigned values read them.
std::optional<__int128> signed_text(const record::Token& t) {
    if (!t.utf8) return std::nullopt;
    const auto parsed = num::I128::parse(t.text);
    if (!parsed) return std::nullopt;
    const num::U128 raw = parsed->bits_unsigned();
    // The high limb is placed above the low one, and the pattern is reinterpreted as two's
    // complement, so a negative I128 comes out as the same negative __int128.
    return static_cast<__int128>((static_cast<unsigned __int128>(raw.limb(1)) << 64) | raw.limb(0));
}

}  // namespace

record::Status read_signed(record::Reader& r, unsigned bits, __int128& out) {
    const std::string expected = fmt::format("a {} bit signed integer", bits);
    // For 128 bits, 1 << (bits - 1) would go beyond __int128, so the maximum is the complement of
    // the sign bit. For 24 bits the range is -8388608 to 8388607.
    const __int128 max = bits == 128 ? ~(__int128(1) << 127) : (__int128(1) << (bits - 1)) - 1;
    return record::read_bounded_integer(r, {record::Hint::Any, -max - 1, max, expected, true, &signed_text}, out);
}

void write_signed(record::Writer& w, __int128 value) { w.str(record::i128_text(value)); }

}  // namespace ombrelix::num
