#pragma once
// The blockchains the data library serves; Python callers name them by text.
#include <string_view>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"

namespace ombrelix::data {

enum class Blockchain { Ethereum };

// "Ethereum".
std::string_view blockchain_text(Blockchain chain);

// Exact, case-sensitive: only "Ethereum" reads. Failure: "Cannot convert string '<text>' into Blockchain id".
Result<Blockchain, Error> parse_blockchain(std::string_view text);

}  // namespace ombrelix::data
