#pragma once
// A contract's interface description (Ethereum ABI JSON), reduced to what the pool-call decoder uses:
// the functions, by name, with their input types.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"

namespace ombrelix::data {

struct AbiFunction {
    std::string name;
    // Canonical input types in order (a tuple is written as its component types in parentheses).
    std::vector<std::string> input_types;

    // The canonical signature that the selector hashes: "name(type1,type2)".
    std::string signature() const;
};

struct ContractAbi {
    // Functions by name in byte order of the names (capitals before small letters); a name with several
    // overloads keeps them in declaration order.
    std::map<std::string, std::vector<AbiFunction>, std::less<>> functions;
    std::vector<std::string> event_names;
    bool has_constructor = false;
};

// Reads an ABI JSON text (an array of entries). Failures carry the JSON reader's message.
Result<ContractAbi, Error> parse_contract_abi(std::string_view json);

// The embedded Uniswap V3 pool interface, parsed on the first call; every later call gets the same interface
// (or the same failure).
Result<const ContractAbi*, Error> uniswap_v3_pool_abi();

}  // namespace ombrelix::data
