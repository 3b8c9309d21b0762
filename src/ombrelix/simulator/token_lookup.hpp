#pragma once
// How a wallet learns about a token: the data library's token lookup, run to completion on the simulator's
// async runtime. Implemented over the data library; tests inject their own.
#include <cstdint>
#include <optional>
#include <string>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/core/token_symbol.hpp"

namespace ombrelix::simulator {

struct TokenLookupInfo {
    std::optional<std::string> symbol;  // as the data library knows it; absent: the symbol asked for
    std::uint8_t decimals = 0;
};

class TokenLookup {
public:
    virtual ~TokenLookup() = default;
    // Whether the runtime the lookup runs on is available: its build error otherwise.
    virtual Result<void, Error> runtime() = 0;
    // Blocks until the lookup is done: the token's information, nothing for a token the data library does
    // not know, or the lookup's error.
    virtual Result<std::optional<TokenLookupInfo>, Error> find(const core::TokenSymbol& symbol) = 0;
};

}  // namespace ombrelix::simulator
