#pragma once
// The texts the data provider's spot-value methods parse: a pool address ("Invalid asset address <text>: "
// and the address parser's reason) and a block number ("Invalid block number: " and the integer reason: an
// optional "+", then decimal digits that fit 64 bits).
#include <cstdint>
#include <string_view>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/core/eth_addr.hpp"

namespace ombrelix::data {

Result<core::EthAddr, Error> parse_asset_address(std::string_view text);

Result<std::uint64_t, Error> parse_block_number_text(std::string_view text);

}  // namespace ombrelix::data
