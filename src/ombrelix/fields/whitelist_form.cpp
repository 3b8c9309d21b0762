/*
 * Reads and writes the stored forms of a whitelist and its parts. A WhitelistIndex is a
 * two-element sequence: its position, then a unit. A TokenIdPair is a record with base and quote.
 * A Whitelist is just its list of token symbols, rebuilt on reading through
 * Whitelist::from_symbols.
 */
#include "ombrelix/fields/whitelist.hpp"
#include "ombrelix/record/record_desc.hpp"

namespace ombrelix::fields {
namespace {

constexpr std::string_view kIndex = "tuple struct WhitelistIndex";

// The error for an index sequence that ended after `read` elements when two are expected, reported
// through r.fail at the depth saved in `level`.
record::Status index_too_short(record::Reader& r, std::size_t read, std::size_t level) {
    return err(
        r.fail(record::ReadError(record::msg::invalid_length(read, record::msg::with_elements(kIndex, 2))), level));
}

}  // namespace

// Every failure inside the sequence goes through r.fail with the depth taken on entry, so errors
// are placed at the index's level. For example, a sequence holding only the position fails at
// element 1 with invalid length 1.
record::Status record_read(record::Reader& r, WhitelistIndex& out) {
    const std::size_t level = r.depth();
    OMBRELIX_TRY(record::begin_seq(r, kIndex));
    const auto element = [&](std::size_t i, auto&& read) -> record::Status {
        auto more = r.next_element();
        if (!more) return err(r.fail(std::move(more).error(), level));
        if (!*more) return index_too_short(r, i, level);
        auto st = read();
        if (!st) return err(r.fail(std::move(st).error(), level));
        return {};
    };
    OMBRELIX_TRY(element(0, [&] { return record::Codec<std::uint64_t>::read(r, out.position); }));
    // The second element must be a unit; record_write writes it as null.
    OMBRELIX_TRY(element(1, [&] { return record::read_unit(r); }));
    auto end = r.end_seq(2);
    if (!end) return err(r.fail(std::move(end).error(), level));
    return {};
}

void record_write(record::Writer& w, const WhitelistIndex& value) {
    w.begin_seq(2);
    w.u64(value.position);
    w.null();
    w.end_seq();
}

const record::RecordDesc& describe(record::Tag<TokenIdPair>) {
    static const auto desc = record::RecordBuilder<TokenIdPair>("TokenIdPair")
                                 .field("base", &TokenIdPair::base)
                                 .field("quote", &TokenIdPair::quote)
                                 .build();
    return desc;
}

// Only the symbols are stored, and the whitelist is rebuilt from them; `out` is left unchanged
// when reading the symbols fails.
record::Status record_read(record::Reader& r, Whitelist& out) {
    std::vector<core::TokenSymbol> symbols;
    OMBRELIX_TRY(record::Codec<std::vector<core::TokenSymbol>>::read(r, symbols));
    out = Whitelist::from_symbols(symbols);
    return {};
}

void record_write(record::Writer& w, const Whitelist& value) {
    record::Codec<std::vector<core::TokenSymbol>>::write(w, value.symbols());
}

}  // namespace ombrelix::fields
