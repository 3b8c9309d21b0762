// The calibration submodule: GBM calibration with its immutable result class, and the statistics it is
// built from.
#include <vector>

#include "bindings/calibration/calibration_params.hpp"
#include "bindings/docstrings.hpp"
#include "bindings/py/double_sequence.hpp"
#include "bindings/py/module.hpp"
#include "bindings/registration.hpp"
#include "ombrelix/stats/calibration.hpp"

namespace ombrelix::bindings {
namespace {

using List = std::vector<double>;
// Lists of numbers: a float64 array is read in place.
using Values = py::DoubleSequence;

// Arguments are converted in parameter order, so the first bad one is the one reported.
py::Ref calibrate_gbm(const py::Args& a) {
    const Values prices = a.get<Values>(0);
    const auto observe_interval = a.get<std::uint64_t>(1);
    const double blocks_per_year = a.get_or<double>(2, stats::default_blocks_per_year);
    return py::wrap(stats::calibrate_gbm_params(prices, observe_interval, blocks_per_year));
}

double hurst_exponent(const py::Args& a) {
    const Values returns = a.get<Values>(0);
    return stats::hurst_exponent(returns);
}

double jarque_bera(const py::Args& a) {
    const auto n = a.get<std::uint64_t>(0);
    const double skewness = a.get<double>(1);
    const double kurtosis = a.get<double>(2);
    return stats::jarque_bera(n, skewness, kurtosis);
}

List log_returns(const py::Args& a) {
    const Values prices = a.get<Values>(0);
    return stats::log_returns(prices);
}

}  // namespace

void register_calibration(py::ModuleBuilder& m) {
    namespace doc = docs::calibration;
    m.add_class<stats::CalibrationParams>();
    m.add_function(documented<&calibrate_gbm>(doc::calibrate_gbm));
    m.add_function(documented<&hurst_exponent>(doc::hurst_exponent));
    m.add_function(documented<&jarque_bera>(doc::jarque_bera));
    m.add_function(documented<&log_returns>(doc::log_returns));
}

}  // namespace ombrelix::bindings
