/*
 * Reads and writes value forms shared across records through the Reader and Writer interfaces:
 * fixed byte arrays, wide unsigned integers, the 128-bit amount, doubles with special handling of
 * non-finite values, and free-form JSON values. Each read pulls one token with r.next and
 * dispatches on its kind; for wide integers it also dispatches on the source format, reporting
 * through the reader's error helpers. Writers emit raw bytes when w.binary() is set and
 * hexadecimal text otherwise. Reads that enter a compound record r.depth() first and route any
 * inner failure through r.fail with that level, so the reader can close what was entered.
 */
#include "ombrelix/record/forms.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include <fmt/format.h>

#include "ombrelix/base/ascii.hpp"
#include "ombrelix/record/float_text.hpp"
#include "ombrelix/record/member_index.hpp"
#include "ombrelix/record/msgpack_writer.hpp"
#include "ombrelix/record/utf8.hpp"
#include "ombrelix/record/value.hpp"

namespace ombrelix::record {
namespace {

// A byte as a character between single quotes, as the hexadecimal decoder shows it.
std::string quoted_char(unsigned char c) {
    // Quote, backslash and common control characters get backslash escapes.
    switch (c) {
        case '\'': return "'\\''";
        case '\\': return "'\\\\'";
        case '\n': return "'\\n'";
        case '\r': return "'\\r'";
        case '\t': return "'\\t'";
        case '\0': return "'\\0'";
        default: break;
    }
    if (c < 0x20 || c == 0x7f) return fmt::format("'\\u{{{:x}}}'", c);
    std::string out = "'";
    append_utf8(out, static_cast<char32_t>(c));
    out += '\'';
    return out;
}

// Hexadecimal text of exactly 2 * out.size() digits after an optional "0x".
Status decode_hex(Reader& r, std::string_view text, std::span<std::uint8_t> out) {
    // Only a lower-case "0x" prefix is removed.
    if (text.substr(0, 2) == "0x") text.remove_prefix(2);
    // An odd digit count is reported before a wrong length, so "abc" fails with "Odd number of
    // digits" whatever the width.
    if (text.size() % 2 != 0) return err(r.error("Odd number of digits"));
    if (text.size() != 2 * out.size()) return err(r.error("Invalid string length"));
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int d = ascii::hex_value(text[i]);
        // Positions count from after the prefix: "0x1g" reports 'g' at position 1.
        if (d < 0)
            return err(r.error(fmt::format("Invalid character {} at position {}",
                                           quoted_char(static_cast<unsigned char>(text[i])), i)));
        // An even index sets the high nibble and overwrites the byte, and the odd one ORs in the
        // low nibble: "1f" gives 0x10, then 0x1f.
        if (i % 2 == 0)
            out[i / 2] = static_cast<std::uint8_t>(d << 4);
        else
            out[i / 2] |= static_cast<std::uint8_t>(d);
    }
    return {};
}

Status read_byte_seq(Reader& r, const Token& head, std::span<std::uint8_t> out) {
    // The depth before entering lets r.fail close this sequence on any error.
    const std::size_t level = r.depth();
    OMBRELIX_TRY(r.enter(head));
    const std::string exactly = fmt::format("exactly {} bytes", out.size());
    auto body = [&]() -> Status {
        for (std::size_t i = 0; i < out.size(); ++i) {
            // Too few elements report how many were read: two of four gives invalid_length(2,
            // "exactly 4 bytes").
            if (!OMBRELIX_TRY(r.next_element())) return err(ReadError(msg::invalid_length(i, exactly)));
            OMBRELIX_TRY(Codec<std::uint8_t>::read(r, out[i]));
        }
        // One element more that is a byte is reported as such; anything further is the format's business.
        if (OMBRELIX_TRY(r.next_element())) {
            std::uint8_t extra = 0;
            // An extra element that is not a byte fails here with its own type error instead.
            OMBRELIX_TRY(Codec<std::uint8_t>::read(r, extra));
            return err(ReadError(msg::invalid_length(out.size() + 1, exactly)));
        }
        return {};
    };
    Status st = body();
    // Every error from the body, including the length errors, goes through r.fail at the recorded
    // level.
    if (!st) return err(r.fail(std::move(st).error(), level));
    return {};
}

// Digits of `text` in the base its prefix names into the big-endian bytes of `out`; false on a digit
// outside the base or on a value beyond the width. Lenient: "_" skipped, no digits at all is zero.
bool parse_uint_text(std::string_view text, WideUintText rules, std::span<std::uint8_t> out) {
    // take_radix_prefix strips the prefix and returns the base it names.
    const unsigned base = ascii::take_radix_prefix(text);
    const bool lenient = rules == WideUintText::Lenient;
    // After the prefix, an empty text fails in Strict mode and is zero in Lenient mode, because
    // out is cleared first.
    if (text.empty() && !lenient) return false;
    std::fill(out.begin(), out.end(), 0);
    for (char c : text) {
        if (c == '_' && lenient) continue;
        const int d = ascii::digit_value(c);
        if (d < 0 || static_cast<unsigned>(d) >= base) return false;
        // out = out * base + d, big-endian.
        unsigned carry = static_cast<unsigned>(d);
        // The multiply-add runs from the least significant byte (the last) to the first, and a
        // carry out of the first byte means the value needs more bytes. With a 1-byte out and
        // "0x1ff", "1f" gives 0x1f; then 0x1f * 16 + 15 = 511 leaves 0xff with carry 1, so the
        // result is false.
        for (std::size_t k = out.size(); k-- > 0;) {
            const unsigned v = out[k] * base + carry;
            out[k] = static_cast<std::uint8_t>(v & 0xff);
            carry = v >> 8;
        }
        if (carry) return false;
    }
    return true;
}

// The big-endian bytes of `v` into `out`; false when it does not fit.
bool put_be(unsigned __int128 v, std::span<std::uint8_t> out) {
    // Widths beyond 16 bytes keep zero high bytes, and narrower widths keep only the low bytes of
    // v.
    std::fill(out.begin(), out.end(), 0);
    for (std::size_t k = 0; k < out.size() && k < 16; ++k)
        out[out.size() - 1 - k] = static_cast<std::uint8_t>(v >> (8 * k));
    // Bits above the width are tested only for widths below 16 bytes, where the shift stays under
    // 128 bits. Width 2 and v = 0x12345 leave v >> 16 = 1, so the result is false.
    return out.size() >= 16 || (v >> (8 * out.size())) == 0;
}

// Decimal digits only: a JSON number written without sign, fraction or exponent.
bool is_integer_literal(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), ascii::is_digit);
}

}  // namespace

