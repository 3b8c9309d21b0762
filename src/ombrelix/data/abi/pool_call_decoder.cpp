/*
 * Decodes the four pool calls from raw call data. The first four bytes are matched against
 * selectors computed by hashing each interface function's signature. The matched name then selects
 * a fixed argument list from pool_functions, and each argument is read from its own 32-byte word
 * after the selector, at offset 4 + 32·i. The interface decides which functions exist and what
 * their selectors are. The table here decides how each word is interpreted.
 */
#include "ombrelix/data/abi/pool_call_decoder.hpp"

#include <fmt/format.h>

#include "ombrelix/core/eth_addr.hpp"
#include "ombrelix/num/int.hpp"
#include "ombrelix/num/uint.hpp"
#include "ombrelix/util/keccak256.hpp"

namespace ombrelix::data {

namespace {

// Each argument read here occupies exactly one ABI word.
constexpr std::size_t kWord = 32;

enum class WordType { Address, Int24, Uint128, Uint160, Int256, Bool };

struct Parameter {
    std::string_view name;
    WordType type;
};

struct PoolFunction {
    std::string_view name;
    PoolCallKind kind;
    std::vector<Parameter> parameters;
};

// The argument lists the decoder reads; the interface's trailing `bytes data` of mint and swap is not.
const std::vector<PoolFunction>& pool_functions() {
    using W = WordType;
    // Arguments are read by position, so each parameter list must follow the interface's order.
    // The names become the keys of the decoded object.
    static const std::vector<PoolFunction> functions = {
        {"mint",
         PoolCallKind::Mint,
         {{"recipient", W::Address}, {"tickLower", W::Int24}, {"tickUpper", W::Int24}, {"amount", W::Uint128}}},
        {"burn", PoolCallKind::Burn, {{"tickLower", W::Int24}, {"tickUpper", W::Int24}, {"amount", W::Uint128}}},
        {"swap",
         PoolCallKind::Swap,
         {{"recipient", W::Address},
          {"zeroForOne", W::Bool},
          {"amountSpecified", W::Int256},
          {"sqrtPriceLimitX96", W::Uint160}}},
        {"collect",
         PoolCallKind::Collect,
         {{"recipient", W::Address},
          {"tickLower", W::Int24},
          {"tickUpper", W::Int24},
          {"amount0Requested", W::Uint128},
          {"amount1Requested", W::Uint128}}},
    };
    return functions;
}

const PoolFunction* find_pool_function(std::string_view name) {
    for (const PoolFunction& f : pool_functions())
        if (f.name == name) return &f;
    return nullptr;
}

// Each type reads the low bytes of its word and ignores the rest.
record::Value read_word(WordType type, std::span<const std::uint8_t, kWord> word) {
    switch (type) {
        case WordType::Address: {
            core::EthAddr addr;
            // An address is the last 20 bytes of its word.
            std::copy(word.end() - 20, word.end(), addr.bytes.begin());
            return record::Value::str(addr.lower_hex());
        }
        case WordType::Int24: {
            // Bytes 29 to 31 form a 24-bit two's-complement value. Bytes ff ff f6 give 0xfffff6,
            // bit 23 is set, and subtracting 0x1000000 yields -10.
            std::int32_t v = (std::int32_t{word[29]} << 16) | (std::int32_t{word[30]} << 8) | word[31];
            if (v & 0x800000) v -= 0x1000000;
            return record::Value::str(std::to_string(v));
        }
        case WordType::Uint128: return record::Value::str(num::U128::from_be_bytes(word.last<16>()).to_string());
        case WordType::Uint160: return record::Value::str(num::U160::from_be_bytes(word.last<20>()).to_string());
        case WordType::Int256:
            // All 32 bytes are taken as one two's-complement number.
            return record::Value::str(num::I256::from_bits(num::U256::from_be_bytes(word)).to_string());
        case WordType::Bool:
            // Unlike the other types, Bool looks at every byte of the word, and any nonzero byte
            // gives true.
            for (std::uint8_t b : word)
                if (b != 0) return record::Value::boolean(true);
            return record::Value::boolean(false);
    }
    return record::Value();
}

std::string selector_text(const FunctionSelector& s) {
    // Four lower-case bytes of two digits each, for example 0x1a2b3c4d.
    return fmt::format("0x{:02x}{:02x}{:02x}{:02x}", s[0], s[1], s[2], s[3]);
}

}  // namespace

std::string_view format_pool_call_name(PoolCallKind kind) {
    switch (kind) {
        case PoolCallKind::Mint: return "mint";
        case PoolCallKind::Burn: return "burn";
        case PoolCallKind::Swap: return "swap";
        case PoolCallKind::Collect: return "collect";
    }
    return "";
}

std::string pool_call_name(PoolCallKind kind) {
    // One word each: upper camel case is the first letter in upper case.
    std::string name(format_pool_call_name(kind));
    // Shifts a lower-case ASCII letter to its capital, so 'm' becomes 'M'.
    name[0] = static_cast<char>(name[0] - 'a' + 'A');
    return name;
}

FunctionSelector function_selector(const AbiFunction& function) {
    // The selector is the first four bytes of the hash of the signature text.
    const util::Hash256 hash = util::keccak256(function.signature());
    return {hash[0], hash[1], hash[2], hash[3]};
}

std::array<FunctionSelector, 4> pool_call_selectors(const ContractAbi& abi) {
    std::vector<FunctionSelector> found;
    // The map yields names in byte order, so the selectors come out as burn, collect, mint, swap.
    // Every overload of a pool name is counted.
    for (const auto& [name, overloads] : abi.functions)
        if (find_pool_function(name))
            for (const AbiFunction& f : overloads) found.push_back(function_selector(f));
    // An overload of one of the names or a missing name changes the count and fails this check.
    OMBRELIX_CHECK(found.size() == 4, "the pool interface must have exactly one mint, burn, swap and collect");
    return {found[0], found[1], found[2], found[3]};
}

Result<DecodedPoolCall, Error> decode_pool_call(const ContractAbi& abi, std::span<const std::uint8_t> call_data) {
    if (call_data.size() < 4) return err(Error(fmt::format("Call data too short: {} bytes, need 4", call_data.size())));
    const FunctionSelector selector{call_data[0], call_data[1], call_data[2], call_data[3]};

    const AbiFunction* matched = nullptr;
    // Each call hashes every overload of every function until one matches. The first match in name
    // order wins.
    for (const auto& [name, overloads] : abi.functions) {
        for (const AbiFunction& f : overloads)
            if (function_selector(f) == selector) {
                matched = &f;
                // This only leaves the overload loop, and the check below leaves the outer loop.
                break;
            }
        if (matched) break;
    }
    if (!matched) return err(Error("Cannot match function selector " + selector_text(selector)));

    const PoolFunction* pool_function = find_pool_function(matched->name);
    // The selector belongs to some interface function outside the four decoded here.
    if (!pool_function) return err(Error("Function " + matched->name + " not supported"));

    // For swap this is 4 + 32·4 = 132 bytes. Trailing bytes such as mint's `data` are not
    // required.
    const std::size_t needed = 4 + kWord * pool_function->parameters.size();
    if (call_data.size() < needed)
        return err(Error(
            fmt::format("Call data too short for {}: {} bytes, need {}", matched->name, call_data.size(), needed)));

    // Arguments start as an empty object and receive one entry per parameter, in table order.
    DecodedPoolCall call{matched, pool_function->kind, record::Value::map()};
    std::size_t offset = 4;
    for (const Parameter& p : pool_function->parameters) {
        // The length check above guarantees that a full word remains at every offset used here.
        call.arguments.push_entry(record::Value::str(std::string(p.name)),
                                  read_word(p.type, call_data.subspan(offset).first<kWord>()));
        offset += kWord;
    }
    return call;
}

}  // namespace ombrelix::data
