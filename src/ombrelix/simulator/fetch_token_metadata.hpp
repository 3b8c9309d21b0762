#pragma once
// The metadata of a token for a new wallet: from the data library's lookup, or, when it finds nothing or
// fails, the built-in defaults of the common tokens (USDC and USDT 6 decimals, WBTC 8, WETH, ETH and DAI 18).
// Any other token without information fails with "Unknown token symbol <symbol>"; an unavailable runtime
// fails with "Failed to get StateRuntime instance" and the runtime's error as its cause.
#include <cstdint>
#include <optional>
#include <string_view>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/core/token_symbol.hpp"
#include "ombrelix/simulator/token_lookup.hpp"
#include "ombrelix/simulator/token_metadata.hpp"

namespace ombrelix::simulator {

// The decimals of a token of the built-in table, matched on the exact symbol text.
std::optional<std::uint8_t> default_token_decimals(std::string_view symbol);

Result<TokenMetadata, Error> fetch_token_metadata(const core::TokenSymbol& symbol, TokenLookup& lookup);

}  // namespace ombrelix::simulator