Status read_fixed_bytes(Reader& r, std::span<std::uint8_t> out) {
    const Token t = OMBRELIX_TRY(r.next(Hint::Any));
    switch (t.kind) {
        case Kind::Str:
            // A str that is UTF-8 is read as hexadecimal.
            if (t.utf8) return decode_hex(r, t.text, out);
            [[fallthrough]];  // a MessagePack str that is not text holds raw bytes
        case Kind::Bytes:
            if (t.text.size() != out.size()) {
                // A non-UTF-8 str of the wrong length reports the UTF-8 problem rather than a
                // length.
                if (t.kind == Kind::Str) return err(r.utf8_error(t));
                return err(r.error("could not convert slice to array"));
            }
            std::copy(t.text.begin(), t.text.end(), reinterpret_cast<char*>(out.data()));
            return {};
        case Kind::Seq: return read_byte_seq(r, t, out);
        default: break;
    }
    return err(r.invalid_type(
        t, fmt::format("{} bytes, represented as a hex string of length {}, an array of u8, or raw bytes", out.size(),
                       2 * out.size())));
}

void write_fixed_bytes(Writer& w, std::span<const std::uint8_t> bytes) {
    if (w.binary()) return w.bytes(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    // The stack buffer covers up to 32 bytes (a 20-byte array is 42 characters). Longer arrays use
    // a heap string with the same layout.
    char small[2 + 2 * 32];
    std::string large;
    char* text = small;
    if (bytes.size() > 32) {
        large.resize(2 + 2 * bytes.size());
        text = large.data();
    }
    text[0] = '0';
    text[1] = 'x';
    // Every byte gives two digits with leading zeros kept, so the text has the length decode_hex
    // expects for this width.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        text[2 + 2 * i] = ascii::lower_hex_digit(bytes[i] >> 4);
        text[3 + 2 * i] = ascii::lower_hex_digit(bytes[i]);
    }
    w.str(std::string_view(text, 2 + 2 * bytes.size()));
}

