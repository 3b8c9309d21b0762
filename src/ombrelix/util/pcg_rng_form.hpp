#pragma once
// Stored form of the generator: {"state": n, "increment": n}, both plain JSON integers of up to 39 digits
// (an array of the two reads too). A minus sign, a fraction, an exponent or a value of 2^128 or more fails
// with "number out of range"; a quoted number is refused.
#include "ombrelix/record/record_desc.hpp"
#include "ombrelix/util/pcg_rng.hpp"

namespace ombrelix::util {

// An unsigned 128-bit word as plain digits.
struct PlainU128 {
    static record::Status read(record::Reader& r, unsigned __int128& out);
    static void write(record::Writer& w, const unsigned __int128& v);
};

const record::RecordDesc& describe(record::Tag<PcgRng>);

}  // namespace ombrelix::util
