/*
 * Hashes bytes or text with Crypto++'s Keccak_256 in one Update and Final; the text overload
 * hashes the string's bytes unchanged.
 */
#include "ombrelix/util/keccak256.hpp"

#include <cryptopp/keccak.h>

namespace ombrelix::util {

Hash256 keccak256(std::span<const std::uint8_t> data) {
    CryptoPP::Keccak_256 hash;
    hash.Update(data.data(), data.size());
    Hash256 digest;
    hash.Final(digest.data());
    return digest;
}

Hash256 keccak256(std::string_view text) {
    return keccak256(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace ombrelix::util
