#pragma once
// The USDC/WETH pool the simulator and pool benchmarks start from: fee 3000, spacing 60, price 1 (tick 0), no
// liquidity, assembled as the factory assembles it.
#include <stdexcept>
#include <utility>

#include "ombrelix/protocols/uniswap_v3/pool_assembly.hpp"
#include "ombrelix/uniswap_v3/math/constants.hpp"

namespace ombrelix::bench {

inline protocols::UniswapV3 usdc_weth_pool_at_tick_zero(core::IdentifierOrAddr id, record::UtcDateTime start_time) {
    auto pool = protocols::add_liquidity_positions(protocols::PoolStart{
        .id = std::move(id),
        .tokens = {core::TokenSymbol::create("USDC").value(), core::TokenSymbol::create("WETH").value()},
        .decimals = {6, 18},
        .fee = num::Uint<24>(3000u),
        .tick_spacing = 60,
        .sqrt_price_x96 = uniswap_v3::Q96.truncate<160>(),
        .liquidity = {},
        .loaded_tick = std::nullopt,
        .ticks = {},
        .start_time = start_time,
        .start_block = 0,
    });
    if (!pool) throw std::runtime_error(pool.error().full_chain());
    return std::move(pool).value();
}

}  // namespace ombrelix::bench
