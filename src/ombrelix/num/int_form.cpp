#include "ombrelix/num/int_form.hpp"

#include <string>

#include <fmt/format.h>

#include "ombrelix/record/float_text.hpp"

namespace ombrelix::num {

using record::Kind;
using record::Token;

record::Status read_signed(record::Reader& r, unsigned bits, __int128& out) {
    const Token t = OMBRELIX_TRY(r.next(record::Hint::Any));
    const std::string expected = fmt::format("a {} bit signed integer", bits);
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
            if (t.wide_u <= static_cast<unsigned __int128>(max))
                return out = static_cast<__int128>(t.wide_u), record::Status{};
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
            const auto wide = static_cast<__int128>((static_cast<unsigned __int128>(raw.limb(1)) << 64) | raw.limb(0));
            if (wide >= min && wide <= max) return out = wide, record::Status{};
            break;
        }
        default: return err(r.invalid_type(t, expected));
    }
    return err(r.invalid_value(t, expected));
}

void write_signed(record::Writer& w, __int128 value) { w.str(record::i128_text(value)); }

}  // namespace ombrelix::num
