/*
 * Reads and writes the generator's two 128-bit words through the record library. PlainU128 takes
 * any integer token that fits an unsigned 128-bit word, and `describe` binds it to both fields in
 * the order state, then increment.
 */
#include "ombrelix/util/pcg_rng_form.hpp"

#include "ombrelix/record/float_text.hpp"

namespace ombrelix::util {

record::Status PlainU128::read(record::Reader& r, unsigned __int128& out) {
    // The Int hint is passed to the reader; a reader error returns at once through OMBRELIX_TRY.
    const record::Token t = OMBRELIX_TRY(r.next(record::Hint::Int));
    switch (t.kind) {
        case record::Kind::U64: out = t.u; return {};
        case record::Kind::U128: out = t.wide_u; return {};
        case record::Kind::I64:
            // A negative value cannot be stored in an unsigned word, so it fails here instead of
            // wrapping around.
            if (t.i < 0) return err(r.error("number out of range"));
            out = static_cast<unsigned __int128>(t.i);
            return {};
        case record::Kind::I128:
            if (t.wide_i < 0) return err(r.error("number out of range"));
            out = static_cast<unsigned __int128>(t.wide_i);
            return {};
        // The literal goes through `parse_u128_digits`. A text that yields no value, whether
        // signed, fractional, exponent-bearing or 2^128 or larger, fails with the same
        // out-of-range message.
        case record::Kind::F64:
            // JSON integers beyond 64 bits arrive as their literal.
            if (const auto value = record::parse_u128_digits(t.text)) {
                out = *value;
                return {};
            }
            return err(r.error("number out of range"));
        // Any other token kind, such as a quoted string, fails as the wrong type for "u128".
        default: return err(r.invalid_type(t, "u128"));
    }
}

// Every word is written in the wide form, whatever its size, and reading accepts U64 as well, so
// small values round-trip.
void PlainU128::write(record::Writer& w, const unsigned __int128& v) { w.u128(v); }

const record::RecordDesc& describe(record::Tag<PcgRng>) {
    // The static local is built once, on first use, and C++ makes that initialisation thread-safe.
    static const auto desc = record::RecordBuilder<PcgRng>("PcgRng")
                                 .field("state", &PcgRng::state, record::with<PlainU128>)
                                 .field("increment", &PcgRng::increment, record::with<PlainU128>)
                                 .build();
    return desc;
}

}  // namespace ombrelix::util