Status read_wide_uint(Reader& r, std::span<std::uint8_t> out, WideUintText text) {
    const Token t = OMBRELIX_TRY(r.next(Hint::Any));
    // From MessagePack only bytes are accepted, and they must be exactly the width long; numbers
    // and UTF-8 text are the wrong type there.
    if (r.source() == SourceKind::MsgPack) {
        const std::string expected = fmt::format("{} bits of binary data in big endian order", 8 * out.size());
        if (t.kind == Kind::Bytes || (t.kind == Kind::Str && !t.utf8)) {
            if (t.text.size() != out.size()) return err(r.error(msg::invalid_length(t.text.size(), expected)));
            std::copy(t.text.begin(), t.text.end(), reinterpret_cast<char*>(out.data()));
            return {};
        }
        return err(r.invalid_type(t, expected));
    }
    const std::string expected = fmt::format("a {} byte hex string", out.size());
    switch (t.kind) {
        // A number that needs more bytes than the width is a wrong value, not a wrong type.
        case Kind::U64: return put_be(t.u, out) ? Status{} : err(r.invalid_value(t, expected));
        case Kind::U128: return put_be(t.wide_u, out) ? Status{} : err(r.invalid_value(t, expected));
        case Kind::Str:
            if (t.utf8 && parse_uint_text(t.text, text, out)) return {};
            return err(r.invalid_value(t, expected));
        case Kind::F64:
            // A JSON integer literal beyond 64 bits arrives as a double: read its exact digits instead.
            if (is_integer_literal(t.text)) {
                if (parse_uint_text(t.text, text, out)) return {};
                return err(r.invalid_value(t, expected));
            }
            return err(r.invalid_type(t, expected));
        case Kind::I64:
        case Kind::I128:
            // A negative integer is a wrong value in Strict mode; in Lenient mode it falls through
            // to a wrong type.
            if (text == WideUintText::Strict) return err(r.invalid_value(t, expected));
            [[fallthrough]];
        default: return err(r.invalid_type(t, expected));
    }
}

