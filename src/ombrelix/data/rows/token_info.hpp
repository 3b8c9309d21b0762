#pragma once
// The token row of the data library: the answer of the token queries, stored by the call cache.
#include <cstdint>
#include <optional>
#include <string>

#include "ombrelix/core/eth_addr.hpp"
#include "ombrelix/record/record_desc.hpp"

namespace ombrelix::data {

struct TokenInfo {
    core::EthAddr address;
    std::optional<std::string> name;
    std::optional<std::string> symbol;
    std::uint8_t decimals = 0;
    bool verified = false;

    friend bool operator==(const TokenInfo&, const TokenInfo&) = default;
};
const record::RecordDesc& describe(record::Tag<TokenInfo>);

}  // namespace ombrelix::data
