/*
 * Decodes, prints and stores EthAddr. parse strips an optional prefix and hands the rest to
 * decode_hex40, which EthAddress also uses. lower_hex builds the text that the debug form shows.
 */
#include "ombrelix/core/eth_addr.hpp"

#include "ombrelix/base/ascii.hpp"
#include "ombrelix/core/debug_formatter.hpp"
#include "ombrelix/record/forms.hpp"

namespace ombrelix::core {

bool EthAddr::decode_hex40(std::string_view digits, EthAddr& out) noexcept {
    if (digits.size() != 40) return false;
    // Each pair of digits gives one byte, high digit first: "a1" gives 10 * 16 + 1 = 161.
    for (std::size_t i = 0; i < 20; ++i) {
        const char high = digits[2 * i];
        const char low = digits[2 * i + 1];
        // On failure `out` may already hold the bytes decoded so far; the callers shown use it
        // only after success.
        if (!ascii::is_hex_digit(high) || !ascii::is_hex_digit(low)) return false;
        out.bytes[i] = static_cast<std::uint8_t>(ascii::hex_value(high) * 16 + ascii::hex_value(low));
    }
    return true;
}

Result<EthAddr, EthAddrTextError> EthAddr::parse(std::string_view text) {
    // Only a lower-case "0x" is stripped: "0X…" stays 42 characters long and fails the length
    // check.
    if (text.starts_with("0x")) text.remove_prefix(2);
    EthAddr addr;
    if (!decode_hex40(text, addr)) return err(EthAddrTextError{});
    return addr;
}

std::string EthAddr::lower_hex() const {
    std::string text = "0x";
    // 42 is "0x" plus two digits for each of the 20 bytes.
    text.reserve(42);
    ascii::append_lower_hex(text, bytes);
    return text;
}

std::string EthAddr::debug_text() const { return debug_string(*this); }
void EthAddr::write_debug(DebugFormatter& f) const { f.tuple("EthAddr").field(DebugRaw{lower_hex()}).finish(); }

record::Status record_read(record::Reader& r, EthAddr& out) { return record::read_fixed_bytes(r, out.bytes); }

void record_write(record::Writer& w, const EthAddr& value) { record::write_fixed_bytes(w, value.bytes); }

}  // namespace ombrelix::core
