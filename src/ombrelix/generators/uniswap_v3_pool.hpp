#pragma once
// One real Uniswap V3 pool as the arbitrager's configuration lists it: its address, fee tier (in
// millionths), tokens with their decimals, and optionally the block and the initial balance it starts from.
//
// Stored form: the eight keys "address", "fee_tier", "token0", "token1", "decimals0", "decimals1",
// "block_number", "initial_balance", written in this order (the last two as null when absent); read from a
// map (keys or their indexes in any order, other keys skipped) or from a list of the eight values.
#include <cstdint>
#include <optional>
#include <string>

#include "ombrelix/core/eth_addr.hpp"
#include "ombrelix/core/token_symbol.hpp"
#include "ombrelix/protocols/uniswap_v3/pool_factory_config_form.hpp"
#include "ombrelix/record/record_desc.hpp"

namespace ombrelix::core {
class DebugFormatter;
}

namespace ombrelix::generators {

struct UniswapV3Pool {
    core::EthAddr address;
    std::uint32_t fee_tier = 0;
    core::TokenSymbol token0;
    core::TokenSymbol token1;
    std::uint8_t decimals0 = 0;
    std::uint8_t decimals1 = 0;
    std::optional<std::uint64_t> block_number;
    std::optional<protocols::UniswapV3InitialBalance> initial_balance;

    // UniswapV3Pool { address: EthAddr(0x..), fee_tier: 500, token0: TokenSymbol(..), ..., initial_balance:
    // Some(UniswapV3InitialBalance { amount: Normal(1), unit: Token0 }) }.
    std::string debug_text() const;
    void write_debug(core::DebugFormatter& f) const;
};

const record::RecordDesc& describe(record::Tag<UniswapV3Pool>);

}  // namespace ombrelix::generators
