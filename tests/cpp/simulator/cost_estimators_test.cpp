// The estimators' parameter records: the defaults a script gets when it leaves parameters out, and the one
// estimate built, the constant deviation's.
#include <gtest/gtest.h>

#include "ombrelix/simulator/cost_estimators.hpp"
#include "simulator/simulator_fixture.hpp"

namespace ombrelix::simulator::testing {
namespace {

TEST(CostEstimators, SlippageEstimatorsDefaultToAFixedSpreadNotToNone) {
    // Built from three values, so its spread and noise are left to their defaults.
    const AlmgrenChrisEstimator defaulted{VolatilityEstimator{0.2}, 0.1, 1e6};
    EXPECT_EQ(defaulted, (AlmgrenChrisEstimator{VolatilityEstimator{0.2}, 0.1, 1e6, spread::Fixed{5.0}}));
    EXPECT_EQ(default_spread(), SpreadEstimator(spread::Fixed{5.0, 10000.0}));
    // The default spread is a fixed one, so it differs from an estimator built with spread::None.
    EXPECT_NE(defaulted, (AlmgrenChrisEstimator{VolatilityEstimator{0.2}, 0.1, 1e6, spread::None{}}));
    EXPECT_EQ(defaulted.noise_sigma, 0.001);

    // Only the volatility is given; every other field checked below shows its default.
    const NaiveSlippageEstimator naive{VolatilityEstimator{0.2}};
    EXPECT_EQ(naive.sigma_weight, 0.1);
    EXPECT_EQ(naive.volume_impact, VolumeImpactEstimator(volume_impact::None{}));
    EXPECT_EQ(naive.spread, SpreadEstimator(spread::Fixed{5.0, 10000.0}));
    EXPECT_EQ(naive.spread_factor, 0.5);
    EXPECT_EQ(naive.min_deviation, 0.0001);
    EXPECT_EQ(naive.noise_sigma, 0.001);
}

TEST(CostEstimators, ConstantDeviationEstimatesItsAbsoluteValue) {
    // The simulator is used only to supply a spot oracle to estimate.
    Simulator simulator = Simulator::setup(builder(0, 1)).value();
    util::PcgRng rng = util::PcgRng::seed_from_u64(1);
    // Negative, positive and zero deviations each estimate their absolute value in both swap
    // directions, so -0.01 gives 0.01.
    for (double deviation : {-0.01, 0.01, 0.0}) {
        const ConstantDeviationEstimator estimator(deviation);
        for (bool zero_for_one : {true, false}) {
            EXPECT_EQ(estimator.estimate({zero_for_one}, simulator.shared_state().spot_oracle(), rng),
                      std::fabs(deviation));
            // The clone gives the same value, and exact equality across calls sharing one rng
            // shows the estimate does not vary with its draws.
            EXPECT_EQ(estimator.clone()->estimate({zero_for_one}, simulator.shared_state().spot_oracle(), rng),
                      std::fabs(deviation));
        }
    }
}

}  // namespace
}  // namespace ombrelix::simulator::testing
