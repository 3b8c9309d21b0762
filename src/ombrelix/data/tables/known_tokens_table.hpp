#pragma once
// The embedded known-tokens table ("known_tokens.csv": symbol, address, name, decimals, verified) and the
// token lookups answered from it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/data/tables/embedded_pool_row.hpp"
#include "ombrelix/data/tables/known_token_row.hpp"
#include "ombrelix/data/token_descriptor.hpp"

namespace ombrelix::data {

// Parses a text of the table's format. The first row of a symbol wins; a second verified row of a
// symbol fails the load, any other repeat is dropped. Failures name the line, for example
// "known_tokens.csv:5: invalid decimals 'x': invalid digit found in string".
Result<KnownTokenTable, Error> load_known_tokens_csv(std::string_view text);

// The process-wide table, loaded from the embedded text on first use. A failed load is kept: every later
// access returns the same error.
Result<const KnownTokenTable*, Error> known_token_table();

// The token with exactly this symbol (same bytes, same case), if any.
Result<std::optional<TokenInfo>, Error> token_info_by_symbol(std::string_view symbol);
// The first token in table order with this address, if any.
Result<std::optional<TokenInfo>, Error> token_info_by_address(const core::EthAddr& address);
// Every token, in table order (no defined order).
Result<std::vector<TokenInfo>, Error> all_token_infos();

// Whether a pool's tokens match the request: the first token matches one side and the second (when
// given) the other side, in either order. A symbol known to the table matches by that token's address;
// an unknown symbol matches a side whose own symbol is equal ignoring ASCII case.
Result<bool, Error> pool_matches_tokens(const EmbeddedPoolRow& pool, const TokenDescriptor& first,
                                        const std::optional<TokenDescriptor>& second);

}  // namespace ombrelix::data
