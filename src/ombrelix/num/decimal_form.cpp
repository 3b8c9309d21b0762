// The written forms of a decimal: the string of its display text, read back from every value kind a
// format can deliver for a number or a text.
#include "ombrelix/num/decimal.hpp"
#include "ombrelix/record/reader.hpp"
#include "ombrelix/record/writer.hpp"

namespace ombrelix::num {

namespace {

constexpr std::string_view kExpected = "a Decimal type representing a fixed-point number";

// Floats from texts arrive with the text they were written as (a JSON number, a YAML plain scalar). Read
// from that text, a wei amount keeps all its digits instead of the 17 a double holds (and 1.50 keeps its
// scale); a number written as its double's shortest text reads as that double would. A text that is no
// decimal (1e29, .inf) takes the double's way, as do floats of binary formats, which have no text.
Decimal from_wide_integer(unsigned __int128 magnitude, bool negative) {
    if (auto d = Decimal::from_parts(magnitude, 0, negative)) return *d;
    return Decimal::nan();  // beyond 96 bits, as the double of such an integer would be
}

}  // namespace

Result<void, record::ReadError> record_read(record::Reader& r, Decimal& out) {
    using record::Kind;
    const record::Token t = OMBRELIX_TRY(r.next(record::Hint::Any));
    switch (t.kind) {
        case Kind::U64: out = Decimal::from_u64(t.u); return {};
        case Kind::I64: out = Decimal::from_i64(t.i); return {};
        case Kind::U128: out = from_wide_integer(t.wide_u, false); return {};
        case Kind::I128: {
            const bool negative = t.wide_i < 0;
            const auto magnitude =
                negative ? 0 - static_cast<unsigned __int128>(t.wide_i) : static_cast<unsigned __int128>(t.wide_i);
            out = from_wide_integer(magnitude, negative);
            return {};
        }
        case Kind::F64:
            if (!t.text.empty()) {
                if (auto exact = Decimal::from_str(t.text); exact.ok()) {
                    out = *exact;
                    return {};
                }
            }
            out = Decimal::from_f64(t.f);
            return {};
        case Kind::Str: {
            if (!t.utf8) return err(r.invalid_value(t, kExpected));
            auto parsed = Decimal::from_str(t.text);
            if (!parsed.ok()) return err(r.invalid_value(t, kExpected));
            out = *parsed;
            return {};
        }
        default: return err(r.invalid_type(t, kExpected));
    }
}

void record_write(record::Writer& w, const Decimal& d) { w.str(d.to_string()); }

}  // namespace ombrelix::num
