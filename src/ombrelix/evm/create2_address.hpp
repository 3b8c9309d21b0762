#pragma once
// The address of a contract created by CREATE2 (EIP-1014), which EOFCREATE uses too: the last 20 bytes of
// keccak256(0xff ++ deployer ++ salt ++ keccak256(init code)).
#include <array>
#include <cstdint>
#include <span>

#include "ombrelix/evm/builtin_frame.hpp"

namespace ombrelix::evm {

Address create2_address(const Address& deployer, std::span<const std::uint8_t, 32> salt,
                        std::span<const std::uint8_t> init_code);

}  // namespace ombrelix::evm
