/*
 * Decodes and encodes a pool's slot0() call. It builds the call data, then checks the answer in
 * three steps and reads the fields. The answer is split into seven 32-byte words. Those words are
 * re-encoded and compared with the input, so any extra trailing bytes are refused. Each word is
 * then checked for a canonical high part before its fields are read.
 */
#include "ombrelix/data/node/slot0.hpp"

#include <algorithm>

#include "ombrelix/base/ascii.hpp"

namespace ombrelix::data::node {
namespace {

constexpr std::array<std::uint8_t, 4> kSlot0Selector = {0x38, 0x50, 0xc7, 0xbd};
constexpr std::string_view kSlot0Type = "(uint160,int24,uint16,uint16,uint16,uint8,bool)";

// Whether the `free` high bytes of a word all equal `fill`.
bool high_bytes_are(const Slot0Word& word, std::size_t free, std::uint8_t fill) {
    // An empty prefix (free = 0) passes, as all_of holds on an empty range.
    return std::all_of(word.begin(), word.begin() + static_cast<std::ptrdiff_t>(free),
                       [fill](std::uint8_t b) { return b == fill; });
}

// Reads the last two bytes big-endian; bytes 0x01, 0x2c give 300.
std::uint16_t low_u16(const Slot0Word& word) { return static_cast<std::uint16_t>(word[30] << 8 | word[31]); }

}  // namespace

CallRequest encode_slot0_call(CallRequest request) {
    // Any call data already on the request is replaced, as slot0 takes no arguments.
    request.data.assign(kSlot0Selector.begin(), kSlot0Selector.end());
    return request;
}

std::vector<std::uint8_t> encode_slot0_returns(const Slot0Words& words) {
    std::vector<std::uint8_t> out;
    // Seven words of 32 bytes, so 224 bytes with no tail.
    out.reserve(7 * 32);
    for (const Slot0Word& word : words) out.insert(out.end(), word.begin(), word.end());
    return out;
}

bool type_check_slot0_returns(const Slot0Words& w) {
    // The tick's free bytes must copy the top bit of byte 29: 0xff when negative, 0x00 otherwise.
    const std::uint8_t tick_sign = (w[1][29] & 0x80) ? 0xff : 0x00;
    return high_bytes_are(w[0], 12, 0) && high_bytes_are(w[1], 29, tick_sign) && high_bytes_are(w[2], 30, 0) &&
           high_bytes_are(w[3], 30, 0) && high_bytes_are(w[4], 30, 0) && high_bytes_are(w[5], 31, 0) &&
           high_bytes_are(w[6], 31, 0);
}

Slot0Return detokenize_slot0_returns(const Slot0Words& w) {
    Slot0Return r;
    std::array<std::uint8_t, 20> low{};
    // The uint160 is the low 20 bytes, after the 12 zero bytes the type check requires.
    std::copy(w[0].begin() + 12, w[0].end(), low.begin());
    r.sqrtPriceX96 = num::U160::from_be_bytes(low);
    // The low three bytes as a 24-bit two's complement number.
    const std::int32_t raw = w[1][29] << 16 | w[1][30] << 8 | w[1][31];
    // Bytes ff ff fe give 0xfffffe, which is at least 0x800000, so the tick is 0xfffffe -
    // 0x1000000 = -2.
    r.tick = raw >= 0x800000 ? raw - 0x1000000 : raw;
    r.observationIndex = low_u16(w[2]);
    r.observationCardinality = low_u16(w[3]);
    r.observationCardinalityNext = low_u16(w[4]);
    r.feeProtocol = w[5][31];
    // Any nonzero byte counts as true; the type check has already required the high 31 bytes to be
    // zero.
    r.unlocked = std::any_of(w[6].begin(), w[6].end(), [](std::uint8_t b) { return b != 0; });
    return r;
}

Result<Slot0Return, Error> decode_slot0_return(std::span<const std::uint8_t> data) {
    if (data.size() < 7 * 32) {
        return err(
            Error::from_source(Slot0DecodeError::TooShort, "ABI decoding failed: buffer overrun while deserializing"));
    }
    Slot0Words words{};
    // Only the first 224 bytes are copied.
    for (std::size_t i = 0; i < words.size(); ++i) std::copy_n(data.begin() + 32 * i, 32, words[i].begin());
    const std::vector<std::uint8_t> encoded = encode_slot0_returns(words);
    // Re-encoding the copied words always reproduces those 224 bytes, so this fails only when the
    // input is longer than 224 bytes.
    if (!std::equal(data.begin(), data.end(), encoded.begin(), encoded.end()))
        return err(Error::from_source(Slot0DecodeError::Reserialization,
                                      "ABI decoding failed: reserialization did not match original"));
    if (!type_check_slot0_returns(words)) {
        std::string hex;
        ascii::append_lower_hex(hex, encoded);
        return err(Error::from_source(Slot0DecodeError::TypeCheck,
                                      "type check failed for " + std::string(kSlot0Type) + " with data: " + hex));
    }
    return detokenize_slot0_returns(words);
}

}  // namespace ombrelix::data::node
