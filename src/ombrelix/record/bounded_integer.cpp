/*
 * Reads one token and checks it as an integer within a `BoundedInteger`'s range. Every accepted
 * kind is widened to __int128, so one range comparison serves all integer widths. 128-bit tokens
 * and texts are accepted only when the bounds allow them.
 */
#include "ombrelix/record/bounded_integer.hpp"

#include <limits>

namespace ombrelix::record {
namespace {

// A 128-bit integer token's value; none for an unsigned one beyond the signed range (beyond any bound).
std::optional<__int128> wide_value(const Token& t) {
    if (t.kind == Kind::I128) return t.wide_i;
    // An unsigned value above the signed maximum gives none. That becomes an invalid value, since
    // no bound could hold it.
    if (t.wide_u > static_cast<unsigned __int128>(std::numeric_limits<__int128>::max())) return std::nullopt;
    return static_cast<__int128>(t.wide_u);
}

}  // namespace

Status read_bounded_integer(Reader& r, const BoundedInteger& bounds, __int128& out) {
    const Token t = OMBRELIX_TRY(r.next(bounds.hint));
    std::optional<__int128> value;
    switch (t.kind) {
        case Kind::U64: value = t.u; break;
        case Kind::I64: value = t.i; break;
        case Kind::U128:
        case Kind::I128:
            // A token of the wrong kind fails as an invalid type, distinct from an out-of-range
            // value.
            if (!bounds.wide_tokens) return err(r.invalid_type(t, bounds.expected));
            value = wide_value(t);
            break;
        case Kind::Str:
            if (bounds.text == nullptr) return err(r.invalid_type(t, bounds.expected));
            value = bounds.text(t);
            break;
        default: return err(r.invalid_type(t, bounds.expected));
    }
    // None, below min, or above max all fail as invalid values, for example 200 against [-128,
    // 127]. On any failure `out` is left untouched.
    if (!value || *value < bounds.min || *value > bounds.max) return err(r.invalid_value(t, bounds.expected));
    out = *value;
    return {};
}

}  // namespace ombrelix::record
