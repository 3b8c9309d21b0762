#pragma once
// The 20-byte Ethereum address value held by wallets and the data library. Its stored and debug forms
// use lower-case digits; the mixed-case checksum text for people is util::eip55_text.
#include <array>
#include <compare>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

#include "ombrelix/base/result.hpp"
#include "ombrelix/record/reader.hpp"
#include "ombrelix/record/writer.hpp"

namespace ombrelix::core {

class DebugFormatter;

// EthAddr::parse's failure; the whole text is the record's one field, hence the wording.
struct EthAddrTextError {
    std::string text() const { return "field `0` parse failed."; }
    friend bool operator==(const EthAddrTextError&, const EthAddrTextError&) = default;
};

struct EthAddr {
    std::array<std::uint8_t, 20> bytes{};

    // An optional "0x" (lower-case x) then exactly 40 hexadecimal digits of either case; no checksum check.
    static Result<EthAddr, EthAddrTextError> parse(std::string_view text);
    // Decodes exactly 40 hexadecimal digits (no prefix); false when the text is anything else.
    static bool decode_hex40(std::string_view digits, EthAddr& out) noexcept;

    // "0x" and 40 lower-case hexadecimal digits.
    std::string lower_hex() const;
    // EthAddr(0x...), lower case.
    std::string debug_text() const;
    void write_debug(DebugFormatter& f) const;

    friend bool operator==(const EthAddr&, const EthAddr&) = default;
    friend std::strong_ordering operator<=>(const EthAddr&, const EthAddr&) = default;
};

// Stored form: "0x" and 40 lower-case digits in text formats, the 20 bytes in binary MessagePack; read
// from hexadecimal text (with or without "0x"), raw bytes or an array of byte values.
record::Status record_read(record::Reader& r, EthAddr& out);
void record_write(record::Writer& w, const EthAddr& value);

}  // namespace ombrelix::core

template <>
struct std::hash<ombrelix::core::EthAddr> {
    std::size_t operator()(const ombrelix::core::EthAddr& addr) const noexcept {
        // Addresses are uniformly distributed already: folding their words is enough.
        std::uint64_t a, b;
        std::uint32_t c;
        std::memcpy(&a, addr.bytes.data(), 8);
        std::memcpy(&b, addr.bytes.data() + 8, 8);
        std::memcpy(&c, addr.bytes.data() + 16, 4);
        std::uint64_t h = a ^ (b * 0x9e3779b97f4a7c15ULL) ^ (std::uint64_t{c} * 0xc2b2ae3d27d4eb4fULL);
        return static_cast<std::size_t>(h ^ (h >> 29));
    }
};
