#pragma once
// Placeholder for the pool's metrics collector: the pool state carries one so that it is copied, stored
// and undone with the pool. Its fields and updates come with the metrics subsystem.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "ombrelix/core/pair.hpp"
#include "ombrelix/core/token_symbol.hpp"
#include "ombrelix/uniswap_v3/math/constants.hpp"

namespace ombrelix::uniswap_v3 {

// What a pool's collector starts from when the pool is built.
struct MetricsCollectorStart {
    std::string_view id;  // the pool's identifier as text
    core::Pair<core::TokenSymbol> tokens;
    core::Pair<std::uint8_t> token_decimals;
    std::uint32_t fee = 0;
    std::int32_t tick_spacing = 1;
    std::int32_t tick = 0;
    U128 liquidity;
    U160 sqrt_price_x96;
    std::map<std::int32_t, I128> ticks_liquidity_net;
    std::uint64_t start_block = 0;
};

struct UniswapV3MetricsCollector {
    // A collector with zero volumes and fees, no positions, and its loss-versus-rebalancing record started
    // at the start block with the current price (the placeholder keeps nothing of it yet).
    static UniswapV3MetricsCollector create(const MetricsCollectorStart&) { return {}; }

    std::string debug_text() const { return "UniswapV3MetricsCollector"; }

    friend bool operator==(const UniswapV3MetricsCollector&, const UniswapV3MetricsCollector&) = default;
};

}  // namespace ombrelix::uniswap_v3
