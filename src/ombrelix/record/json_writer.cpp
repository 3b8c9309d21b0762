/*
 * Writes values as JSON text into a caller-owned string, keeping one Frame per open container that
 * counts the values written so far. before_value uses that count to choose the separator: a comma
 * and optional newline before an element or key, and a colon before a map value, where an even
 * count in a map means a key is due. Scalars that may stand as keys are quoted where a key is due.
 * Any other value in key position records the first failure but is still written. Strings go
 * through append_json_string, which checks eight bytes at a time before escaping byte by byte.
 */
#include "ombrelix/record/json_writer.hpp"

#include <charconv>
#include <cmath>
#include <cstring>

#include "ombrelix/base/ascii.hpp"
#include "ombrelix/record/float_text.hpp"

namespace ombrelix::record {
namespace {

// The escape of each byte below 0x20 and of '"' and '\\'; 0 where the byte is written as it is.
struct EscapeTable {
    char kind[256] = {};
    constexpr EscapeTable() {
        for (int c = 0; c < 0x20; ++c) kind[c] = 'u';
        kind['\b'] = 'b';
        kind['\f'] = 'f';
        kind['\n'] = 'n';
        kind['\r'] = 'r';
        kind['\t'] = 't';
        kind['"'] = '"';
        kind['\\'] = '\\';
    }
};
constexpr EscapeTable kEscapes;

// True when one of the eight bytes of w is below 0x20, a double quote or a backslash.
inline bool needs_escape(std::uint64_t w) {
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t highs = 0x8080808080808080ull;
    auto zero_byte = [](std::uint64_t x) { return (x - ones) & ~x & highs; };
    // Subtracting 0x20 from each byte and masking with ~w and the high bits flags bytes below
    // 0x20, and XOR with a repeated quote or backslash turns those bytes into zeros for zero_byte.
    // A flagged word is checked again byte by byte below, so this test only decides where the fast
    // run stops.
    const std::uint64_t below_space = (w - ones * 0x20) & ~w & highs;
    return (below_space | zero_byte(w ^ (ones * '"')) | zero_byte(w ^ (ones * '\\'))) != 0;
}

}  // namespace

void append_json_string(std::string& out, std::string_view s) {
    // Reserves the unescaped size plus the two quotes; each escape only adds to it.
    out.reserve(out.size() + s.size() + 2);
    out += '"';
    std::size_t start = 0;
    std::size_t i = 0;
    // Runs of eight bytes that need no escape are copied as they are.
    while (i + 8 <= s.size()) {
        std::uint64_t w;
        std::memcpy(&w, s.data() + i, 8);
        if (needs_escape(w)) break;
        i += 8;
    }
    for (; i < s.size(); ++i) {
        const char e = kEscapes.kind[static_cast<unsigned char>(s[i])];
        if (!e) continue;
        // Flushes the pending run of unescaped bytes [start, i) before the escape.
        out.append(s, start, i - start);
        out += '\\';
        if (e == 'u') {
            const auto c = static_cast<unsigned char>(s[i]);
            // Only bytes below 0x20 get the u form, so the first two hex digits are always 00 and
            // the high nibble is 0 or 1.
            out += "u00";
            out += ascii::lower_hex_digit(c >> 4);
            out += ascii::lower_hex_digit(c);
        } else {
            out += e;
        }
        start = i + 1;
    }
    // The tail after the last escape, or the whole string when nothing was escaped.
    out.append(s, start, s.size() - start);
    out += '"';
}

// out is held by reference, so the string must outlive the writer.
JsonWriter::JsonWriter(std::string& out, JsonLayout layout) : Writer(false), out_(out), layout_(layout) {
    frames_.reserve(16);
}

void JsonWriter::newline_indent(std::size_t depth) {
    out_ += '\n';
    for (std::size_t k = 0; k < depth; ++k) out_ += layout_.indent;
}

// Top-level values get no separator and are never keys. In a map the counts run 0 for a key
// without a comma, 1 for a value after a colon, 2 for a key after a comma, and so on.
bool JsonWriter::before_value() {
    if (frames_.empty()) return false;
    Frame& f = frames_.back();
    const bool key = f.map && f.count % 2 == 0;
    if (!f.map || key) {
        if (f.count > 0) out_ += ',';
        // The new line is indented to frames_.size(), one level deeper than the line holding the
        // open bracket.
        if (layout_.pretty) newline_indent(frames_.size());
    } else {
        out_ += layout_.pretty ? ": " : ":";
    }
    ++f.count;
    return key;
}

void JsonWriter::before_non_key() {
    // Only the first failure is kept, and the text is still written after it.
    if (before_value() && !failure_) failure_ = "key must be a string";
}

// Integers and booleans may be keys: the integer 5 in key position is written as "5".
void JsonWriter::scalar(std::string_view text, bool may_be_key) {
    if (!may_be_key) {
        before_non_key();
        out_ += text;
        return;
    }
    const bool key = before_value();
    if (key) out_ += '"';
    out_ += text;
    if (key) out_ += '"';
}

void JsonWriter::null() { scalar("null", false); }
void JsonWriter::boolean(bool v) { scalar(v ? "true" : "false", true); }

void JsonWriter::u64(std::uint64_t v) {
    // 24 chars hold the 20 digits of the largest uint64 and the sign plus 19 digits of the
    // smallest int64.
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    scalar(std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)), true);
}

void JsonWriter::i64(std::int64_t v) {
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    scalar(std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)), true);
}

void JsonWriter::u128(unsigned __int128 v) { scalar(u128_text(v), true); }
void JsonWriter::i128(__int128 v) { scalar(i128_text(v), true); }

void JsonWriter::f64(double v) {
    // NaN and the infinities become null, which cannot stand as a key.
    if (!std::isfinite(v)) return scalar("null", false);
    char buf[40];
    scalar(std::string_view(buf, json_float_chars(buf, v)), false);
}

// Text stands as a key or a value with the same quoting, so the result of before_value is not
// needed.
void JsonWriter::str(std::string_view v) {
    before_value();
    append_json_string(out_, v);
}

// Bytes become an array of numbers, so "\x01\xff" is written as [1,255]. In key position,
// begin_seq records the key failure.
void JsonWriter::bytes(std::string_view v) {
    begin_seq(v.size());
    for (unsigned char c : v) u64(c);
    end_seq();
}

void JsonWriter::open(char bracket, bool map) {
    before_non_key();
    // The separator is written before the frame is pushed, so it belongs to the parent container.
    frames_.push_back(Frame{map, 0});
    out_ += bracket;
}

void JsonWriter::close(char bracket) {
    const Frame f = frames_.back();
    frames_.pop_back();
    // An empty container closes on its own line as "[]" or "{}". Otherwise the closing bracket
    // goes on a new line at the parent's depth.
    if (layout_.pretty && f.count > 0) newline_indent(frames_.size());
    out_ += bracket;
}

void JsonWriter::begin_seq(std::size_t) { open('[', false); }
void JsonWriter::end_seq() { close(']'); }
void JsonWriter::begin_map(std::size_t) { open('{', true); }
void JsonWriter::end_map() { close('}'); }
// A record is written as a map with its field names as string keys. The record name and the size
// are not used.
void JsonWriter::begin_record(std::string_view, std::size_t) { open('{', true); }
void JsonWriter::field(std::string_view name) { str(name); }
void JsonWriter::end_record() { close('}'); }

}  // namespace ombrelix::record
