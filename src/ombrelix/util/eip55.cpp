/*
 * Checksum-cases the lower-case hex text of an address using the Keccak-256 digest of that text.
 */
#include "ombrelix/util/eip55.hpp"

#include "ombrelix/util/keccak256.hpp"

namespace ombrelix::util {

std::string eip55_text(const core::EthAddr& address) {
    std::string text = address.lower_hex();
    const Hash256 digest = keccak256(std::string_view(text).substr(2));
    for (std::size_t i = 0; i < 40; ++i) {
        char& digit = text[2 + i];
        const std::uint8_t byte = digest[i / 2];
        // Digit i reads digest nibble i: the high half of byte i / 2 for even i, so digit 3 reads
        // the low half of byte 1.
        const int nibble = i % 2 == 0 ? byte >> 4 : byte & 0xF;
        // Decimal digits sort below 'a', so only letters can change case.
        if (digit >= 'a' && nibble >= 8) digit = static_cast<char>(digit - 'a' + 'A');
    }
    return text;
}

}  // namespace ombrelix::util
