#pragma once
// The pool information a spot source was set up with: the historical Uniswap V3 pool chosen for its
// pair, or, for a pair priced without the data service, the pair alone.
#include <cstdint>
#include <string>
#include <variant>

#include "ombrelix/core/eth_addr.hpp"
#include "ombrelix/core/pair.hpp"
#include "ombrelix/core/token_symbol_pair.hpp"
#include "ombrelix/simulator/asset.hpp"

namespace ombrelix::simulator {

// How a pool was chosen among a pair's pools: the one with the largest total value locked.
enum class PoolCalibrationParam : std::uint8_t { MaxTvl };

struct HistoricalPoolInfo {
    core::TokenSymbolPair tokens;  // the pool's token0/token1, which may be the asked pair reversed
    core::Pair<core::EthAddr> token_addresses;
    core::Pair<std::uint8_t> token_decimals;
    Asset pool_address;
    std::uint32_t fee_tier = 0;  // in millionths
    double tvl = 0.0;            // USD
    PoolCalibrationParam calibration_param = PoolCalibrationParam::MaxTvl;
    bool reversed = false;  // `tokens` is not the asked pair in its order

    std::string debug_text() const;
    friend bool operator==(const HistoricalPoolInfo&, const HistoricalPoolInfo&) = default;
};

struct CustomPoolInfo {
    core::TokenSymbolPair tokens;
    core::Pair<std::uint8_t> tokens_decimals;

    std::string debug_text() const;
    friend bool operator==(const CustomPoolInfo&, const CustomPoolInfo&) = default;
};

struct SpotDataSource : std::variant<HistoricalPoolInfo, CustomPoolInfo> {
    using variant::variant;

    // Historical(HistoricalPoolInfo { ... }) or Custom(CustomPoolInfo { ... }).
    std::string debug_text() const;
};

}  // namespace ombrelix::simulator
