#pragma once
// The source side of the record layer: one pull reader per source (JSON text, MessagePack, buffered values,
// YAML, TOML, and Python objects in the bindings). Record, enum and value forms are written once against
// this interface; what differs between sources (error texts, positions, leftovers) lives in the readers.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "ombrelix/base/result.hpp"
#include "ombrelix/record/read_error.hpp"
#include "ombrelix/record/token.hpp"

namespace ombrelix::record {

using Status = Result<void, ReadError>;

class Value;

// Names a type where no value of it is at hand: `describe(Tag<T>)`, `record_read(r, Tag<T>)`.
template <class T>
struct Tag {};

enum class SourceKind : std::uint8_t { JsonText, MsgPack, Yaml, Toml, Buffered, JsonValue, Python };

// How a buffered value (record::Value) read back through a ValueReader behaves; a reader that has to buffer
// part of its input (untagged and internally tagged enums, flattened fields) reads it back with the flavour
// its source gives (see Reader::buffered_flavor).
struct ValueFlavor {
    enum class Leftovers : std::uint8_t {
        InSequence,    // "invalid length n, expected m elements in sequence"
        FewerInArray,  // "invalid length n, expected fewer elements in array"
        Ignore,        // elements past the last field are not looked at
    };
    SourceKind source = SourceKind::Buffered;
    bool json_words = false;  // null is "null" and floats use the JSON text in messages
    Leftovers leftovers = Leftovers::InSequence;
    bool positions = false;              // errors carry the node's line and column
    bool plain_scalars_as_text = false;  // YAML text: a plain scalar read as text gives its text
    bool empty_map_is_unit = true;       // an empty map reads as a unit value (buffered content)
    bool str_keys = false;               // a map key that is not text fails ("dict keys must have type str")

    static ValueFlavor buffered(bool json_origin) {
        ValueFlavor f;
        f.json_words = json_origin;
        return f;
    }
    // Python objects converted into a value by the bindings: null is a "unit value", elements past the
    // fields are not looked at, and enums have the texts of the Python reader.
    static ValueFlavor python() {
        ValueFlavor f;
        f.source = SourceKind::Python;
        f.leftovers = Leftovers::Ignore;
        f.empty_map_is_unit = false;
        return f;
    }
    static ValueFlavor json_value() {
        ValueFlavor f;
        f.source = SourceKind::JsonValue;
        f.json_words = true;
        f.leftovers = Leftovers::FewerInArray;
        f.empty_map_is_unit = false;
        return f;
    }
};

// The head of an externally tagged enum: the variant's name (or index) and whether a payload follows.
struct EnumHead {
    bool tagged = false;  // true: `{name: payload}`; false: the bare name
    Token name;
};

class Reader {
public:
    virtual ~Reader() = default;
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    SourceKind source() const { return source_; }

    // ---- values
    // Reads the next value. Scalars are read whole; a sequence, map or extension value is only announced
    // (its head is read): call enter() to walk it, or report it with invalid_type().
    virtual Result<Token, ReadError> next(Hint hint = Hint::Any) = 0;
    // True (and the null consumed) when the next value is null; otherwise nothing is consumed.
    virtual Result<bool, ReadError> next_is_null() = 0;
    // Skips the next value whatever it holds; it must still be well formed.
    virtual Status skip() = 0;
    // The value next() would read, when the reader holds its input in memory and it can be read again in
    // place (skip() then passes it); nullptr when it has to be buffered (texts, bytes).
    virtual const Value* held_next() const { return nullptr; }

    // ---- sequences and maps
    // The number of compounds open; capture it before enter() and hand it to fail().
    virtual std::size_t depth() const = 0;
    // Enters the sequence or map announced by `head` (one level of the nesting budget).
    virtual Status enter(const Token& head) = 0;
    // True when another element follows; false when the sequence has ended (it is then closed).
    virtual Result<bool, ReadError> next_element() = 0;
    // The caller has read `consumed` elements and wants no more: the sequence must end here.
    virtual Status end_seq(std::size_t consumed) = 0;
    // True when another entry follows (read its key with next(Hint::Ident), then its value); false when the
    // map has ended (it is then closed).
    virtual Result<bool, ReadError> next_entry() = 0;
    virtual Status end_map(std::size_t consumed) = 0;
    // Called with an error that leaves the compound entered at `level`: readers with positions place an
    // unpositioned error where that compound is left.
    virtual ReadError fail(ReadError e, std::size_t /*level*/) { return e; }

    // ---- externally tagged enums
    virtual Result<EnumHead, ReadError> enum_head() = 0;
    // After the payload of a tagged head.
    virtual Status enum_end() = 0;

    // ---- flavour
    virtual ValueFlavor buffered_flavor() const { return ValueFlavor::buffered(traits_.json_words); }
    // Whether an unsigned integer can name a field or variant by its index (JSON text keys never can).
    bool integer_identifiers() const { return traits_.integer_identifiers; }
    // Buffered values accept an empty map as a unit value and name a non-map struct variant plainly.
    bool value_like() const { return traits_.value_like; }
    bool empty_map_is_unit() const { return traits_.empty_map_is_unit; }
    // Keys kept by the key reader of a record with flattened parts: any scalar (true), or only text,
    // bytes and unsigned integers (false).
    bool lenient_flat_keys() const { return traits_.lenient_flat_keys; }

    // ---- errors positioned where the reader stands now
    ReadError error(std::string message) const;
    virtual ReadError invalid_type(const Token& found, std::string_view expected);
    ReadError invalid_value(const Token& found, std::string_view expected) const;
    // A str whose bytes are not valid UTF-8 where text is wanted.
    ReadError utf8_error(const Token& found) const;
    // Where the reader stands ({0, 0} for sources without positions): line and column.
    std::pair<std::uint32_t, std::uint32_t> where() const {
        const Position p = here();
        return {p.line, p.column};
    }
    // What was found, as messages describe it: "integer `5`", "string \"x\"", "null" or "unit value", ...
    std::string describe(const Token& t) const;

protected:
    struct Traits {
        bool json_words = false;
        bool integer_identifiers = true;
        bool value_like = false;
        bool empty_map_is_unit = false;
        bool lenient_flat_keys = true;
    };
    Reader(SourceKind source, Traits traits) : source_(source), traits_(traits) {}
    // Where the reader stands, for errors; {0, 0} for sources without positions.
    struct Position {
        std::uint32_t line = 0;
        std::uint32_t column = 0;
    };
    virtual Position here() const { return {}; }

private:
    SourceKind source_;
    Traits traits_;
};

}  // namespace ombrelix::record
