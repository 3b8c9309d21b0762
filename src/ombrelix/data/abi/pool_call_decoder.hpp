#pragma once
// Decodes the call data of recorded pool calls (mint, burn, swap, collect) into named arguments, against
// the pool interface.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/data/abi/contract_abi.hpp"
#include "ombrelix/record/value.hpp"

namespace ombrelix::data {

enum class PoolCallKind { Mint, Burn, Swap, Collect };

// The kind as the decoder names it: "mint", "burn", "swap" or "collect".
std::string_view format_pool_call_name(PoolCallKind kind);

// The `call_name` that pool-call rows carry: that name in upper camel case, "Mint", "Burn", "Swap" or
// "Collect".
std::string pool_call_name(PoolCallKind kind);

using FunctionSelector = std::array<std::uint8_t, 4>;

// The first four bytes of the Keccak-256 hash of the function's canonical signature.
FunctionSelector function_selector(const AbiFunction& function);

// The selectors of burn, collect, mint and swap, in that (name) order. The pool interface always has the
// four; an interface without them is an internal fault.
std::array<FunctionSelector, 4> pool_call_selectors(const ContractAbi& abi);

struct DecodedPoolCall {
    const AbiFunction* function;  // the matched function of the interface given
    PoolCallKind kind;
    // A JSON object in the interface's parameter order, without the trailing `data` bytes of mint and
    // swap: addresses as "0x" and 40 lower-case digits, integers as decimal texts ("-" before a negative
    // value), the swap direction as a boolean. It becomes the `data` of a pool-call row.
    record::Value arguments;
};

// Matches the call's selector against the interface's functions in name order and reads the arguments
// of the four pool calls. Failures: "Call data too short: N bytes, need 4", "Cannot match function
// selector 0x...", "Function <name> not supported", "Call data too short for <name>: N bytes, need M".
// Bytes after the arguments read are ignored; nothing is read past the end.
Result<DecodedPoolCall, Error> decode_pool_call(const ContractAbi& abi, std::span<const std::uint8_t> call_data);

}  // namespace ombrelix::data
