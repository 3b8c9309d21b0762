/*
 * Short helpers for the spot-oracle tests. They build symbols, pairs and sources through value(),
 * so a bad literal fails the test at once.
 */
#pragma once
// Shared pieces of the spot-oracle tests: pairs, a clock whose block n is n seconds after the epoch, and
// ready-made sources.
#include <string_view>

#include <gtest/gtest.h>

#include "ombrelix/simulator/spot/spot_oracle.hpp"

namespace ombrelix::simulator::testing {

inline core::TokenSymbol symbol(std::string_view text) { return core::TokenSymbol::create(text).value(); }
inline core::TokenSymbolPair pair(std::string_view text) { return core::TokenSymbolPair::parse(text).value(); }

// Block n at Unix second n.
class SecondsClock final : public core::BlockClock {
public:
    // The current block is fixed at 0; only timestamp_at follows the block asked for.
    std::uint64_t current_block() const override { return 0; }
    Result<record::UtcDateTime, Error> timestamp_at(std::uint64_t block) const override {
        // So block 86400 is one day after the epoch.
        return record::UtcDateTime{static_cast<std::int64_t>(block), 0};
    }
    Result<record::UtcDateTime, Error> first_block_time() const override { return record::UtcDateTime{}; }
    record::UtcDateTime start_time() const override { return {}; }
};

inline CustomSpotOracle custom_series(std::string_view pair_text, std::vector<SpotPoint> points) {
    return CustomSpotOracle{pair(pair_text), std::move(points)};
}

inline StochasticSpotOracle stochastic(const GBMProcessConfigCalibrated& config, std::uint64_t seed = 1) {
    // The GBM process and the normal process are both seeded with the same seed. The pool info
    // carries the config's pair with decimals 0 and 0.
    return StochasticSpotOracle{CustomPoolInfo{config.pair, {0, 0}}, StateRuntime::shared().value(),
                                GBMProcess{util::PcgRng::seed_from_u64(seed), config, 0}, NormalProcess::seeded(seed)};
}

inline HistoricalPoolInfo pool_info(std::string_view tokens) {
    // Decimals 18 and 6, fee tier 3000, TVL 1.5e6, MaxTvl calibration, not reversed.
    return HistoricalPoolInfo{pair(tokens), {}, {18, 6}, {}, 3000, 1.5e6, PoolCalibrationParam::MaxTvl, false};
}

inline std::string error_text(const Result<double, SimulatorError>& r) {
    // Gives "no error" on success, so a comparison with an expected message still fails with
    // readable text.
    return r.ok() ? "no error" : r.error().text();
}

}  // namespace ombrelix::simulator::testing
