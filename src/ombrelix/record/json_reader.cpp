/*
 * Reads JSON text as a pull parser. The caller takes one token at a time with next, opens a
 * compound with enter, walks it with next_element or next_entry and closes it with end_seq or
 * end_map, while skip discards a whole value. The state shared between calls is the cursor p_, a
 * stack of frames (map or list, and whether the first item is still due), remaining_depth_ as the
 * nesting budget, and two flags that split "key: value" across calls. next_entry sets key_next_ on
 * seeing a key's quote, next then reads the key and sets pending_colon_, and the following value
 * read consumes the colon. Error positions are computed lazily from byte offsets.
 */
#include "ombrelix/record/json_reader.hpp"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "ombrelix/base/ascii.hpp"
#include "ombrelix/record/utf8.hpp"

namespace ombrelix::record {
namespace {

constexpr bool is_ws(int c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }

}  // namespace

JsonTextReader::JsonTextReader(std::string_view text)
    // Null is "null" and floats are described in their JSON text; keys are always text.
    : Reader(SourceKind::JsonText, Traits{.json_words = true,
                                          .integer_identifiers = false,
                                          .value_like = false,
                                          .empty_map_is_unit = false,
                                          .lenient_flat_keys = true}),
      begin_(text.data()),
      p_(text.data()),
      end_(text.data() + text.size()) {
    // Reserving room for typical nesting keeps enter from reallocating the frame stack.
    frames_.reserve(16);
}

// Returns the next character, or a negative value at the end, which callers test as EOF.
int JsonTextReader::skip_ws() {
    while (p_ < end_ && is_ws(static_cast<unsigned char>(*p_))) ++p_;
    return peek();
}

Reader::Position JsonTextReader::position_at(std::size_t index) const {
    if (index < pos_index_) {
        pos_index_ = 0;
        pos_cache_ = Position{1, 0};
    }
    Position pos = pos_cache_;
    const char* stop = begin_ + index;
    for (const char* c = begin_ + pos_index_; c < stop; ++c) {
        if (*c == '\n') {
            ++pos.line;
            pos.column = 0;
        } else {
            ++pos.column;
        }
    }
    pos_index_ = index;
    pos_cache_ = pos;
    return pos;
}

ReadError JsonTextReader::peek_error(std::string m) const {
    const std::size_t len = static_cast<std::size_t>(end_ - begin_);
    const std::size_t idx = static_cast<std::size_t>(p_ - begin_);
    // The position is taken one past the cursor and clamped to the text's end, so the column names
    // the character at p_, counting from 1.
    const Position pos = position_at(std::min(len, idx + 1));
    return ReadError(std::move(m), pos.line, pos.column);
}

Status JsonTextReader::finish() {
    // Anything but whitespace after the top-level value is trailing.
    if (skip_ws() >= 0) return err(peek_error("trailing characters"));
    return {};
}

Status JsonTextReader::consume_colon() {
    // Only a read that follows a key has a colon to consume.
    if (!pending_colon_) return {};
    pending_colon_ = false;
    const int c = skip_ws();
    if (c == ':') {
        ++p_;
        return {};
    }
    if (c < 0) return err(peek_error("EOF while parsing an object"));
    return err(peek_error("expected `:`"));
}

// The caller has already consumed the first letter. A mismatch consumes the wrong character before
// reporting: "nul" reports EOF, and "nulx" reports "expected ident".
Status JsonTextReader::parse_ident(std::string_view rest) {
    for (char expected : rest) {
        if (p_ >= end_) return err(error_now("EOF while parsing a value"));
        if (*p_++ != expected) return err(error_now("expected ident"));
    }
    return {};
}

// Scans a number whose first character (after an optional '-') is at p_. `strict` gives the texts of a
// number being read ("EOF while parsing a value" where it ends early); a number being skipped reports
// "invalid number" there instead.
Status JsonTextReader::scan_number(bool strict, bool& is_float, bool& overflow, std::uint64_t& significand) {
    // The grammar is a lone '0' or a digit 1-9 followed by more digits, then an optional fraction
    // and an optional signed exponent, each with at least one digit. significand gathers the
    // integer digits only.
    is_float = false;
    overflow = false;
    significand = 0;
    if (p_ >= end_) return err(strict ? error_now("EOF while parsing a value") : error_now("invalid number"));
    const int first = static_cast<unsigned char>(*p_++);
    if (first == '0') {
        // A leading zero followed by a digit, as in "01", is refused.
        if (ascii::is_digit(peek())) return err(peek_error("invalid number"));
    } else if (first >= '1' && first <= '9') {
        significand = static_cast<std::uint64_t>(first - '0');
        while (ascii::is_digit(peek())) {
            const auto d = static_cast<std::uint64_t>(*p_ - '0');
            if (!overflow) {
                // This is the same fit test as for 128 bits: 18446744073709551615 still fits, one
                // more digit sets overflow, and after that digits are only scanned.
                if (significand > (std::numeric_limits<std::uint64_t>::max() - d) / 10)
                    overflow = true;
                else
                    significand = significand * 10 + d;
            }
            ++p_;
        }
    } else {
        return err(error_now("invalid number"));
    }
    if (peek() == '.') {
        is_float = true;
        ++p_;
        if (!ascii::is_digit(peek())) {
            if (strict && peek() < 0) return err(peek_error("EOF while parsing a value"));
            return err(peek_error("invalid number"));
        }
        while (ascii::is_digit(peek())) ++p_;
    }
    if (peek() == 'e' || peek() == 'E') {
        is_float = true;
        ++p_;
        if (peek() == '+' || peek() == '-') ++p_;
        if (p_ >= end_) return err(strict ? error_now("EOF while parsing a value") : error_now("invalid number"));
        // The exponent needs a digit right after its optional sign, so "1e+x" fails here.
        if (!ascii::is_digit(static_cast<unsigned char>(*p_++))) return err(error_now("invalid number"));
        while (ascii::is_digit(peek())) ++p_;
    }
    return {};
}

Result<Token, ReadError> JsonTextReader::parse_number() {
    const char* start = p_;
    const bool negative = *p_ == '-';
    if (negative) ++p_;
    bool is_float = false;
    bool overflow = false;
    std::uint64_t sig = 0;
    OMBRELIX_TRY(scan_number(true, is_float, overflow, sig));
    Token t;
    // The token text keeps the whole literal including its '-', for readers that need its exact
    // digits.
    t.text = std::string_view(start, static_cast<std::size_t>(p_ - start));
    if (!is_float && !overflow) {
        if (!negative) {
            t.kind = Kind::U64;
            t.u = sig;
            return t;
        }
        // Any sig from 1 to 2^63 negates to a negative int64, so "-9223372036854775808" is the I64
        // minimum. "-9223372036854775809" wraps to a positive value and is read as a float
        // instead.
        const auto neg = static_cast<std::int64_t>(0 - sig);  // wrapping negation
        if (sig != 0 && neg < 0) {
            t.kind = Kind::I64;
            t.i = neg;
            return t;
        }
        // -0 and negative literals below the signed range are floats.
    }
    double v = 0;
    // Integers that overflowed 64 bits, fractions and exponents are all converted from the full
    // text, sign included.
    auto res = std::from_chars(start, p_, v);
    if (res.ec == std::errc::result_out_of_range) {
        // Too large gives an error; too small rounds to zero.
        const char* d = start + (negative ? 1 : 0);
        long exp10 = 0;
        const char* q = d;
        bool seen_nonzero = false;
        long int_digits = 0;
        long lead_frac_zeros = 0;
        while (q < p_ && ascii::is_digit(static_cast<unsigned char>(*q))) {
            if (*q != '0') seen_nonzero = true;
            if (seen_nonzero) ++int_digits;
            ++q;
        }
        if (q < p_ && *q == '.') {
            ++q;
            while (q < p_ && ascii::is_digit(static_cast<unsigned char>(*q))) {
                if (!seen_nonzero && *q == '0')
                    ++lead_frac_zeros;
                else
                    seen_nonzero = true;
                ++q;
            }
        }
        if (q < p_ && (*q == 'e' || *q == 'E')) {
            ++q;
            const bool eneg = *q == '-';
            if (*q == '+' || *q == '-') ++q;
            while (q < p_) {
                // The exponent is capped at 1,000,000 so accumulating it cannot overflow long.
                exp10 = std::min(exp10 * 10 + (*q - '0'), 1000000L);
                ++q;
            }
            if (eneg) exp10 = -exp10;
        }
        // "123e400" gives 3 + 400 = 403, which is an error; "0.000123e-400" gives -400 - 3 = -403,
        // which reads as zero.
        const long magnitude = int_digits > 0 ? int_digits + exp10 : exp10 - lead_frac_zeros;
        if (magnitude > 0) return err(error_now("number out of range"));
        // Underflow keeps the sign: "-1e-400" reads as -0.0.
        v = negative ? -0.0 : 0.0;
    } else if (std::isinf(v)) {
        // A conversion that comes back infinite is likewise out of range.
        return err(error_now("number out of range"));
    }
    t.kind = Kind::F64;
    t.f = v;
    return t;
}

Result<unsigned, ReadError> JsonTextReader::hex_escape() {
    // With fewer than four characters left, the cursor moves to the end so the EOF error is placed
    // there.
    if (end_ - p_ < 4) {
        p_ = end_;
        return err(error_now("EOF while parsing a string"));
    }
    unsigned v = 0;
    bool ok = true;
    // All four characters are consumed even when one is not hexadecimal, so the error is reported
    // after the escape.
    for (int k = 0; k < 4; ++k) {
        const int h = ascii::hex_value(p_[k]);
        if (h < 0) ok = false;
        v = v * 16 + static_cast<unsigned>(h < 0 ? 0 : h);
    }
    p_ += 4;
    if (!ok) return err(error_now("invalid escape"));
    return v;
}

Status JsonTextReader::parse_escape(std::string& out) {
    if (p_ >= end_) return err(error_now("EOF while parsing a string"));
    const char c = *p_++;
    switch (c) {
        case '"': out += '"'; return {};
        case '\\': out += '\\'; return {};
        case '/': out += '/'; return {};
        case 'b': out += '\b'; return {};
        case 'f': out += '\f'; return {};
        case 'n': out += '\n'; return {};
        case 'r': out += '\r'; return {};
        case 't': out += '\t'; return {};
        case 'u': break;
        default: return err(error_now("invalid escape"));
    }
    unsigned n = OMBRELIX_TRY(hex_escape());
    // A trailing surrogate with no leading one before it is refused.
    if (n >= 0xDC00 && n <= 0xDFFF) return err(error_now("lone leading surrogate in hex escape"));
    if (n < 0xD800 || n > 0xDBFF) {
        append_utf8(out, static_cast<char32_t>(n));
        return {};
    }
    // A leading surrogate: a trailing one must follow as another \u escape.
    if (p_ >= end_) return err(error_now("EOF while parsing a string"));
    // A character other than the expected backslash or 'u' is consumed before the error, so the
    // position points past it.
    if (*p_ != '\\') {
        ++p_;
        return err(error_now("unexpected end of hex escape"));
    }
    ++p_;
    if (p_ >= end_) return err(error_now("EOF while parsing a string"));
    if (*p_ != 'u') {
        ++p_;
        return err(error_now("unexpected end of hex escape"));
    }
    ++p_;
    const unsigned n2 = OMBRELIX_TRY(hex_escape());
    if (n2 < 0xDC00 || n2 > 0xDFFF) return err(error_now("lone leading surrogate in hex escape"));
    append_utf8(out, static_cast<char32_t>((((n - 0xD800) << 10) | (n2 - 0xDC00)) + 0x10000));
    return {};
}

// Moves p past the bytes that end no string: not a double quote, a backslash or a control character.
// `ascii` is cleared when a byte beyond ASCII is passed.
const char* skip_plain(const char* p, const char* end, bool& ascii) {
    // Tests eight bytes at a time with the word-wise zero-byte trick: a byte below 0x20, or a byte
    // that XORs to zero against the quote or backslash pattern, sets its high bit in stop.
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t highs = 0x8080808080808080ull;
    auto zero_byte = [](std::uint64_t x) { return (x - ones) & ~x & highs; };
    while (end - p >= 8) {
        std::uint64_t w;
        // memcpy reads the word without any alignment requirement.
        std::memcpy(&w, p, 8);
        const std::uint64_t stop =
            ((w - ones * 0x20) & ~w & highs) | zero_byte(w ^ (ones * '"')) | zero_byte(w ^ (ones * '\\'));
        // A flagged word is left to the byte loop below, which finds the exact stopping byte.
        if (stop) break;
        // Any byte with its high bit set in a passed word is beyond ASCII.
        if (w & highs) ascii = false;
        p += 8;
    }
    while (p < end) {
        const auto c = static_cast<unsigned char>(*p);
        if (c == '"' || c == '\\' || c < 0x20) break;
        if (c >= 0x80) ascii = false;
        ++p;
    }
    return p;
}

Result<Token, ReadError> JsonTextReader::parse_string() {
    // p_ is just past the opening quote.
    const char* start = p_;
    // Without escapes, the token's text points straight into the input. Once a backslash appears,
    // the pieces and decoded escapes are gathered in scratch_, which is cleared on each call, so
    // such a text stays valid only until the next string is parsed.
    bool copied = false;
    bool ascii = true;
    scratch_.clear();
    for (;;) {
        p_ = skip_plain(p_, end_, ascii);
        if (p_ >= end_) return err(error_now("EOF while parsing a string"));
        const char c = *p_;
        if (c == '"') {
            std::string_view s;
            if (copied) {
                scratch_.append(start, p_);
                s = scratch_;
            } else {
                s = std::string_view(start, static_cast<std::size_t>(p_ - start));
            }
            ++p_;
            // Validation is skipped only for text read in place whose bytes are all ASCII; text
            // with escapes is always checked.
            if (!(ascii && !copied) && !valid_utf8(s)) return err(error_now("invalid unicode code point"));
            return Token::of_str(s);
        }
        if (c == '\\') {
            scratch_.append(start, p_);
            copied = true;
            ++p_;
            OMBRELIX_TRY(parse_escape(scratch_));
            start = p_;
            continue;
        }
        // The control character is consumed so the error position falls after it.
        ++p_;
        return err(error_now("control character (\\u0000-\\u001F) found while parsing a string"));
    }
}

Status JsonTextReader::skip_string() {
    for (;;) {
        while (p_ < end_) {
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"' || c == '\\' || c < 0x20) break;
            ++p_;
        }
        if (p_ >= end_) return err(error_now("EOF while parsing a string"));
        const char c = *p_++;
        if (c == '"') return {};
        if (c != '\\') return err(error_now("control character (\\u0000-\\u001F) found while parsing a string"));
        if (p_ >= end_) return err(error_now("EOF while parsing a string"));
        switch (*p_++) {
            case '"':
            case '\\':
            case '/':
            case 'b':
            case 'f':
            case 'n':
            case 'r':
            case 't': break;
            case 'u': OMBRELIX_TRY(hex_escape()); break;
            default: return err(error_now("invalid escape"));
        }
    }
}

Result<Token, ReadError> JsonTextReader::next(Hint) {
    // For a key, next_entry stopped at the opening quote, so the cursor steps over it here.
    if (key_next_) {
        // next_entry() saw the opening quote of the key.
        key_next_ = false;
        skip_ws();
        ++p_;
        Token key = OMBRELIX_TRY(parse_string());
        pending_colon_ = true;
        return key;
    }
    // A value that follows a key consumes its colon first.
    OMBRELIX_TRY(consume_colon());
    const int c = skip_ws();
    switch (c) {
        case -1: return err(peek_error("EOF while parsing a value"));
        case 'n':
            ++p_;
            OMBRELIX_TRY(parse_ident("ull"));
            return Token::null();
        case 't':
            ++p_;
            OMBRELIX_TRY(parse_ident("rue"));
            return Token::of_bool(true);
        case 'f':
            ++p_;
            OMBRELIX_TRY(parse_ident("alse"));
            return Token::of_bool(false);
        case '"': ++p_; return parse_string();
        // The bracket is left in place, and enter steps over it when the caller opens the
        // compound.
        case '[': {
            Token t;
            t.kind = Kind::Seq;
            return t;
        }
        case '{': {
            Token t;
            t.kind = Kind::Map;
            return t;
        }
        default:
            // Anything else that can start a value must be a number.
            if (c == '-' || ascii::is_digit(c)) return parse_number();
            return err(peek_error("expected value"));
    }
}

Result<bool, ReadError> JsonTextReader::next_is_null() {
    OMBRELIX_TRY(consume_colon());
    // A value other than null stays unread for the next call, with its colon already consumed.
    if (skip_ws() != 'n') return false;
    ++p_;
    OMBRELIX_TRY(parse_ident("ull"));
    return true;
}

Status JsonTextReader::skip() {
    OMBRELIX_TRY(consume_colon());
    // Skipping keeps its own stack: a skipped value does not use the nesting budget.
    std::string stack;
    // enclosing is the innermost open compound, whose item is being read, stored as '[' or '{';
    // stack holds the compounds outside it.
    char enclosing = 0;
    for (;;) {
        const int c = skip_ws();
        char frame = 0;
        switch (c) {
            case -1: return err(peek_error("EOF while parsing a value"));
            case 'n':
                ++p_;
                OMBRELIX_TRY(parse_ident("ull"));
                break;
            case 't':
                ++p_;
                OMBRELIX_TRY(parse_ident("rue"));
                break;
            case 'f':
                ++p_;
                OMBRELIX_TRY(parse_ident("alse"));
                break;
            case '"':
                ++p_;
                OMBRELIX_TRY(skip_string());
                break;
            case '[':
            case '{':
                // Opening a compound pushes the compound it sits in.
                if (enclosing) stack += enclosing;
                enclosing = 0;
                ++p_;
                frame = static_cast<char>(c);
                break;
            default: {
                if (c != '-' && !ascii::is_digit(c)) return err(peek_error("expected value"));
                if (c == '-') ++p_;
                bool is_float = false, overflow = false;
                std::uint64_t sig = 0;
                OMBRELIX_TRY(scan_number(false, is_float, overflow, sig));
            }
        }
        bool accept_comma;
        // Just after an opening bracket, only a closing bracket or a first item may follow; after
        // an item, a comma or the close. Skipping "[1,[2]]": '[' opens, 1 is read, ',' continues,
        // the inner '[' pushes the outer one, 2 is read, ']' returns to the outer, and the final
        // ']' empties the stack and ends.
        if (frame) {
            accept_comma = false;
        } else if (enclosing) {
            frame = enclosing;
            enclosing = 0;
            accept_comma = true;
        } else if (!stack.empty()) {
            frame = stack.back();
            stack.pop_back();
            accept_comma = true;
        } else {
            // A scalar outside any compound is the whole value.
            return {};
        }
        for (;;) {
            const int d = skip_ws();
            if (d == ',' && accept_comma) {
                ++p_;
                break;
            }
            if ((d == ']' && frame == '[') || (d == '}' && frame == '{')) {
                ++p_;
                // Closing the outermost compound ends the skip.
                if (stack.empty()) return {};
                frame = stack.back();
                stack.pop_back();
                accept_comma = true;
                continue;
            }
            if (d < 0)
                return err(peek_error(frame == '[' ? "EOF while parsing a list" : "EOF while parsing an object"));
            if (accept_comma) return err(peek_error(frame == '[' ? "expected `,` or `]`" : "expected `,` or `}`"));
            break;
        }
        // In an object, each item starts with a string key and a colon.
        if (frame == '{') {
            const int k = skip_ws();
            if (k < 0) return err(peek_error("EOF while parsing an object"));
            if (k != '"') return err(peek_error("key must be a string"));
            ++p_;
            OMBRELIX_TRY(skip_string());
            const int colon = skip_ws();
            if (colon < 0) return err(peek_error("EOF while parsing an object"));
            if (colon != ':') return err(peek_error("expected `:`"));
            ++p_;
        }
        enclosing = frame;
    }
}

Status JsonTextReader::enter(const Token& head) {
    // Each level spends one unit of remaining_depth_, and reaching zero is a recursion-limit
    // error. The bracket is consumed here because next only looked at it.
    OMBRELIX_CHECK(head.kind == Kind::Seq || head.kind == Kind::Map, "JsonTextReader::enter on a scalar");
    if (--remaining_depth_ == 0) return err(peek_error("recursion limit exceeded"));
    ++p_;
    frames_.push_back(Frame{head.kind == Kind::Map, true});
    return {};
}

void JsonTextReader::pop_frame() {
    frames_.pop_back();
    // Leaving a compound gives its level back to the budget.
    ++remaining_depth_;
}

Result<bool, ReadError> JsonTextReader::next_element() {
    Frame& f = frames_.back();
    const int c = skip_ws();
    if (c < 0) return err(peek_error("EOF while parsing a list"));
    if (c == ']') {
        ++p_;
        pop_frame();
        return false;
    }
    // The first element needs no comma, but each later one does, and a comma before ']' is a
    // trailing comma.
    if (f.first) {
        f.first = false;
        return true;
    }
    if (c != ',') return err(peek_error("expected `,` or `]`"));
    ++p_;
    const int d = skip_ws();
    if (d == ']') return err(peek_error("trailing comma"));
    if (d < 0) return err(peek_error("EOF while parsing a value"));
    return true;
}

// Used once the caller has read all the elements it expects: only ']' may follow, and a further
// element counts as trailing characters. The count is not needed for text.
Status JsonTextReader::end_seq(std::size_t) {
    const int c = skip_ws();
    if (c == ']') {
        ++p_;
        pop_frame();
        return {};
    }
    if (c == ',') {
        ++p_;
        if (skip_ws() == ']') return err(peek_error("trailing comma"));
        return err(peek_error("trailing characters"));
    }
    if (c < 0) return err(peek_error("EOF while parsing a list"));
    return err(peek_error("trailing characters"));
}

Result<bool, ReadError> JsonTextReader::next_entry() {
    Frame& f = frames_.back();
    const int c = skip_ws();
    if (c < 0) return err(peek_error("EOF while parsing an object"));
    if (c == '}') {
        ++p_;
        pop_frame();
        return false;
    }
    if (f.first) {
        f.first = false;
        // The key must be a string; key_next_ makes the next call to next read it as a key.
        if (c != '"') return err(peek_error("key must be a string"));
        key_next_ = true;
        return true;
    }
    if (c != ',') return err(peek_error("expected `,` or `}`"));
    ++p_;
    const int d = skip_ws();
    if (d == '"') {
        key_next_ = true;
        return true;
    }
    if (d == '}') return err(peek_error("trailing comma"));
    if (d < 0) return err(peek_error("EOF while parsing a value"));
    return err(peek_error("key must be a string"));
}

// After the expected entries only '}' may follow; a comma means more entries and is reported as a
// trailing comma.
Status JsonTextReader::end_map(std::size_t) {
    const int c = skip_ws();
    if (c == '}') {
        ++p_;
        pop_frame();
        return {};
    }
    if (c == ',') return err(peek_error("trailing comma"));
    if (c < 0) return err(peek_error("EOF while parsing an object"));
    return err(peek_error("trailing characters"));
}

ReadError JsonTextReader::fail(ReadError e, std::size_t level) {
    // An error that already has a position is passed on unchanged, so outer levels keep the
    // innermost position.
    if (e.positioned()) return e;
    // The compound entered at `level` is left with an error: as a recursive-descent reader does, its
    // closing bracket is still consumed when it comes next, and the error takes the position reached.
    if (frames_.size() == level + 1) {
        const bool map = frames_.back().map;
        // The key and colon flags are cleared so a half-read entry does not affect later reads. In
        // a list, a comma and the whitespace after it are consumed when no bracket follows.
        pending_colon_ = false;
        key_next_ = false;
        const int c = skip_ws();
        if (map) {
            if (c == '}') ++p_;
        } else if (c == ']') {
            ++p_;
        } else if (c == ',') {
            ++p_;
            skip_ws();
        }
    }
    const Position pos = here();
    e.line = pos.line;
    e.column = pos.column;
    return e;
}

Result<EnumHead, ReadError> JsonTextReader::enum_head() {
    OMBRELIX_TRY(consume_colon());
    const int c = skip_ws();
    EnumHead head;
    // The object form {"name": value} spends depth like enter and opens a map frame whose first
    // entry is taken right here, so first is false. The name is read with next, and pending_colon_
    // lets the variant's value read consume the colon.
    if (c == '{') {
        if (--remaining_depth_ == 0) return err(peek_error("recursion limit exceeded"));
        ++p_;
        frames_.push_back(Frame{true, false});
        head.tagged = true;
        head.name = OMBRELIX_TRY(next(Hint::Ident));
        pending_colon_ = true;
        return head;
    }
    // The bare string form is a name alone, so no frame is opened.
    if (c == '"') {
        ++p_;
        head.name = OMBRELIX_TRY(parse_string());
        return head;
    }
    if (c < 0) return err(peek_error("EOF while parsing a value"));
    return err(peek_error("expected value"));
}

Status JsonTextReader::enum_end() {
    // The colon flag left by enum_head is dropped, and only the closing '}' of the object form may
    // follow.
    pending_colon_ = false;
    const int c = skip_ws();
    if (c == '}') {
        ++p_;
        pop_frame();
        return {};
    }
    if (c < 0) return err(error_now("EOF while parsing an object"));
    return err(error_now("expected value"));
}

}  // namespace ombrelix::record
