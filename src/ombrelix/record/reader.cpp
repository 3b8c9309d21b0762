/*
 * Turns tokens into the wording of error messages and builds errors placed where the reader
 * stands. describe's texts depend on the reader's traits. Every error goes through error(), which
 * takes the position from here(), so sources without positions give errors that text() prints
 * without one.
 */
#include "ombrelix/record/reader.hpp"

#include <fmt/format.h>

#include "ombrelix/record/float_text.hpp"
#include "ombrelix/record/utf8.hpp"

namespace ombrelix::record {
namespace {

// A text between double quotes with the debug escapes messages use.
std::string quoted(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 2);
    out += '"';
    for (unsigned char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\0': out += "\\0"; break;
            default:
                if (c < 0x20 || c == 0x7f)
                    out += fmt::format("\\u{{{:x}}}", c);
                else
                    out += static_cast<char>(c);
        }
    }
    out += '"';
    return out;
}

}  // namespace

std::string Reader::describe(const Token& t) const {
    switch (t.kind) {
        // Whether null reads "null" or "unit value", and which float text is used, follows the
        // json_words trait.
        case Kind::Null: return traits_.json_words ? "null" : "unit value";
        case Kind::Bool: return t.boolean ? "boolean `true`" : "boolean `false`";
        case Kind::U64: return fmt::format("integer `{}`", t.u);
        case Kind::I64: return fmt::format("integer `{}`", t.i);
        case Kind::U128: return fmt::format("integer `{}` as u128", u128_text(t.wide_u));
        case Kind::I128: return fmt::format("integer `{}` as i128", i128_text(t.wide_i));
        case Kind::F64:
            return fmt::format("floating point `{}`",
                               traits_.json_words ? json_float_text(t.f) : plain_float_text(t.f));
        // Text that is not valid UTF-8 is shown through lossy_utf8 rather than as its raw bytes.
        case Kind::Str: return "string " + quoted(t.utf8 ? std::string(t.text) : lossy_utf8(t.text));
        case Kind::Bytes: return "byte array";
        case Kind::Seq: return "sequence";
        case Kind::Map: return "map";
        case Kind::Ext: return "newtype struct";
    }
    // Reached only for a kind value outside the enumerators.
    return "value";
}

ReadError Reader::error(std::string message) const {
    const Position p = here();
    return ReadError(std::move(message), p.line, p.column);
}

// A str whose bytes are not UTF-8 is offered as raw bytes; refused as such, it is reported as the UTF-8 fault.
ReadError Reader::invalid_type(const Token& found, std::string_view expected) {
    if (found.kind == Kind::Str && !found.utf8) return utf8_error(found);
    return error(msg::invalid_type(describe(found), expected));
}

ReadError Reader::invalid_value(const Token& found, std::string_view expected) const {
    if (found.kind == Kind::Str && !found.utf8) return utf8_error(found);
    return error(msg::invalid_value(describe(found), expected));
}

ReadError Reader::utf8_error(const Token& found) const {
    Utf8Fault fault;
    // Called for the fault it fills in; its return value is not used.
    valid_utf8(found.text, &fault);
    return error("string found to be invalid utf8: " + fault.text());
}

}  // namespace ombrelix::record
