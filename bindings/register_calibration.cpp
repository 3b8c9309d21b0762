// The calibration submodule: GBM calibration with its immutable result class, and the statistics it is
// built from.
#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bindings/docstrings.hpp"
#include "bindings/py/double_sequence.hpp"
#include "bindings/py/module.hpp"
#include "bindings/registration.hpp"
#include "ombrelix/stats/calibration.hpp"

namespace ombrelix::py {
namespace {

using stats::CalibrationParams;

// Returns the member of `p` that `Field` points to. Each instantiation is a distinct plain
// function of the params, which is what each getter below is built from.
template <auto Field>
auto field(const CalibrationParams& p) {
    return p.*Field;
}

// Fixed-point with the given decimals, rounded from the exact binary value; "NaN", "inf" and "-inf" for
// the non-finite values.
std::string fixed(double v, int decimals) {
    // NaN is tested first because it is neither positive nor negative, so the sign test on the
    // next line cannot place it.
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    // The nested `{}` supplies the precision at run time, e.g. 0.123456 with 4 decimals gives
    // "0.1235".
    return fmt::format("{:.{}f}", v, decimals);
}

// Shows only five of the sixteen exposed fields, e.g. drift 0.05, vol 0.2, hurst 0.5, normal, 100
// observations gives "CalibrationParams(drift=0.0500, vol=0.2000, hurst=0.500, is_normal=true,
// n=100)".
std::string calibration_repr(const CalibrationParams& p) {
    return "CalibrationParams(drift=" + fixed(p.drift_annual, 4) + ", vol=" + fixed(p.volatility_annual, 4) +
           ", hurst=" + fixed(p.hurst_exponent, 3) + ", is_normal=" + (p.is_normal ? "true" : "false") +
           ", n=" + std::to_string(p.num_observations) + ")";
}

}  // namespace

template <>
ClassDef class_def<CalibrationParams>() {
    // The docstring, the Python-visible qualified name and the C++ type name go together into the
    // class definition.
    ClassDef def = bindings::documented_class(bindings::docs::calibration::CalibrationParams, "ombrelix.calibration",
                                              "ombrelix::stats::CalibrationParams");
    // The class is frozen and its fields are exposed only through the getters below, with no
    // setters, so a returned result cannot be altered from Python.
    def.frozen = true;
    // Each Python attribute name repeats its C++ member name; renaming a member means renaming the
    // string here too.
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
    // Python's repr of an instance is calibration_repr.
    def.slots = {unary_slot<&calibration_repr>(Py_tp_repr)};
    return def;
}

}  // namespace ombrelix::py

namespace ombrelix::bindings {
namespace {

using List = std::vector<double>;
// Lists of numbers: a float64 array is read in place.
using Values = py::DoubleSequence;

// Arguments are converted in parameter order, so the first bad one is the one reported.
py::Ref calibrate_gbm(const py::Args& a) {
    const Values prices = a.get<Values>(0);
    const auto observe_interval = a.get<std::uint64_t>(1);
    // Argument 2 is optional and falls back to stats::default_blocks_per_year; arguments 0 and 1
    // are required.
    const double blocks_per_year = a.get_or<double>(2, stats::default_blocks_per_year);
    // The CalibrationParams returned by the stats code becomes a Python object of the class
    // defined above.
    return py::wrap(stats::calibrate_gbm_params(prices, observe_interval, blocks_per_year));
}

double hurst_exponent(const py::Args& a) {
    // Takes a sequence of returns, not prices, unlike calibrate_gbm and log_returns.
    const Values returns = a.get<Values>(0);
    return stats::hurst_exponent(returns);
}

double jarque_bera(const py::Args& a) {
    // The observation count comes first, then the two moments, which are usually those of an
    // earlier calibration.
    const auto n = a.get<std::uint64_t>(0);
    const double skewness = a.get<double>(1);
    const double kurtosis = a.get<double>(2);
    return stats::jarque_bera(n, skewness, kurtosis);
}

List log_returns(const py::Args& a) {
    const Values prices = a.get<Values>(0);
    // The returned vector goes back to Python as a list.
    return stats::log_returns(prices);
}

}  // namespace

// Calls run in the order the members must appear in `__all__`, so the class precedes the four
// functions.
void register_calibration(py::ModuleBuilder& m) {
    namespace doc = docs::calibration;
    m.add_class<stats::CalibrationParams>();
    m.add_function(documented<&calibrate_gbm>(doc::calibrate_gbm));
    m.add_function(documented<&hurst_exponent>(doc::hurst_exponent));
    m.add_function(documented<&jarque_bera>(doc::jarque_bera));
    m.add_function(documented<&log_returns>(doc::log_returns));
}

}  // namespace ombrelix::bindings