void write_wide_uint(Writer& w, std::span<const std::uint8_t> bytes) {
    if (w.binary()) return w.bytes(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    std::string text = "0x";
    // Zero nibbles are dropped until the first non-zero one: bytes 00 0a bc give "0xabc", and all
    // zeros give "0x0".
    bool leading = true;
    for (std::uint8_t b : bytes) {
        for (int nib : {b >> 4, b & 15}) {
            if (leading && nib == 0) continue;
            leading = false;
            text += ascii::lower_hex_digit(static_cast<unsigned>(nib));
        }
    }
    if (leading) text += '0';
    w.str(text);
}

Status HexU128::read(Reader& r, unsigned __int128& out) {
    std::uint8_t be[16];
    // Reads with the Lenient default, then folds the 16 big-endian bytes into the integer, first
    // byte highest.
    OMBRELIX_TRY(read_wide_uint(r, be));
    out = 0;
    for (std::uint8_t b : be) out = (out << 8) | b;
    return {};
}

void HexU128::write(Writer& w, const unsigned __int128& v) {
    // MessagePack's text layout is for people: the amount's decimal digits. JSON keeps the "0x" text, which
    // readers limited to 64-bit numbers take back whole.
    if (!w.binary() && dynamic_cast<const MsgpackWriter*>(&w) != nullptr) return w.str(u128_text(v));
    std::uint8_t be[16];
    // Byte k takes bits 8*(15-k) upward, so the most significant byte comes first, as
    // write_wide_uint expects.
    for (int k = 0; k < 16; ++k) be[k] = static_cast<std::uint8_t>(v >> (8 * (15 - k)));
    write_wide_uint(w, be);
}

Status NullAsNaN::read(Reader& r, double& out) {
    // MessagePack keeps a non-finite double as it is, so nil there is no number.
    if (r.source() != SourceKind::MsgPack && OMBRELIX_TRY(r.next_is_null())) {
        out = std::numeric_limits<double>::quiet_NaN();
        return {};
    }
    return Codec<double>::read(r, out);
}

void NullAsNaN::write(Writer& w, const double& v) { w.f64(v); }

Status ExactF64::read(Reader& r, double& out) {
    constexpr std::string_view kExpected = "a number or \"NaN\", \"inf\" or \"-inf\"";
    const Token t = OMBRELIX_TRY(r.next(Hint::Float));
    if (const std::optional<double> number = number_of(t)) {
        out = *number;
        return {};
    }
    // A token that is neither a number nor text is a wrong type. A text other than the three
    // exact, case-sensitive spellings is a wrong value.
    if (t.kind != Kind::Str) return err(r.invalid_type(t, kExpected));
    if (t.text == "NaN") {
        out = std::numeric_limits<double>::quiet_NaN();
    } else if (t.text == "inf" || t.text == "-inf") {
        out = t.text == "inf" ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity();
    } else {
        return err(r.invalid_value(t, kExpected));
    }
    return {};
}

void ExactF64::write(Writer& w, const double& v) {
    if (std::isfinite(v)) return w.f64(v);
    // These are exactly the texts that read accepts, so every double reads back as itself.
    w.str(std::isnan(v) ? "NaN" : v < 0 ? "-inf" : "inf");
}

Status JsonValueForm::read(Reader& r, Value& out) {
    // Recorded before entering so each nested failure can close this compound through r.fail.
    const std::size_t level = r.depth();
    const Token t = OMBRELIX_TRY(r.next(Hint::Any));
    switch (t.kind) {
        case Kind::Seq: {
            OMBRELIX_TRY(r.enter(t));
            out = Value::seq();
            for (;;) {
                auto more = r.next_element();
                if (!more) return err(r.fail(std::move(more).error(), level));
                if (!*more) return {};
                Value item;
                // Elements are read by recursing into this same form.
                auto st = read(r, item);
                if (!st) return err(r.fail(std::move(st).error(), level));
                out.push(std::move(item));
            }
        }
        case Kind::Map: {
            out = Value::map();
            if (t.sized)
                out.children().reserve(2 * std::min<std::size_t>(t.length, kPreallocBytes / (2 * sizeof(Value))));
            OMBRELIX_TRY(r.enter(t));
            MemberIndex members;
            for (;;) {
                auto more = r.next_entry();
                if (!more) return err(r.fail(std::move(more).error(), level));
                if (!*more) return {};
                std::string key;
                // Keys must read as strings, so a non-string key fails here.
                auto st = Codec<std::string>::read(r, key);
                if (!st) return err(r.fail(std::move(st).error(), level));
                Value item;
                st = read(r, item);
                if (!st) return err(r.fail(std::move(st).error(), level));
                // MemberIndex::set places each entry, including a key given more than once.
                members.set(out, std::move(key), std::move(item));
            }
        }
        // Non-finite doubles become a null Value, since JSON has no number for them.
        case Kind::F64: out = std::isfinite(t.f) ? Value::f64(t.f) : Value(); return {};
        case Kind::Str:
            // A MessagePack str that is not UTF-8 cannot become a JSON string.
            if (!t.utf8) return err(r.utf8_error(t));
            out = Value::str(std::string(t.text));
            return {};
        case Kind::U128:
        case Kind::I128:
            // A JSON value holds 64-bit integers; wider ones become their nearest double.
            out = Value::f64(t.kind == Kind::U128 ? static_cast<double>(t.wide_u) : static_cast<double>(t.wide_i));
            return {};
        case Kind::Bytes:
        // Bytes and extension values have no JSON counterpart.
        case Kind::Ext: return err(r.invalid_type(t, "any valid JSON value"));
        // The remaining kinds, such as null, booleans and 64-bit integers, convert directly.
        default: out = Value::from_token(t); return {};
    }
}

void JsonValueForm::write(Writer& w, const Value& v) { Codec<Value>::write(w, v); }

}  // namespace ombrelix::record
