/*
 * Holds the out-of-line parts of the codec: wire-type names, the decode error's text, the
 * WireReader primitives that take more than a byte (long varints, key and length checks, skipping
 * an unknown field), and the wire-type and UTF-8 checks that field readers call. Every failure is
 * a DecodeError with a description; text() puts before it the message.field pairs merge_field
 * pushed as the error left each level.
 */
#include "ombrelix/data/grpc/protobuf_codec.hpp"

#include <fmt/format.h>

#include "ombrelix/record/utf8.hpp"

namespace ombrelix::data::proto {

std::string_view wire_type_name(WireType type) {
    switch (type) {
        case WireType::Varint: return "Varint";
        case WireType::SixtyFourBit: return "SixtyFourBit";
        case WireType::LengthDelimited: return "LengthDelimited";
        case WireType::StartGroup: return "StartGroup";
        case WireType::EndGroup: return "EndGroup";
        case WireType::ThirtyTwoBit: return "ThirtyTwoBit";
    }
    return "";
}

std::string DecodeError::text() const {
    std::string out = "failed to decode Protobuf message: ";
    // Pairs are pushed innermost first, so an error in field y of B embedded in field x of A reads
    // "B.y: A.x: " before the description.
    for (const auto& [message, field] : stack_) fmt::format_to(std::back_inserter(out), "{}.{}: ", message, field);
    return out + description_;
}

// Seven bits per byte, low group first: bytes 0xAC 0x02 give 0x2C plus 2 shifted by 7, that is
// 300. Running out of input or reaching a tenth byte that does not end the varint is "invalid
// varint".
Result<std::uint64_t, DecodeError> WireReader::slow_varint() {
    std::uint64_t value = 0;
    for (int i = 0; i < 10; ++i) {
        if (pos_ == end_) break;
        const std::uint8_t byte = *pos_++;
        // The tenth byte holds only the 64th bit.
        if (i == 9 && byte > 1) break;
        value |= std::uint64_t{byte & 0x7fu} << (7 * i);
        if (byte < 0x80) return value;
    }
    return err(DecodeError("invalid varint"));
}

Result<std::pair<std::uint32_t, WireType>, DecodeError> WireReader::key() {
    const std::uint64_t key = OMBRELIX_TRY(varint());
    // A key above 32 bits is refused even though a varint may carry 64.
    if (key > 0xffff'ffffu) return err(DecodeError(fmt::format("invalid key value: {}", key)));
    // The low three bits are the wire type: key 0x0A gives type 2 (LengthDelimited) and field
    // number 1; types 6 and 7 are refused.
    const std::uint64_t type = key & 7;
    if (type > 5) return err(DecodeError(fmt::format("invalid wire type value: {}", type)));
    const auto number = static_cast<std::uint32_t>(key >> 3);
    // Field number 0 is not allowed, so a key of 0 to 7 fails here.
    if (number == 0) return err(DecodeError("invalid tag value: 0"));
    return std::pair{number, static_cast<WireType>(type)};
}

Result<std::size_t, DecodeError> WireReader::length() {
    const std::uint64_t n = OMBRELIX_TRY(varint());
    // Checked against the bytes left before anything is taken, so take() is never asked for more
    // than remains.
    if (n > remaining()) return err(DecodeError("buffer underflow"));
    return static_cast<std::size_t>(n);
}

// Each nested group spends one level of the same budget embedded messages use, so deep groups hit
// the recursion limit too.
DecodeStatus WireReader::skip_field(WireType type, std::uint32_t number, int depth) {
    if (depth == 0) return err(DecodeError("recursion limit reached"));
    std::uint64_t n = 0;
    switch (type) {
        case WireType::Varint: (void)OMBRELIX_TRY(varint()); break;
        case WireType::ThirtyTwoBit: n = 4; break;
        case WireType::SixtyFourBit: n = 8; break;
        case WireType::LengthDelimited: n = OMBRELIX_TRY(varint()); break;
        // Inner fields are skipped until an EndGroup; its number must equal the group's own, else
        // the group is unbalanced.
        case WireType::StartGroup:
            for (;;) {
                const auto [inner_number, inner_type] = OMBRELIX_TRY(key());
                if (inner_type == WireType::EndGroup) {
                    if (inner_number != number) return err(DecodeError("unexpected end group tag"));
                    break;
                }
                if (auto s = skip_field(inner_type, inner_number, depth - 1); !s) return s;
            }
            break;
        // An EndGroup with no open group.
        case WireType::EndGroup: return err(DecodeError("unexpected end group tag"));
    }
    // One bounds check serves the fixed-size types and the length read for LengthDelimited.
    if (n > remaining()) return err(DecodeError("buffer underflow"));
    pos_ += n;
    return {};
}

DecodeStatus check_wire_type(WireType expected, WireType actual) {
    if (expected == actual) return {};
    return err(DecodeError(
        fmt::format("invalid wire type: {} (expected {})", wire_type_name(actual), wire_type_name(expected))));
}

DecodeStatus check_utf8(std::string& text) {
    if (record::valid_utf8(text)) return {};
    // The rejected bytes are cleared, so the field keeps no text that is not UTF-8.
    text.clear();
    return err(DecodeError("invalid string value: data is not UTF-8 encoded"));
}

}  // namespace ombrelix::data::proto
