/*
 * Reads MessagePack bytes as a token stream for the Reader interface. next decodes one marker and
 * its payload into a Token, and a container yields only its head and length. enter then pushes a
 * Frame whose remaining count next_element and next_entry decrement until the frame is popped.
 * peek_marker holds one marker in lookahead_, which the next read_marker returns first. Arrays and
 * maps charge remaining_depth_ through take_level and give the level back when their frame pops.
 * skip charges the same levels while walking a value with its own stack.
 */
#include "ombrelix/record/msgpack_reader.hpp"

#include <cstring>

#include <fmt/format.h>

#include "ombrelix/record/utf8.hpp"

namespace ombrelix::record {
namespace {

// Reserved stands for 0xc1, the marker MessagePack leaves unused.
enum class Family { Int, Float, Nil, Bool, Str, Bin, Array, Map, Ext, Reserved };

Family family(std::uint8_t m) {
    // Fixed markers carry their value or length in the low bits: 0x00-0x7f and 0xe0-0xff are
    // integers, 0x80-0x8f maps, 0x90-0x9f arrays and 0xa0-0xbf strings.
    if (m <= 0x7f || m >= 0xe0) return Family::Int;
    if (m <= 0x8f) return Family::Map;
    if (m <= 0x9f) return Family::Array;
    if (m <= 0xbf) return Family::Str;
    switch (m) {
        case 0xc0: return Family::Nil;
        case 0xc1: return Family::Reserved;
        case 0xc2:
        case 0xc3: return Family::Bool;
        case 0xc4:
        case 0xc5:
        case 0xc6: return Family::Bin;
        case 0xc7:
        case 0xc8:
        case 0xc9: return Family::Ext;
        case 0xca:
        case 0xcb: return Family::Float;
        case 0xd4:
        case 0xd5:
        case 0xd6:
        case 0xd7:
        case 0xd8: return Family::Ext;
        case 0xd9:
        case 0xda:
        case 0xdb: return Family::Str;
        case 0xdc:
        case 0xdd: return Family::Array;
        case 0xde:
        case 0xdf: return Family::Map;
        default: return Family::Int;  // 0xcc to 0xd3
    }
}

// These texts tell apart a marker that ran out from its fixed-width field that ran out. read_data
// uses a third text for payloads.
ReadError marker_error() { return ReadError("IO error while reading marker: failed to fill whole buffer"); }
ReadError short_data() { return ReadError("IO error while reading data: failed to fill whole buffer"); }
ReadError mismatch(std::uint8_t m) { return ReadError("wrong msgpack marker " + msgpack_marker_name(m)); }

}  // namespace

std::string msgpack_marker_name(std::uint8_t m) {
    if (m <= 0x7f) return fmt::format("FixPos({})", m);
    // Negative fixints show their signed value: 0xff is FixNeg(-1), 0xe0 FixNeg(-32).
    if (m >= 0xe0) return fmt::format("FixNeg({})", static_cast<int>(static_cast<std::int8_t>(m)));
    if (m <= 0x8f) return fmt::format("FixMap({})", m & 0x0f);
    if (m <= 0x9f) return fmt::format("FixArray({})", m & 0x0f);
    if (m <= 0xbf) return fmt::format("FixStr({})", m & 0x1f);
    static constexpr const char* names[] = {"Null",    "Reserved", "False",   "True",     "Bin8", "Bin16", "Bin32",
                                            "Ext8",    "Ext16",    "Ext32",   "F32",      "F64",  "U8",    "U16",
                                            "U32",     "U64",      "I8",      "I16",      "I32",  "I64",   "FixExt1",
                                            "FixExt2", "FixExt4",  "FixExt8", "FixExt16", "Str8", "Str16", "Str32",
                                            "Array16", "Array32",  "Map16",   "Map32"};
    // The table holds the 32 markers 0xc0 to 0xdf in order, so 0xcc lands on index 12, "U8".
    return names[m - 0xc0];
}

MsgpackReader::MsgpackReader(std::span<const std::uint8_t> bytes)
    : Reader(SourceKind::MsgPack, Traits{.json_words = false,
                                         .integer_identifiers = true,
                                         .value_like = false,
                                         .empty_map_is_unit = false,
                                         .lenient_flat_keys = true}),
      p_(bytes.data()),
      end_(bytes.data() + bytes.size()) {
    frames_.reserve(16);
}

Result<std::uint8_t, ReadError> MsgpackReader::read_marker() {
    // A marker already taken by peek_marker is handed out first. lookahead_ is -1 when none is
    // held.
    if (lookahead_ >= 0) {
        const auto m = static_cast<std::uint8_t>(lookahead_);
        lookahead_ = -1;
        return m;
    }
    if (p_ >= end_) return err(marker_error());
    return *p_++;
}

Result<std::uint8_t, ReadError> MsgpackReader::peek_marker() {
    if (lookahead_ < 0) {
        // The peeked byte is taken from the input at once, so p_ is already past it.
        if (p_ >= end_) return err(marker_error());
        lookahead_ = *p_++;
    }
    return static_cast<std::uint8_t>(lookahead_);
}

Result<std::uint64_t, ReadError> MsgpackReader::read_be(int n) {
    // On short input the cursor moves to the end, so every later read fails too.
    if (end_ - p_ < n) {
        p_ = end_;
        return err(short_data());
    }
    std::uint64_t v = 0;
    // Big-endian: the bytes 0x01 0x02 give 0x0102, which is 258.
    for (int k = 0; k < n; ++k) v = (v << 8) | p_[k];
    p_ += n;
    return v;
}

Result<std::string_view, ReadError> MsgpackReader::read_data(std::uint64_t n) {
    // The test is done in 64 bits, so a declared length beyond the input, up to 2^32-1 from a
    // 32-bit field, is refused before any view is made.
    if (static_cast<std::uint64_t>(end_ - p_) < n) {
        p_ = end_;
        return err(ReadError("IO error while reading data: unexpected end of file"));
    }
    // The view points into the caller's bytes and is valid only as long as they are.
    std::string_view s(reinterpret_cast<const char*>(p_), static_cast<std::size_t>(n));
    p_ += n;
    return s;
}

// The length of a str, bin, array, map or ext marker (for ext: the data length).
Result<std::uint32_t, ReadError> MsgpackReader::read_length(std::uint8_t m) {
    // 0x93 is an array of 3, 0x83 a map of 3 entries and 0xa5 a string of 5 bytes.
    if (m >= 0x80 && m <= 0x8f) return static_cast<std::uint32_t>(m & 0x0f);
    if (m >= 0x90 && m <= 0x9f) return static_cast<std::uint32_t>(m & 0x0f);
    if (m >= 0xa0 && m <= 0xbf) return static_cast<std::uint32_t>(m & 0x1f);
    switch (m) {
        case 0xc4:
        case 0xc7:
        // Bin8, Ext8 and Str8 carry a one-byte length, and the forms below carry two or four
        // bytes. For ext the type byte comes after the length.
        case 0xd9: return static_cast<std::uint32_t>(OMBRELIX_TRY(read_be(1)));
        case 0xc5:
        case 0xc8:
        case 0xda:
        case 0xdc:
        case 0xde: return static_cast<std::uint32_t>(OMBRELIX_TRY(read_be(2)));
        case 0xc6:
        case 0xc9:
        case 0xdb:
        case 0xdd:
        case 0xdf: return static_cast<std::uint32_t>(OMBRELIX_TRY(read_be(4)));
        // FixExt markers imply their data length, from 1 byte for 0xd4 up to 16 for 0xd8.
        case 0xd4: return 1u;
        case 0xd5: return 2u;
        case 0xd6: return 4u;
        case 0xd7: return 8u;
        case 0xd8: return 16u;
        // Markers without a length give 0.
        default: return 0u;
    }
}

Status MsgpackReader::take_level() {
    // The budget is decremented before the test, so the level that would bring it to zero is
    // refused.
    if (--remaining_depth_ == 0) return err(ReadError("depth limit exceeded"));
    return {};
}

Result<Token, ReadError> MsgpackReader::next(Hint hint) {
    if (!frames_.empty() && frames_.back().type == Frame::Bytes) {
        // An element of a bin read as a sequence: next_element() has counted it.
        Frame& f = frames_.back();
        // next_element has already decremented remaining, so the element is at length - remaining
        // - 1. With length 3, the first call sees remaining 2 and returns byte 0.
        return Token::of_u64(f.bytes[f.length - f.remaining - 1]);
    }
    const std::uint8_t m = OMBRELIX_TRY(read_marker());
    const Family fam = family(m);
    if (fam == Family::Reserved) return err(mismatch(m));
    // Only integers, floats, nil and booleans pass a numeric hint. Other markers fail before any
    // payload is read, with the marker named.
    if ((hint == Hint::Int || hint == Hint::Float) &&
        (fam == Family::Str || fam == Family::Bin || fam == Family::Array || fam == Family::Map || fam == Family::Ext))
        return err(mismatch(m));
    Token t;
    t.marker = m;
    switch (fam) {
        case Family::Int:
            if (m <= 0x7f) return Token::of_u64(m);
            // A negative fixint is the marker read as a signed byte: 0xf0 gives -16.
            if (m >= 0xe0) return Token::of_i64(static_cast<std::int8_t>(m));
            switch (m) {
                case 0xcc: return Token::of_u64(OMBRELIX_TRY(read_be(1)));
                case 0xcd: return Token::of_u64(OMBRELIX_TRY(read_be(2)));
                case 0xce: return Token::of_u64(OMBRELIX_TRY(read_be(4)));
                case 0xcf: return Token::of_u64(OMBRELIX_TRY(read_be(8)));
                // The signed forms sign-extend through the narrow type: I8 with byte 0xff gives
                // -1, where U8 with 0xff gives 255.
                case 0xd0: return Token::of_i64(static_cast<std::int8_t>(OMBRELIX_TRY(read_be(1))));
                case 0xd1: return Token::of_i64(static_cast<std::int16_t>(OMBRELIX_TRY(read_be(2))));
                case 0xd2: return Token::of_i64(static_cast<std::int32_t>(OMBRELIX_TRY(read_be(4))));
                default: return Token::of_i64(static_cast<std::int64_t>(OMBRELIX_TRY(read_be(8))));
            }
        case Family::Nil: return Token::null();
        case Family::Bool: return Token::of_bool(m == 0xc3);
        case Family::Float: {
            if (m == 0xca) {
                // The 32 bits are reinterpreted as a float and widened, so the double holds
                // exactly the float's value.
                const auto bits = static_cast<std::uint32_t>(OMBRELIX_TRY(read_be(4)));
                float f;
                std::memcpy(&f, &bits, 4);
                return Token::of_f64(static_cast<double>(f));
            }
            const std::uint64_t bits = OMBRELIX_TRY(read_be(8));
            double d;
            std::memcpy(&d, &bits, 8);
            return Token::of_f64(d);
        }
        case Family::Str: {
            const std::uint32_t len = OMBRELIX_TRY(read_length(m));
            const std::string_view s = OMBRELIX_TRY(read_data(len));
            t.kind = Kind::Str;
            t.text = s;
            // The text is returned whether or not it is valid UTF-8; the check is only recorded in
            // the token.
            t.utf8 = valid_utf8(s);
            return t;
        }
        case Family::Bin: {
            const std::uint32_t len = OMBRELIX_TRY(read_length(m));
            const std::string_view s = OMBRELIX_TRY(read_data(len));
            t.text = s;
            // Only a Seq hint turns bin data into a sequence. The token keeps the bytes in text so
            // that enter can walk them.
            if (hint == Hint::Seq) {
                // Where a sequence is wanted, the bytes are its elements, each an unsigned integer.
                t.kind = Kind::Seq;
                t.sized = true;
                t.length = len;
            } else {
                t.kind = Kind::Bytes;
            }
            return t;
        }
        case Family::Array:
        case Family::Map:
            t.kind = fam == Family::Array ? Kind::Seq : Kind::Map;
            // For a map the length counts entries, not keys plus values.
            t.length = OMBRELIX_TRY(read_length(m));
            t.sized = true;
            return t;
        case Family::Ext: {
            const std::uint32_t len = OMBRELIX_TRY(read_length(m));
            t.kind = Kind::Ext;
            // The type byte is read as a signed 8-bit value after the length and before the data.
            t.ext_type = static_cast<std::int8_t>(OMBRELIX_TRY(read_be(1)));
            t.text = OMBRELIX_TRY(read_data(len));
            return t;
        }
        case Family::Reserved: break;
    }
    return err(mismatch(m));
}

Result<bool, ReadError> MsgpackReader::next_is_null() {
    // An element of bytes read as a sequence is never null.
    if (!frames_.empty() && frames_.back().type == Frame::Bytes) return false;
    const std::uint8_t m = OMBRELIX_TRY(peek_marker());
    // A marker other than nil stays peeked for the next read, while nil is consumed here.
    if (m != 0xc0) return false;
    lookahead_ = -1;
    return true;
}

Status MsgpackReader::skip() {
    // Inside a Bytes frame, next_element has already counted the element and nothing is stored in
    // the input to pass over.
    if (!frames_.empty() && frames_.back().type == Frame::Bytes) return {};
    // Values still to read in each open container; skipping takes nesting levels like reading does.
    std::vector<std::uint64_t> open;
    for (;;) {
        const std::uint8_t m = OMBRELIX_TRY(read_marker());
        switch (family(m)) {
            case Family::Reserved: return err(mismatch(m));
            case Family::Int:
                // The fixed-width integers 0xcc to 0xd3 carry 1, 2, 4 or 8 bytes by the low two
                // bits of their offset: 0xd1 is offset 5, 5 & 3 = 1, so two bytes.
                if (m >= 0xcc && m <= 0xd3) OMBRELIX_TRY(read_be(1 << ((m - 0xcc) & 3)));
                break;
            case Family::Float: OMBRELIX_TRY(read_be(m == 0xca ? 4 : 8)); break;
            case Family::Nil:
            case Family::Bool: break;
            case Family::Str:
            case Family::Bin: OMBRELIX_TRY(read_data(OMBRELIX_TRY(read_length(m)))); break;
            case Family::Ext: {
                const std::uint32_t len = OMBRELIX_TRY(read_length(m));
                // An ext value holds a level only while its payload is read and gives it back at
                // once. It fails only when that one level would exhaust the budget.
                OMBRELIX_TRY(take_level());
                OMBRELIX_TRY(read_be(1));
                OMBRELIX_TRY(read_data(len));
                ++remaining_depth_;
                break;
            }
            case Family::Array:
            case Family::Map: {
                const std::uint32_t len = OMBRELIX_TRY(read_length(m));
                OMBRELIX_TRY(take_level());
                // A map has two values per entry, so a map of 3 entries leaves 6 values to skip.
                const std::uint64_t children = family(m) == Family::Map ? 2 * std::uint64_t{len} : len;
                if (children > 0) {
                    open.push_back(children);
                    continue;
                }
                // An empty container is complete at once and gives its level back.
                ++remaining_depth_;
                break;
            }
        }
        // A whole value was read: it completes its container, which may complete its own, and so on.
        while (!open.empty()) {
            // Each finished value decrements the innermost count, and a count reaching zero closes
            // that container and counts as a finished value of the one around it. For [[1]], after
            // the 1 the inner count reaches 0 and is popped, then the outer count goes from 1 to 0
            // and is popped too.
            if (--open.back() > 0) break;
            open.pop_back();
            ++remaining_depth_;
        }
        // The loop ends only when the value that skip began with is complete.
        if (open.empty()) return {};
    }
}

Status MsgpackReader::enter(const Token& head) {
    // A bin token read as a sequence gets a Bytes frame over its data, which takes no nesting
    // level. Its length and remaining start equal.
    if (head.kind == Kind::Seq && head.marker >= 0xc4 && head.marker <= 0xc6) {
        frames_.push_back(
            Frame{Frame::Bytes, head.length, head.length, reinterpret_cast<const std::uint8_t*>(head.text.data())});
        return {};
    }
    OMBRELIX_CHECK(head.kind == Kind::Seq || head.kind == Kind::Map, "MsgpackReader::enter on a scalar");
    // Arrays and maps take a level here, and pop_frame gives it back.
    OMBRELIX_TRY(take_level());
    frames_.push_back(Frame{head.kind == Kind::Map ? Frame::Map : Frame::Array, head.length, head.length});
    return {};
}

void MsgpackReader::pop_frame() {
    // Only array and map frames hold a level; Bytes and Enum frames took none.
    if (frames_.back().type == Frame::Array || frames_.back().type == Frame::Map) ++remaining_depth_;
    frames_.pop_back();
}

Result<bool, ReadError> MsgpackReader::next_element() {
    Frame& f = frames_.back();
    // An exhausted count pops the frame at once and answers false. Otherwise one element is
    // counted before it is read.
    if (f.remaining == 0) {
        pop_frame();
        return false;
    }
    --f.remaining;
    return true;
}

Status MsgpackReader::end_seq(std::size_t) {
    const Frame f = frames_.back();
    // Ending an array or map early fails and reports how many were read: length 4 with 1 remaining
    // gives "expected 3". A Bytes frame may be left early.
    if (f.remaining != 0 && f.type != Frame::Bytes)
        return err(ReadError(fmt::format("array had incorrect length, expected {}", f.length - f.remaining)));
    pop_frame();
    return {};
}

// A map frame counts entries, so one decrement covers both a key and its value.
Result<bool, ReadError> MsgpackReader::next_entry() { return next_element(); }

Status MsgpackReader::end_map(std::size_t consumed) { return end_seq(consumed); }

Result<EnumHead, ReadError> MsgpackReader::enum_head() {
    // The marker is only peeked. When it is not an array or map, the value itself is the variant
    // name and stays for next to read.
    const std::uint8_t m = OMBRELIX_TRY(peek_marker());
    const Family fam = family(m);
    EnumHead head;
    // An array or map marker is consumed here and must have length 1, and the name read next is
    // its first element. The Enum frame takes no nesting level.
    if (fam == Family::Array || fam == Family::Map) {
        lookahead_ = -1;
        const std::uint32_t len = OMBRELIX_TRY(read_length(m));
        if (len != 1) return err(ReadError(fmt::format("array had incorrect length, expected {}", len)));
        frames_.push_back(Frame{Frame::Enum, 1, 0});
        head.tagged = true;
    }
    head.name = OMBRELIX_TRY(next(Hint::Ident));
    return head;
}

Status MsgpackReader::enum_end() {
    frames_.pop_back();
    return {};
}

ReadError MsgpackReader::invalid_type(const Token& found, std::string_view expected) {
    // Arrays, maps and extension values take their nesting level before they are refused.
    const bool bytes_seq = found.kind == Kind::Seq && found.marker >= 0xc4 && found.marker <= 0xc6;
    // A compound token is refused with the depth error when entering it would have exhausted the
    // budget, the same error enter or skip would report. Bin read as a sequence takes no level and
    // is exempt.
    if ((found.is_compound() && !bytes_seq) && remaining_depth_ - 1 == 0) return ReadError("depth limit exceeded");
    return Reader::invalid_type(found, expected);
}

}  // namespace ombrelix::record
