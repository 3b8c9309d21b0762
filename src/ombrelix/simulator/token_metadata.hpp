#pragma once
// What a wallet knows of a token: its display name, its symbol and the number of decimal places between
// its smallest unit and one whole token.
#include <cstdint>
#include <string>

#include "ombrelix/core/shared_str.hpp"
#include "ombrelix/core/token_symbol.hpp"
#include "ombrelix/record/record_desc.hpp"

namespace ombrelix::simulator {

struct TokenMetadata {
    core::SharedStr name;
    core::TokenSymbol symbol;
    std::uint8_t decimals = 0;

    // TokenMetadata { name: ..., symbol: ..., decimals: 6 }.
    std::string debug_text() const;

    friend bool operator==(const TokenMetadata&, const TokenMetadata&) = default;
};

// Written as name, symbol, decimals (a map of three in named MessagePack, an array of three otherwise).
const record::RecordDesc& describe(record::Tag<TokenMetadata>);

}  // namespace ombrelix::simulator
