#pragma once
// The mixed-case checksum text of an address (EIP-55), the form shown to people in messages, logs and
// Python: a letter digit is upper case when the same position of the Keccak-256 digest of the 40
// lower-case digits is 8 or more. No chain identifier enters the digest.
#include <string>

#include "ombrelix/core/eth_addr.hpp"

namespace ombrelix::util {

// "0x" and 40 checksum-cased hexadecimal digits.
std::string eip55_text(const core::EthAddr& address);

}  // namespace ombrelix::util
