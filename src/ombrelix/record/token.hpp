#pragma once
// What a reader hands over for one value: its kind and, for scalars, the value itself.
#include <cstdint>
#include <string_view>

namespace ombrelix::record {

// The kinds every source maps its values onto.
enum class Kind : std::uint8_t {
    Null,
    Bool,
    U64,   // an integer written unsigned (MessagePack positive fixint and uint, JSON non-negative literals)
    I64,   // an integer written signed (MessagePack negative fixint and int, negative JSON literals)
    U128,  // integers beyond 64 bits, from sources that keep them (YAML, Python)
    I128,
    F64,
    Str,
    Bytes,
    Seq,
    Map,
    Ext,  // a MessagePack extension value: `ext_type` and the bytes in `text`
};

// What the caller is about to read. Most sources ignore it; MessagePack refuses a non-numeric marker
// outright where a number is wanted and reads bin as a sequence of bytes where a sequence is wanted; YAML
// hands a plain scalar over as its text where text is wanted.
enum class Hint : std::uint8_t { Any, Int, Float, Str, Seq, Ident };

struct Token {
    Kind kind = Kind::Null;
    bool boolean = false;
    bool utf8 = true;         // Str: the bytes are valid UTF-8 (a MessagePack str need not be)
    bool plain = false;       // a YAML plain scalar; `text` holds it as written
    bool sized = false;       // Seq/Map: `length` is known before walking it
    std::uint8_t marker = 0;  // MessagePack: the marker byte, for error texts
    std::int8_t ext_type = 0;
    std::uint32_t length = 0;
    union {
        std::uint64_t u = 0;
        std::int64_t i;
        double f;
        unsigned __int128 wide_u;
        __int128 wide_i;
    };
    // Str and Bytes: the content. Numbers from JSON text: the literal as written, so that a form that needs
    // the exact digits of an integer beyond 64 bits can have them. Valid until the reader's next call.
    std::string_view text;

    static Token null() { return Token{}; }
    static Token of_bool(bool b) {
        Token t;
        t.kind = Kind::Bool;
        t.boolean = b;
        return t;
    }
    static Token of_u64(std::uint64_t v) {
        Token t;
        t.kind = Kind::U64;
        t.u = v;
        return t;
    }
    static Token of_i64(std::int64_t v) {
        Token t;
        t.kind = Kind::I64;
        t.i = v;
        return t;
    }
    static Token of_f64(double v) {
        Token t;
        t.kind = Kind::F64;
        t.f = v;
        return t;
    }
    static Token of_str(std::string_view s, bool utf8 = true) {
        Token t;
        t.kind = Kind::Str;
        t.text = s;
        t.utf8 = utf8;
        return t;
    }
    static Token of_bytes(std::string_view s) {
        Token t;
        t.kind = Kind::Bytes;
        t.text = s;
        return t;
    }

    bool is_compound() const { return kind == Kind::Seq || kind == Kind::Map || kind == Kind::Ext; }
};

}  // namespace ombrelix::record
