// The mc_stats submodule: statistics for judging Monte-Carlo samples. Every parameter is required.
#include <span>
#include <tuple>
#include <utility>
#include <vector>

#include "bindings/docstrings.hpp"
#include "bindings/py/double_sequence.hpp"
#include "bindings/py/function.hpp"
#include "bindings/registration.hpp"
#include "ombrelix/stats/distribution_summary.hpp"
#include "ombrelix/stats/mc_stats.hpp"
#include "ombrelix/stats/normal_quantile.hpp"
#include "ombrelix/stats/variance_reduction.hpp"

namespace ombrelix::bindings {
namespace {

using List = std::vector<double>;
// Lists of numbers: a float64 array is read in place.
using Values = py::DoubleSequence;

// Arguments are converted in parameter order, so the first bad one is the one reported.
template <auto Fn>
auto of_list(const py::Args& a) {
    // The return type follows Fn, so one template serves functions that return a number (mc_mean)
    // and functions that return a list (running_mean).
    const Values values = a.get<Values>(0);
    return Fn(values);
}

// The float is converted after the list, so a bad list is reported first. This wrapper serves
// prob_above, prob_below and quantile.
template <auto Fn>
double of_list_and_float(const py::Args& a) {
    const Values values = a.get<Values>(0);
    const double parameter = a.get<double>(1);
    return Fn(values, parameter);
}

// The lists are read as normal, then antithetic. The result is the tuple (averaged values,
// variance reduction percent).
std::tuple<List, double> antithetic_estimator(const py::Args& a) {
    const Values normal = a.get<Values>(0);
    const Values antithetic = a.get<Values>(1);
    stats::AntitheticEstimate e = stats::antithetic_estimator(normal, antithetic);
    // The averaged values are moved out of the estimate rather than copied.
    return {std::move(e.averaged_values), e.variance_reduction_pct};
}

// Returns the interval as the tuple (lower, upper).
std::tuple<double, double> confidence_interval_95(const py::Args& a) {
    const Values values = a.get<Values>(0);
    const stats::ConfidenceInterval ci = stats::confidence_interval_95(values);
    return {ci.lower, ci.upper};
}

// Takes the target list, the control list and the expected control value, in that order. Returns
// (adjusted values, beta, r_squared).
std::tuple<List, double, double> control_variate_adjust(const py::Args& a) {
    const Values target = a.get<Values>(0);
    const Values control = a.get<Values>(1);
    const double expected_control = a.get<double>(2);
    stats::ControlVariateAdjustment c = stats::control_variate_adjust(target, control, expected_control);
    return {std::move(c.adjusted_values), c.beta, c.r_squared};
}

// Five floats in order: confidence, mean, std, skewness, kurtosis; all are required.
double cornish_fisher_var(const py::Args& a) {
    const double confidence = a.get<double>(0);
    const double mean = a.get<double>(1);
    const double std = a.get<double>(2);
    const double skewness = a.get<double>(3);
    const double kurtosis = a.get<double>(4);
    return stats::cornish_fisher_var(confidence, mean, std, skewness, kurtosis);
}

// Takes z_normal, then skewness and kurtosis, and returns the adjusted z from
// stats::cornish_fisher_z.
double cornish_fisher_z(const py::Args& a) {
    const double z_normal = a.get<double>(0);
    const double skewness = a.get<double>(1);
    const double kurtosis = a.get<double>(2);
    return stats::cornish_fisher_z(z_normal, skewness, kurtosis);
}

// Returns a new list built by stats::moment_match from the values and the target mean and std.
List moment_match(const py::Args& a) {
    const Values values = a.get<Values>(0);
    const double target_mean = a.get<double>(1);
    const double target_std = a.get<double>(2);
    return stats::moment_match(values, target_mean, target_std);
}

// Takes one float and returns its quantile from stats::normal_quantile.
double normal_quantile(const py::Args& a) { return stats::normal_quantile(a.get<double>(0)); }

// Returns a dict with keys in a fixed order: count, min, the percentiles p01 to p99, max, then
// mean, std, iqr, mad, skewness, kurtosis and cv.
py::Ref percentile_summary(const py::Args& a) {
    const Values values = a.get<Values>(0);
    const stats::DistributionSummary s = stats::distribution_summary(values);
    // Every entry except count goes through this double conversion; count is converted with its
    // own type.
    const auto f = [](double v) { return py::to_py(v); };
    const std::vector<std::pair<const char*, py::Ref>> entries = {
        {"count", py::to_py(s.count)},
        {"min", f(s.min)},
        {"p01", f(s.p01)},
        {"p05", f(s.p05)},
        {"p10", f(s.p10)},
        {"p25", f(s.p25)},
        {"p50", f(s.p50)},
        {"p75", f(s.p75)},
        {"p90", f(s.p90)},
        {"p95", f(s.p95)},
        {"p99", f(s.p99)},
        {"max", f(s.max)},
        {"mean", f(s.mean)},
        {"std", f(s.std)},
        {"iqr", f(s.iqr)},
        {"mad", f(s.mad)},
        {"skewness", f(s.skewness)},
        {"kurtosis", f(s.kurtosis)},
        {"cv", f(s.cv)},
    };
    return py::to_py_dict(entries);
}

}  // namespace

// Functions are registered in alphabetical order. Each of_list or of_list_and_float instantiation
// wraps one stats function, adding no logic beyond converting the arguments.
void register_mc_stats(py::ModuleBuilder& m) {
    namespace doc = docs::mc_stats;
    m.add_function(documented<&antithetic_estimator>(doc::antithetic_estimator));
    m.add_function(documented<&confidence_interval_95>(doc::confidence_interval_95));
    m.add_function(documented<&control_variate_adjust>(doc::control_variate_adjust));
    m.add_function(documented<&cornish_fisher_var>(doc::cornish_fisher_var));
    m.add_function(documented<&cornish_fisher_z>(doc::cornish_fisher_z));
    m.add_function(documented<&of_list<&stats::effective_sample_size>>(doc::effective_sample_size));
    m.add_function(documented<&of_list<&stats::mc_mean>>(doc::mc_mean));
    m.add_function(documented<&moment_match>(doc::moment_match));
    m.add_function(documented<&normal_quantile>(doc::normal_quantile));
    m.add_function(documented<&percentile_summary>(doc::percentile_summary));
    m.add_function(documented<&of_list_and_float<&stats::prob_above>>(doc::prob_above));
    m.add_function(documented<&of_list_and_float<&stats::prob_below>>(doc::prob_below));
    m.add_function(documented<&of_list_and_float<&stats::quantile>>(doc::quantile));
    m.add_function(documented<&of_list<&stats::running_mean>>(doc::running_mean));
    m.add_function(documented<&of_list<&stats::running_stderr>>(doc::running_stderr));
    m.add_function(documented<&of_list<&stats::sample_std>>(doc::sample_std));
    m.add_function(documented<&of_list<&stats::standard_error>>(doc::standard_error));
}

}  // namespace ombrelix::bindings
