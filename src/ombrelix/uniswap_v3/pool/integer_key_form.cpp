#include "ombrelix/uniswap_v3/pool/integer_key_form.hpp"

#include <charconv>

namespace ombrelix::uniswap_v3 {

using record::Kind;
using record::Token;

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
            if (ec == std::errc() && ptr == end && v >= min && v <= max) return out = v, record::Status{};
            break;
        }
        default: return err(r.invalid_type(t, type));
    }
    return err(r.invalid_value(t, type));
}

}  // namespace ombrelix::uniswap_v3
