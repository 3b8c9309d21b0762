#include "bindings/calibration/calibration_params.hpp"

#include <cmath>
#include <string>

#include <fmt/format.h>

#include "bindings/docstrings.hpp"

namespace ombrelix::py {
namespace {

using stats::CalibrationParams;

template <auto Field>
auto field(const CalibrationParams& p) {
    return p.*Field;
}

// Fixed-point with the given decimals, rounded from the exact binary value; "NaN", "inf" and "-inf" for
// the non-finite values.
std::string fixed(double v, int decimals) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    return fmt::format("{:.{}f}", v, decimals);
}

std::string calibration_repr(const CalibrationParams& p) {
    return "CalibrationParams(drift=" + fixed(p.drift_annual, 4) + ", vol=" + fixed(p.volatility_annual, 4) +
           ", hurst=" + fixed(p.hurst_exponent, 3) + ", is_normal=" + (p.is_normal ? "true" : "false") +
           ", n=" + std::to_string(p.num_observations) + ")";
}

}  // namespace

template <>
ClassDef class_def<CalibrationParams>() {
    ClassDef def = bindings::documented_class(bindings::docs::calibration::CalibrationParams, "ombrelix.calibration",
                                              "ombrelix::stats::CalibrationParams");
    def.frozen = true;
    def.getset = {
        getter<&field<&CalibrationParams::drift_annual>>("drift_annual"),
        getter<&field<&CalibrationParams::volatility_annual>>("volatility_annual"),
        getter<&field<&CalibrationParams::drift_per_obs>>("drift_per_obs"),
        getter<&field<&CalibrationParams::volatility_per_obs>>("volatility_per_obs"),
        getter<&field<&CalibrationParams::skewness>>("skewness"),
        getter<&field<&CalibrationParams::kurtosis>>("kurtosis"),
        getter<&field<&CalibrationParams::hurst_exponent>>("hurst_exponent"),
        getter<&field<&CalibrationParams::jarque_bera>>("jarque_bera"),
        getter<&field<&CalibrationParams::is_normal>>("is_normal"),
        getter<&field<&CalibrationParams::last_price>>("last_price"),
        getter<&field<&CalibrationParams::first_price>>("first_price"),
        getter<&field<&CalibrationParams::num_observations>>("num_observations"),
        getter<&field<&CalibrationParams::annualization_factor>>("annualization_factor"),
        getter<&field<&CalibrationParams::historical_return_pct>>("historical_return_pct"),
        getter<&field<&CalibrationParams::historical_max_dd_pct>>("historical_max_dd_pct"),
        getter<&field<&CalibrationParams::historical_sharpe>>("historical_sharpe"),
    };
    def.slots = {unary_slot<&calibration_repr>(Py_tp_repr)};
    return def;
}

}  // namespace ombrelix::py
