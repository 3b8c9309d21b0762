#pragma once
// Keccak-256 as Ethereum uses it (the original Keccak padding, not the SHA3-256 standard's).
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace ombrelix::util {

using Hash256 = std::array<std::uint8_t, 32>;

Hash256 keccak256(std::span<const std::uint8_t> data);
Hash256 keccak256(std::string_view text);

}  // namespace ombrelix::util
