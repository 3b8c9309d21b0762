#pragma once
// Placeholder for the pool's metrics collector: the pool state carries one so that it is copied, stored
// and undone with the pool. Its fields and updates come with the metrics subsystem.
#include <string>

namespace ombrelix::uniswap_v3 {

struct UniswapV3MetricsCollector {
    std::string debug_text() const { return "UniswapV3MetricsCollector"; }

    friend bool operator==(const UniswapV3MetricsCollector&, const UniswapV3MetricsCollector&) = default;
};

}  // namespace ombrelix::uniswap_v3
