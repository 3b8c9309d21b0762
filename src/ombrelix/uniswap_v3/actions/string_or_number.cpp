/*
 * Reads and writes the pool's wide integers in the StringOrNumber form. A read takes one token of
 * any kind. Text or bytes are parsed as digits, and a native integer is accepted when it fits 64
 * bits with the sign the target allows. Anything else fails with the untagged-enum message. Writes
 * always produce decimal text, so a written value reads back through the text branch.
 */
#include "ombrelix/uniswap_v3/actions/string_or_number.hpp"

#include <limits>
#include <optional>

#include "ombrelix/num/digit_text.hpp"

namespace ombrelix::uniswap_v3 {
namespace {

using record::Kind;
using record::Token;

// The text branch and the number branch both fall back to this one message when neither applies.
constexpr std::string_view kNoVariant = "data did not match any variant of untagged enum StringOrNumber";

// Digits in `base`, left to right, "_" skipped; the text must not be empty.
template <unsigned Bits>
Result<num::Uint<Bits>, std::string> parse_digits(std::string_view text, unsigned base) {
    // An empty text fails here rather than reading as 0. This includes a bare "0x" and a run of
    // "-" with nothing after it.
    if (text.empty()) return err(std::string("cannot parse integer from empty string"));
    auto value = num::parse_digit_text<Bits>(text, base);
    if (!value) return err(value.error().text("the value is too large to fit the target type"));
    return *value;
}

// Hexadecimal after one leading "0x", decimal otherwise.
template <unsigned Bits>
Result<num::Uint<Bits>, std::string> parse_unsigned_text(std::string_view text) {
    // Only a lowercase "0x" switches to base 16. "0X12" goes to the decimal parser whole.
    if (text.starts_with("0x")) return parse_digits<Bits>(text.substr(2), 16);
    return parse_digits<Bits>(text, 10);
}

// The text of a text value (bytes holding UTF-8 count as text); nothing for any other value.
std::optional<std::string_view> text_of(const Token& t) {
    // A Str token counts only when its utf8 flag is set. Bytes are taken as text whatever they
    // hold.
    if ((t.kind == Kind::Str && t.utf8) || t.kind == Kind::Bytes) return t.text;
    return std::nullopt;
}

// Accepts any integer token whose value lies in [0, 2^64 - 1]. -1 as I64 or 2^64 as U128 gives
// nothing, and the caller then reports the untagged-enum error.
std::optional<std::uint64_t> unsigned_number(const Token& t) {
    constexpr auto max = std::numeric_limits<std::uint64_t>::max();
    switch (t.kind) {
        case Kind::U64: return t.u;
        case Kind::I64:
            if (t.i >= 0) return static_cast<std::uint64_t>(t.i);
            break;
        case Kind::U128:
            if (t.wide_u <= max) return static_cast<std::uint64_t>(t.wide_u);
            break;
        case Kind::I128:
            if (t.wide_i >= 0 && t.wide_i <= static_cast<__int128>(max)) return static_cast<std::uint64_t>(t.wide_i);
            break;
        default: break;
    }
    return std::nullopt;
}

// Accepts any integer token in [-2^63, 2^63 - 1]. A U64 of 2^63 is refused, so only text can
// supply values beyond this range.
std::optional<std::int64_t> signed_number(const Token& t) {
    constexpr auto min = std::numeric_limits<std::int64_t>::min();
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    switch (t.kind) {
        case Kind::I64: return t.i;
        case Kind::U64:
            if (t.u <= static_cast<std::uint64_t>(max)) return static_cast<std::int64_t>(t.u);
            break;
        case Kind::U128:
            if (t.wide_u <= static_cast<unsigned __int128>(max)) return static_cast<std::int64_t>(t.wide_u);
            break;
        case Kind::I128:
            if (t.wide_i >= min && t.wide_i <= max) return static_cast<std::int64_t>(t.wide_i);
            break;
        default: break;
    }
    return std::nullopt;
}

// Leading "-" characters make the value negative; the magnitude may reach 2^255 only then.
Result<num::I256, std::string> parse_signed_text(std::string_view text) {
    // find_first_not_of returns npos when the text is all "-", and min turns that into the length,
    // leaving an empty magnitude that parse_digits refuses. Any count of "-" marks a single
    // negative sign, so "--5" reads as -5.
    const std::size_t digits = std::min(text.find_first_not_of('-'), text.size());
    const bool negative = digits > 0;
    const num::U256 magnitude = OMBRELIX_TRY(parse_unsigned_text<256>(text.substr(digits)));
    // A negative sign allows a magnitude up to 2^255, so "-" followed by 2^255 gives the I256
    // minimum. A positive value stops at 2^255 - 1. from_bits reads the negated 256-bit magnitude
    // as a bit pattern.
    const num::U256 limit = num::U256::power_of_two(255) - num::U256(negative ? 0u : 1u);
    if (magnitude > limit) return err(std::string("overflow"));
    return num::I256::from_bits(negative ? -magnitude : magnitude);
}

}  // namespace

template <unsigned Bits>
record::Status record_read(record::Reader& r, SimUintConfig<Bits>& out) {
    // Hint::Any asks for whatever value comes next, so the text branch and the number branch can
    // both be tried on the same token.
    const Token t = OMBRELIX_TRY(r.next(record::Hint::Any));
    if (const auto text = text_of(t)) {
        auto parsed = parse_unsigned_text<Bits>(*text);
        if (!parsed.ok()) return err(r.error(std::move(parsed).error()));
        out.value = *parsed;
        return {};
    }
    // A number that does not fit 64 bits, or a negative one, falls through to the error even when
    // the target width could hold it.
    if (const auto number = unsigned_number(t)) {
        out.value = num::Uint<Bits>(*number);
        return {};
    }
    return err(r.error(std::string(kNoVariant)));
}

template <unsigned Bits>
void record_write(record::Writer& w, const SimUintConfig<Bits>& value) {
    // Decimal text instead of a native number keeps values beyond 64 bits readable on the way back
    // in.
    w.str(value.value.to_string());
}

// Only 128 and 160 bits are instantiated, matching the header's two aliases. Any other width would
// fail to link.
template record::Status record_read(record::Reader&, SimUintConfig<128>&);
template record::Status record_read(record::Reader&, SimUintConfig<160>&);
template void record_write(record::Writer&, const SimUintConfig<128>&);
template void record_write(record::Writer&, const SimUintConfig<160>&);

// Same shape as the unsigned read, but text goes through signed parsing and numbers through the
// signed 64-bit range.
record::Status record_read(record::Reader& r, SimInt256Config& out) {
    const Token t = OMBRELIX_TRY(r.next(record::Hint::Any));
    if (const auto text = text_of(t)) {
        auto parsed = parse_signed_text(*text);
        if (!parsed.ok()) return err(r.error(std::move(parsed).error()));
        out.value = *parsed;
        return {};
    }
    if (const auto number = signed_number(t)) {
        out.value = num::I256(*number);
        return {};
    }
    return err(r.error(std::string(kNoVariant)));
}

// to_string puts "-" before a negative value, which parse_signed_text accepts.
void record_write(record::Writer& w, const SimInt256Config& value) { w.str(value.value.to_string()); }

}  // namespace ombrelix::uniswap_v3
