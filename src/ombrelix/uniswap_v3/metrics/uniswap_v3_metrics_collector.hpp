#pragma once
// Placeholder for the pool's metrics collector: the pool state carries one so that it is copied, stored
// and undone with the pool. Its fields and updates come with the metrics subsystem.
namespace ombrelix::uniswap_v3 {

struct UniswapV3MetricsCollector {
    friend bool operator==(const UniswapV3MetricsCollector&, const UniswapV3MetricsCollector&) = default;
};

}  // namespace ombrelix::uniswap_v3
