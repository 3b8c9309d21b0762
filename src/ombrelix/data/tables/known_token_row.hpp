#pragma once
// One row of the embedded known-tokens table and the table itself.
#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "ombrelix/core/eth_addr.hpp"
#include "ombrelix/data/rows/token_info.hpp"

namespace ombrelix::data {

// The texts are views into the embedded text, which lives as long as the process.
struct KnownTokenRow {
    std::string_view symbol;
    std::string_view name;
    core::EthAddr address;
    std::uint8_t decimals = 0;
    bool verified = false;

    // The token row the queries answer with (owned texts, always present).
    TokenInfo to_token_info() const;
};

// Keyed by the exact symbol bytes (case-sensitive), one row per symbol; the hash is fixed.
using KnownTokenTable = std::unordered_map<std::string_view, KnownTokenRow>;

}  // namespace ombrelix::data
