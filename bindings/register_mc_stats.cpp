// The mc_stats submodule: statistics for judging Monte-Carlo samples. Every parameter is required.
#include <span>
#include <tuple>
#include <utility>
#include <vector>

#include "bindings/py/function.hpp"
#include "bindings/registration.hpp"
#include "ombrelix/stats/distribution_summary.hpp"
#include "ombrelix/stats/mc_stats.hpp"
#include "ombrelix/stats/normal_quantile.hpp"
#include "ombrelix/stats/variance_reduction.hpp"

namespace ombrelix::bindings {
namespace {

using List = std::vector<double>;

// Arguments are converted in parameter order, so the first bad one is the one reported.
template <auto Fn>
auto of_list(const py::Args& a) {
    // The argument is copied into a std::vector<double> before Fn runs. The return type follows
    // Fn, so one wrapper serves scalar results (mc_mean) and list results (running_mean,
    // running_stderr).
    const List values = a.get<List>(0);
    return Fn(values);
}

template <auto Fn>
double of_list_and_float(const py::Args& a) {
    // The list is converted before the float, so a bad list is reported even when the float is
    // also bad.
    const List values = a.get<List>(0);
    const double parameter = a.get<double>(1);
    return Fn(values, parameter);
}

// Both lists are converted in full before the estimator runs, so any check of their pairing is
// left to stats::antithetic_estimator.
std::tuple<List, double> antithetic_estimator(const py::Args& a) {
    const List normal = a.get<List>(0);
    const List antithetic = a.get<List>(1);
    stats::AntitheticEstimate e = stats::antithetic_estimator(normal, antithetic);
    // The averaged values are moved out of the estimate rather than copied; the tuple order is the
    // one the docstring states.
    return {std::move(e.averaged_values), e.variance_reduction_pct};
}

std::tuple<double, double> confidence_interval_95(const py::Args& a) {
    const List values = a.get<List>(0);
    // Only the two bounds of the interval reach Python, lower first.
    const stats::ConfidenceInterval ci = stats::confidence_interval_95(values);
    return {ci.lower, ci.upper};
}

// Three arguments, all required: the target sample, the control sample and the control's known
// expected value.
std::tuple<List, double, double> control_variate_adjust(const py::Args& a) {
    const List target = a.get<List>(0);
    const List control = a.get<List>(1);
    const double expected_control = a.get<double>(2);
    stats::ControlVariateAdjustment c = stats::control_variate_adjust(target, control, expected_control);
    // The adjusted values are moved out; beta and r_squared follow in that order.
    return {std::move(c.adjusted_values), c.beta, c.r_squared};
}

// Five required floats, converted and passed in this order; a mix-up between mean and std would go
// unnoticed, since both are plain doubles.
double cornish_fisher_var(const py::Args& a) {
    const double confidence = a.get<double>(0);
    const double mean = a.get<double>(1);
    const double std = a.get<double>(2);
    const double skewness = a.get<double>(3);
    const double kurtosis = a.get<double>(4);
    return stats::cornish_fisher_var(confidence, mean, std, skewness, kurtosis);
}

// Takes an already computed normal z-score and corrects it by skewness and kurtosis.
double cornish_fisher_z(const py::Args& a) {
    const double z_normal = a.get<double>(0);
    const double skewness = a.get<double>(1);
    const double kurtosis = a.get<double>(2);
    return stats::cornish_fisher_z(z_normal, skewness, kurtosis);
}

// Returns a new list; the input list object in Python is untouched because the function works on a
// converted copy.
List moment_match(const py::Args& a) {
    const List values = a.get<List>(0);
    const double target_mean = a.get<double>(1);
    const double target_std = a.get<double>(2);
    return stats::moment_match(values, target_mean, target_std);
}

// The only builtin here that takes a scalar alone; argument 0 is the probability.
double normal_quantile(const py::Args& a) { return stats::normal_quantile(a.get<double>(0)); }

// Builds a dict rather than a tuple because the summary has 19 named fields.
py::Ref percentile_summary(const py::Args& a) {
    const List values = a.get<List>(0);
    const stats::DistributionSummary s = stats::distribution_summary(values);
    // The lambda fixes the argument as double for the float entries; count goes straight to to_py
    // so it keeps its own type.
    const auto f = [](double v) { return py::to_py(v); };
    // The entries' order is the order of the dict's keys in Python and matches the docstring's
    // list; adding a field means updating both and the count of 19.
    const std::vector<std::pair<const char*, py::Ref>> entries = {
        {"count", py::to_py(s.count)}, {"min", f(s.min)},   {"p01", f(s.p01)},   {"p05", f(s.p05)},
        {"p10", f(s.p10)},             {"p25", f(s.p25)},   {"p50", f(s.p50)},   {"p75", f(s.p75)},
        {"p90", f(s.p90)},             {"p95", f(s.p95)},   {"p99", f(s.p99)},   {"max", f(s.max)},
        {"mean", f(s.mean)},           {"std", f(s.std)},   {"iqr", f(s.iqr)},   {"mad", f(s.mad)},
        {"skewness", f(s.skewness)},   {"kurtosis", f(s.kurtosis)},              {"cv", f(s.cv)},
    };
    return py::to_py_dict(entries);
}

}  // namespace

// Each function gets its name, its signature text and its docstring literally here, not from
// docs::.
void fill_mc_stats(py::ModuleBuilder& m) {
    using py::function;
    m.add_function(function<&antithetic_estimator>(
        "antithetic_estimator", "(normal, antithetic)",
        "Antithetic estimator: average paired normal/antithetic samples.\n\nReturns (averaged_values, "
        "variance_reduction_pct)."));
    m.add_function(function<&confidence_interval_95>("confidence_interval_95", "(values)",
                                                     "95% confidence interval: (lower, upper)."));
    m.add_function(function<&control_variate_adjust>(
        "control_variate_adjust", "(target, control, expected_control)",
        "Control variate adjustment: reduces MC variance using a correlated control.\n\nReturns (adjusted_values, "
        "beta, r_squared)."));
    m.add_function(function<&cornish_fisher_var>(
        "cornish_fisher_var", "(confidence, mean, std, skewness, kurtosis)",
        "Cornish-Fisher adjusted VaR.\n\nReturns loss amount (positive = loss) adjusted for fat tails."));
    m.add_function(function<&cornish_fisher_z>("cornish_fisher_z", "(z_normal, skewness, kurtosis)",
                                               "Cornish-Fisher z-score adjustment for non-normality."));
    // of_list accepts any function taking the vector and returns whatever it returns; a signature
    // mismatch fails to compile here.
    m.add_function(function<&of_list<&stats::effective_sample_size>>(
        "effective_sample_size", "(values)", "Effective sample size (autocorrelation-aware)."));
    m.add_function(function<&of_list<&stats::mc_mean>>("mc_mean", "(values)", "Sample mean."));
    m.add_function(function<&moment_match>("moment_match", "(values, target_mean, target_std)",
                                           "Moment-match a sample to target mean and standard deviation."));
    m.add_function(function<&normal_quantile>("normal_quantile", "(p)", "Normal quantile (inverse CDF)."));
    m.add_function(function<&percentile_summary>(
        "percentile_summary", "(values)",
        "Full distributional summary: percentiles, robust stats, shape.\n\nReturns a Python dict with 19 keys: "
        "count, min, p01..p99, max, mean, std,\niqr, mad, skewness, kurtosis, cv."));
    // prob_above and prob_below share of_list_and_float; the float argument is the threshold and
    // has no default.
    m.add_function(function<&of_list_and_float<&stats::prob_above>>(
        "prob_above", "(values, threshold)", "Fraction of samples strictly above threshold."));
    m.add_function(function<&of_list_and_float<&stats::prob_below>>(
        "prob_below", "(values, threshold)", "Fraction of samples strictly below threshold."));
    // The input is passed to stats::quantile unchanged, so an unsorted list gives a wrong quantile
    // with no error.
    m.add_function(function<&of_list_and_float<&stats::quantile>>(
        "quantile", "(sorted, p)", "Quantile with linear interpolation (input must be sorted)."));
    // running_mean and running_stderr return lists, one value per prefix of the sample.
    m.add_function(function<&of_list<&stats::running_mean>>(
        "running_mean", "(values)", "Running mean over the sample (convergence diagnostic)."));
    m.add_function(function<&of_list<&stats::running_stderr>>("running_stderr", "(values)",
                                                              "Running standard error over the sample."));
    m.add_function(function<&of_list<&stats::sample_std>>("sample_std", "(values)",
                                                          "Sample standard deviation (Bessel-corrected)."));
    m.add_function(function<&of_list<&stats::standard_error>>("standard_error", "(values)",
                                                              "Standard error of the mean."));
}

}  // namespace ombrelix::bindings
