#pragma once
// The Uniswap V3 pool's slot0(): its call data (the selector 0x3850c7bd, no arguments) and the strict
// decoding of its answer, the static tuple (uint160,int24,uint16,uint16,uint16,uint8,bool) in seven
// 32-byte words. Every word must be the canonical encoding of its type (free high bytes zero, the tick's
// equal to its sign), and the answer must be exactly those 224 bytes.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/core/eth_addr.hpp"
#include "ombrelix/num/uint.hpp"

namespace ombrelix::data::node {

// A read-only contract call: its target and call data.
struct CallRequest {
    std::optional<core::EthAddr> to;
    std::vector<std::uint8_t> data;
};

struct Slot0Return {
    num::U160 sqrtPriceX96;
    std::int32_t tick = 0;  // 24 bits
    std::uint16_t observationIndex = 0;
    std::uint16_t observationCardinality = 0;
    std::uint16_t observationCardinalityNext = 0;
    std::uint8_t feeProtocol = 0;
    bool unlocked = false;

    friend bool operator==(const Slot0Return&, const Slot0Return&) = default;
};

using Slot0Word = std::array<std::uint8_t, 32>;
using Slot0Words = std::array<Slot0Word, 7>;

// What the strict decoding refused; the source of its errors.
enum class Slot0DecodeError : std::uint8_t { TooShort, Reserialization, TypeCheck };

// The request with its call data set to the slot0 selector.
CallRequest encode_slot0_call(CallRequest request);

// "ABI decoding failed: buffer overrun while deserializing", "ABI decoding failed: reserialization did not
// match original", or "type check failed for (uint160,int24,uint16,uint16,uint16,uint8,bool) with data: "
// and the 224 bytes in hex.
Result<Slot0Return, Error> decode_slot0_return(std::span<const std::uint8_t> data);

// The steps of the decoding.
std::vector<std::uint8_t> encode_slot0_returns(const Slot0Words& words);
bool type_check_slot0_returns(const Slot0Words& words);
Slot0Return detokenize_slot0_returns(const Slot0Words& words);

}  // namespace ombrelix::data::node
