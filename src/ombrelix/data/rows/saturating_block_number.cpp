/*
 * Reads a block number from any integer token, turning a negative signed value into 0, and writes
 * it back as a bare unsigned 64-bit number.
 */
#include "ombrelix/data/rows/saturating_block_number.hpp"

namespace ombrelix::data {

record::Status SaturatingBlockNumber::read(record::Reader& r, core::BlockNumber& out) {
    const record::Token t = OMBRELIX_TRY(r.next(record::Hint::Int));
    switch (t.kind) {
        case record::Kind::U64: out.value = t.u; return {};
        // A signed token of -5 reads as 0, while 42 reads as 42.
        case record::Kind::I64: out.value = t.i < 0 ? 0 : static_cast<std::uint64_t>(t.i); return {};
        default: return err(r.invalid_type(t, "integer with support for saturating semantics"));
    }
}

void SaturatingBlockNumber::write(record::Writer& w, const core::BlockNumber& v) { w.u64(v.value); }

}  // namespace ombrelix::data
