#include "ombrelix/core/block_number.hpp"

#include <limits>

#include "ombrelix/core/text_form.hpp"
#include "ombrelix/record/codec.hpp"

namespace ombrelix::core {
namespace {

record::Status u64_of(record::Reader& r, const record::Token& t, std::uint64_t& out) {
    constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
    switch (t.kind) {
        case record::Kind::U64: out = t.u; return {};
        case record::Kind::I64:
            if (t.i >= 0) return out = static_cast<std::uint64_t>(t.i), record::Status{};
            break;
        case record::Kind::U128:
            if (t.wide_u <= kMax) return out = static_cast<std::uint64_t>(t.wide_u), record::Status{};
            break;
        case record::Kind::I128:
            if (t.wide_i >= 0 && static_cast<unsigned __int128>(t.wide_i) <= kMax)
                return out = static_cast<std::uint64_t>(t.wide_i), record::Status{};
            break;
        default: return err(r.invalid_type(t, "u64"));
    }
    return err(r.invalid_value(t, "u64"));
}

}  // namespace

record::Status record_read(record::Reader& r, BlockNumber& out) {
    const record::Token token = OMBRELIX_TRY(r.next(record::Hint::Int));
    if (token.kind == record::Kind::Seq) {
        return read_tuple_struct_seq(r, token, "BlockNumber",
                                     [&] { return record::Codec<std::uint64_t>::read(r, out.value); });
    }
    return u64_of(r, token, out.value);
}

void record_write(record::Writer& w, const BlockNumber& value) { w.u64(value.value); }

}  // namespace ombrelix::core
