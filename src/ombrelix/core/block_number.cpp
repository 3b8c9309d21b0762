/*
 * Reads and writes a block number. The written form is always the bare u64, and reading takes it
 * either bare or wrapped in a one-element sequence.
 */
#include "ombrelix/core/block_number.hpp"

#include "ombrelix/core/text_form.hpp"
#include "ombrelix/record/codec.hpp"

namespace ombrelix::core {
namespace {

// Block numbers from older producers could be signed: any integer is taken, a negative one as 0.
record::Status read_saturating(record::Reader& r, const record::Token& t, std::uint64_t& out) {
    switch (t.kind) {
        case record::Kind::U64: out = t.u; return {};
        // A negative signed value, such as -5, saturates to 0; anything that is not an integer is
        // a type error.
        case record::Kind::I64: out = t.i < 0 ? 0 : static_cast<std::uint64_t>(t.i); return {};
        default: return err(r.invalid_type(t, "integer with support for saturating semantics"));
    }
}

}  // namespace

record::Status record_read(record::Reader& r, BlockNumber& out) {
    const record::Token token = OMBRELIX_TRY(r.next(record::Hint::Int));
    // The sequence form goes to read_tuple_struct_seq, whose callback reads its one integer with
    // the same saturating rule.
    if (token.kind == record::Kind::Seq) {
        return read_tuple_struct_seq(r, token, "BlockNumber", [&]() -> record::Status {
            const record::Token inner = OMBRELIX_TRY(r.next(record::Hint::Int));
            return read_saturating(r, inner, out.value);
        });
    }
    return read_saturating(r, token, out.value);
}

void record_write(record::Writer& w, const BlockNumber& value) { w.u64(value.value); }

}  // namespace ombrelix::core
