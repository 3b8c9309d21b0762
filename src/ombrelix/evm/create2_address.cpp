/*
 * Builds the 85-byte preimage (0xff, then the deployer at offset 1, the salt at 21 and the
 * init-code hash at 53), hashes it with keccak256 and keeps the digest's last 20 bytes.
 */
#include "ombrelix/evm/create2_address.hpp"

#include <algorithm>

#include "ombrelix/util/keccak256.hpp"

namespace ombrelix::evm {

Address create2_address(const Address& deployer, std::span<const std::uint8_t, 32> salt,
                        std::span<const std::uint8_t> init_code) {
    // Every byte is written below, so the array needs no zero-initialisation.
    std::array<std::uint8_t, 1 + 20 + 32 + 32> preimage;
    preimage[0] = 0xff;
    std::copy(deployer.begin(), deployer.end(), preimage.begin() + 1);
    std::copy(salt.begin(), salt.end(), preimage.begin() + 21);
    const auto code_hash = util::keccak256(init_code);
    std::copy(code_hash.begin(), code_hash.end(), preimage.begin() + 53);
    const auto digest = util::keccak256(preimage);
    Address out;
    std::copy(digest.begin() + 12, digest.end(), out.begin());
    return out;
}

}  // namespace ombrelix::evm
