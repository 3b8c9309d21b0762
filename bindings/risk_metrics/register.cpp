// The risk_metrics submodule: the list statistics of returns, prices and benchmarks, one builtin each.
#include <span>
#include <vector>

#include "bindings/docstrings.hpp"
#include "bindings/py/double_sequence.hpp"
#include "bindings/py/function.hpp"
#include "bindings/registration.hpp"
#include "ombrelix/stats/benchmark_statistics.hpp"
#include "ombrelix/stats/price_path_statistics.hpp"
#include "ombrelix/stats/return_statistics.hpp"
#include "ombrelix/stats/shape_statistics.hpp"

namespace ombrelix::bindings {
namespace {

using List = std::vector<double>;
// Lists of numbers: a float64 array is read in place.
using Values = py::DoubleSequence;
using OfList = double (*)(std::span<const double>);
using OfListAndFloat = double (*)(std::span<const double>, double);
using OfTwoLists = double (*)(std::span<const double>, std::span<const double>);

// Arguments are converted in parameter order, so the first bad one is the one reported.
template <OfList Fn>
double of_list(const py::Args& a) {
    // The sequence is read in place when given a float64 array and passed to Fn as a
    // std::span<const double>.
    const Values x = a.get<Values>(0);
    return Fn(x);
}

// Default is baked in per registration; the signature text in docs::risk_metrics must state the
// same value.
template <OfListAndFloat Fn, double Default>
double of_list_and_float(const py::Args& a) {
    const Values x = a.get<Values>(0);
    // get_or returns Default only when argument 1 is absent; a present but bad argument is still
    // an argument error.
    const double parameter = a.get_or<double>(1, Default);
    return Fn(x, parameter);
}

template <OfTwoLists Fn>
double of_two_lists(const py::Args& a) {
    // Both sequences are converted before Fn runs, the first before the second, so the first bad
    // one is reported.
    const Values x = a.get<Values>(0);
    const Values y = a.get<Values>(1);
    return Fn(x, y);
}

// Three arguments: two sequences, then an optional risk-free rate defaulting to 0.0.
double treynor_ratio(const py::Args& a) {
    const Values r = a.get<Values>(0);
    const Values b = a.get<Values>(1);
    const double rfr = a.get_or<double>(2, 0.0);
    return stats::treynor_ratio(r, b, rfr);
}

// A sequence goes in and a list comes out, unlike the double-returning wrappers.
List returns(const py::Args& a) {
    const Values prices = a.get<Values>(0);
    return stats::returns(prices);
}

}  // namespace

// Each builtin takes its name, signature and text from docs::risk_metrics, so a renamed or added
// builtin needs its entry there.
void register_risk_metrics(py::ModuleBuilder& m) {
    namespace doc = docs::risk_metrics;
    // 365.0 is periods_per_year for annualized_return and calmar_ratio; 0.95 is the confidence for
    // cvar and value_at_risk; 0.0 is the threshold or risk-free rate for the rest.
    m.add_function(documented<&of_list_and_float<&stats::annualized_return, 365.0>>(doc::annualized_return));
    m.add_function(documented<&of_two_lists<&stats::beta>>(doc::beta));
    m.add_function(documented<&of_list_and_float<&stats::calmar_ratio, 365.0>>(doc::calmar_ratio));
    m.add_function(documented<&of_two_lists<&stats::correlation>>(doc::correlation));
    m.add_function(documented<&of_list_and_float<&stats::cvar, 0.95>>(doc::cvar));
    m.add_function(documented<&of_two_lists<&stats::downside_capture>>(doc::downside_capture));
    m.add_function(documented<&of_two_lists<&stats::excess_return>>(doc::excess_return));
    m.add_function(documented<&of_two_lists<&stats::information_ratio>>(doc::information_ratio));
    m.add_function(documented<&of_list<&stats::kurtosis>>(doc::kurtosis));
    m.add_function(documented<&of_list<&stats::last_drawdown>>(doc::last_drawdown));
    m.add_function(documented<&of_list<&stats::max_drawdown>>(doc::max_drawdown));
    m.add_function(documented<&of_list<&stats::mean_return>>(doc::mean_return));
    m.add_function(documented<&of_list_and_float<&stats::omega_ratio, 0.0>>(doc::omega_ratio));
    m.add_function(documented<&of_list_and_float<&stats::pain_ratio, 0.0>>(doc::pain_ratio));
    m.add_function(documented<&of_list<&stats::profit_factor>>(doc::profit_factor));
    m.add_function(documented<&of_list<&stats::recovery_factor>>(doc::recovery_factor));
    m.add_function(documented<&returns>(doc::returns));
    m.add_function(documented<&of_list_and_float<&stats::sharpe_ratio, 0.0>>(doc::sharpe_ratio));
    m.add_function(documented<&of_list<&stats::skewness>>(doc::skewness));
    m.add_function(documented<&of_list_and_float<&stats::sortino_ratio, 0.0>>(doc::sortino_ratio));
    m.add_function(documented<&of_two_lists<&stats::tracking_error>>(doc::tracking_error));
    m.add_function(documented<&treynor_ratio>(doc::treynor_ratio));
    m.add_function(documented<&of_list<&stats::ulcer_index>>(doc::ulcer_index));
    m.add_function(documented<&of_two_lists<&stats::upside_capture>>(doc::upside_capture));
    m.add_function(documented<&of_list_and_float<&stats::value_at_risk, 0.95>>(doc::value_at_risk));
    m.add_function(documented<&of_list<&stats::volatility>>(doc::volatility));
    m.add_function(documented<&of_list<&stats::win_rate>>(doc::win_rate));
}

}  // namespace ombrelix::bindings
