#pragma once
// The parameters of the execution-cost estimators a script chooses from, and their ingredients (volatility,
// spread, volume impact). Plain values, copied wherever they go. Only the constant deviation estimates
// anything yet: the slippage models' formulas are not settled, and a cost made up here would move every
// swap's price limit without anybody noticing.
#include <memory>
#include <string_view>
#include <variant>

#include "ombrelix/record/read_error.hpp"
#include "ombrelix/record/reader.hpp"
#include "ombrelix/simulator/cost_models.hpp"

namespace ombrelix::simulator {

struct VolatilityEstimator {
    double sigma = 0.0;  // constant volatility
    friend bool operator==(const VolatilityEstimator&, const VolatilityEstimator&) = default;
};

namespace spread {
struct None {
    friend bool operator==(const None&, const None&) = default;
};
struct Fixed {
    double spread_bps = 0.0;
    double bps_per_unit = 10000.0;
    friend bool operator==(const Fixed&, const Fixed&) = default;
};
struct Proportional {
    double factor = 0.0;
    friend bool operator==(const Proportional&, const Proportional&) = default;
};
}  // namespace spread
using SpreadEstimator = std::variant<spread::None, spread::Fixed, spread::Proportional>;

// The spread the slippage estimators take when none is given: 5 basis points per 10000. Not the none form.
inline SpreadEstimator default_spread() { return spread::Fixed{5.0, 10000.0}; }

namespace volume_impact {
struct None {
    friend bool operator==(const None&, const None&) = default;
};
struct Linear {
    double lambda_ = 0.0;
    double adv_usd = 0.0;
    friend bool operator==(const Linear&, const Linear&) = default;
};
struct SquareRoot {
    double eta = 0.0;
    double adv_usd = 0.0;
    friend bool operator==(const SquareRoot&, const SquareRoot&) = default;
};
struct PowerLaw {
    double c = 0.0;
    double alpha = 0.0;
    double adv_usd = 0.0;
    friend bool operator==(const PowerLaw&, const PowerLaw&) = default;
};
}  // namespace volume_impact
using VolumeImpactEstimator =
    std::variant<volume_impact::None, volume_impact::Linear, volume_impact::SquareRoot, volume_impact::PowerLaw>;

struct AlmgrenChrisEstimator {
    VolatilityEstimator volatility;
    double eta = 0.0;
    double adv_usd = 0.0;
    SpreadEstimator spread = default_spread();
    double noise_sigma = 0.001;
    friend bool operator==(const AlmgrenChrisEstimator&, const AlmgrenChrisEstimator&) = default;
};

struct NaiveSlippageEstimator {
    VolatilityEstimator volatility;
    double sigma_weight = 0.1;
    VolumeImpactEstimator volume_impact = volume_impact::None{};
    SpreadEstimator spread = default_spread();
    double spread_factor = 0.5;
    double min_deviation = 0.0001;
    double noise_sigma = 0.001;
    friend bool operator==(const NaiveSlippageEstimator&, const NaiveSlippageEstimator&) = default;
};

// A fixed cost: |deviation| for every trade, whatever its direction or the market. Negative and zero
// deviations are kept as given (the estimate is their absolute value). Its form: {"deviation"}, the double
// exact (the non-finite ones as texts).
class ConstantDeviationEstimator final : public ExecutionCostEstimator {
public:
    explicit ConstantDeviationEstimator(double deviation) : deviation_(deviation) {}

    double deviation() const noexcept { return deviation_; }

    std::unique_ptr<ExecutionCostEstimator> clone() const override {
        return std::make_unique<ConstantDeviationEstimator>(*this);
    }
    void write_record(record::Writer& w) const override;
    std::string_view type_tag() const override { return kTypeTag; }
    double estimate(const ExecutionCostInputs& inputs, const SpotOracle& spot_oracle, util::PcgRng& rng) const override;

    static constexpr std::string_view kTypeTag = "ConstantDeviationEstimator";

private:
    double deviation_;
};
Result<std::unique_ptr<ExecutionCostEstimator>, record::ReadError> read_constant_deviation_estimator(record::Reader& r);

}  // namespace ombrelix::simulator
