#pragma once
// The value forms of decoded pool-call arguments, as the decoder writes them (decimal texts) and as the
// replay reads them back: JSON integers, or texts in base 10 or, after "0x", "0o" or "0b", 16, 8 or 2, with
// "_" skipped and an empty digit string reading as 0.
#include <cstdint>
#include <string>
#include <string_view>

#include "ombrelix/base/result.hpp"
#include "ombrelix/data/errors/data_format_error.hpp"
#include "ombrelix/num/int.hpp"
#include "ombrelix/num/uint.hpp"
#include "ombrelix/record/reader.hpp"
#include "ombrelix/record/writer.hpp"

namespace ombrelix::data {

// Unsigned 128 bits ("a 16 byte hex string").
struct U128Argument {
    static record::Status read(record::Reader& r, num::U128& out);
    static void write(record::Writer& w, const num::U128& v);
};

// Unsigned 256 bits ("a 32 byte hex string").
struct U256Argument {
    static record::Status read(record::Reader& r, num::U256& out);
    static void write(record::Writer& w, const num::U256& v);
};

// Unsigned 256 bits kept in 128: a requested amount of 2^128 or more means "everything" and is stored as
// 2^128 - 1.
struct SaturatingU128Argument {
    static record::Status read(record::Reader& r, num::U128& out);
    static void write(record::Writer& w, const num::U128& v);
};

// Signed 256 bits ("a 256 bit signed integer"): an optional sign, then the unsigned text forms. Its texts
// fail with a conversion error whose detail is the reader's message: "number does not fit in the integer
// size", "invalid digit: <c>", "digit <d> is out of range for base <b>".
struct I256Argument {
    static record::Status read(record::Reader& r, num::I256& out);
    static void write(record::Writer& w, const num::I256& v);
};
Result<num::I256, DataFormatError> parse_i256_text(std::string_view text);

// A tick: read as a signed 256-bit value, then narrowed to 24 bits. Values from 8388608 to 16777215 are
// 24-bit patterns of negative ticks; "Invalid overflow value for I24" above, "Invalid underflow value for
// I24" below -8388608.
struct I24Argument {
    static record::Status read(record::Reader& r, std::int32_t& out);
    static void write(record::Writer& w, const std::int32_t& v);
};

// The swap direction: a boolean, or the integer 0 or 1.
struct ZeroForOneArgument {
    static record::Status read(record::Reader& r, bool& out);
    static void write(record::Writer& w, const bool& v);
};

}  // namespace ombrelix::data
