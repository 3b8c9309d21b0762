/*
 * Defines the frozen Python class CalibrationParams. Every exposed field of
 * stats::CalibrationParams becomes a read-only getter through one field template, and repr prints
 * a short fixed-precision summary of a few of them.
 */
#include "bindings/calibration/calibration_params.hpp"

#include <cmath>
#include <string>

#include <fmt/format.h>

#include "bindings/docstrings.hpp"

namespace ombrelix::py {
namespace {

using stats::CalibrationParams;

// Instantiated once per data-member pointer, so each getter is a plain function of the struct that
// returns that member's type.
template <auto Field>
auto field(const CalibrationParams& p) {
    return p.*Field;
}

// Fixed-point with the given decimals, rounded from the exact binary value; "NaN", "inf" and "-inf" for
// the non-finite values.
std::string fixed(double v, int decimals) {
    // NaN is tested first because it is neither positive nor negative; only then does the sign
    // pick between "inf" and "-inf".
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    // Nested precision in the format spec. For example, v = 2.0/3 with decimals 4 gives "0.6667".
    return fmt::format("{:.{}f}", v, decimals);
}

// Only five of the sixteen exposed fields appear: drift and vol with 4 decimals, hurst with 3,
// is_normal as true or false, and n as an integer. An example is CalibrationParams(drift=0.0500,
// vol=0.8000, hurst=0.500, is_normal=false, n=1000).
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
    // Marked frozen, and getset defines getters only, so Python code can read these values but not
    // assign them.
    def.frozen = true;
    namespace doc = bindings::docs::CalibrationParams;
    def.getset = {
        bindings::documented_getter<&field<&CalibrationParams::drift_annual>>(doc::drift_annual),
        bindings::documented_getter<&field<&CalibrationParams::volatility_annual>>(doc::volatility_annual),
        bindings::documented_getter<&field<&CalibrationParams::drift_per_obs>>(doc::drift_per_obs),
        bindings::documented_getter<&field<&CalibrationParams::volatility_per_obs>>(doc::volatility_per_obs),
        bindings::documented_getter<&field<&CalibrationParams::skewness>>(doc::skewness),
        bindings::documented_getter<&field<&CalibrationParams::kurtosis>>(doc::kurtosis),
        bindings::documented_getter<&field<&CalibrationParams::hurst_exponent>>(doc::hurst_exponent),
        bindings::documented_getter<&field<&CalibrationParams::jarque_bera>>(doc::jarque_bera),
        bindings::documented_getter<&field<&CalibrationParams::is_normal>>(doc::is_normal),
        bindings::documented_getter<&field<&CalibrationParams::last_price>>(doc::last_price),
        bindings::documented_getter<&field<&CalibrationParams::first_price>>(doc::first_price),
        bindings::documented_getter<&field<&CalibrationParams::num_observations>>(doc::num_observations),
        bindings::documented_getter<&field<&CalibrationParams::annualization_factor>>(doc::annualization_factor),
        bindings::documented_getter<&field<&CalibrationParams::historical_return_pct>>(doc::historical_return_pct),
        bindings::documented_getter<&field<&CalibrationParams::historical_max_dd_pct>>(doc::historical_max_dd_pct),
        bindings::documented_getter<&field<&CalibrationParams::historical_sharpe>>(doc::historical_sharpe),
    };
    // The repr slot is the only slot; no constructor slot is set here.
    def.slots = {unary_slot<&calibration_repr>(Py_tp_repr)};
    return def;
}

}  // namespace ombrelix::py
