// The risk_metrics submodule: the list statistics of returns, prices and benchmarks, one builtin each.
#include <span>
#include <vector>

#include "bindings/py/function.hpp"
#include "bindings/registration.hpp"
#include "ombrelix/stats/benchmark_statistics.hpp"
#include "ombrelix/stats/price_path_statistics.hpp"
#include "ombrelix/stats/return_statistics.hpp"
#include "ombrelix/stats/shape_statistics.hpp"

namespace ombrelix::bindings {
namespace {

using List = std::vector<double>;
using OfList = double (*)(std::span<const double>);
using OfListAndFloat = double (*)(std::span<const double>, double);
using OfTwoLists = double (*)(std::span<const double>, std::span<const double>);

// Arguments are converted in parameter order, so the first bad one is the one reported.
template <OfList Fn>
double of_list(const py::Args& a) {
    // Copies the sequence into a vector; the vector converts implicitly to the std::span the stats
    // function takes.
    const List x = a.get<List>(0);
    return Fn(x);
}

// Default is a floating-point non-type template parameter (C++20), so each registration carries
// its own default. get_or uses it only when argument 1 is absent.
template <OfListAndFloat Fn, double Default>
double of_list_and_float(const py::Args& a) {
    const List x = a.get<List>(0);
    // The default here and the "=…" in the signature text passed beside it are separate values and
    // must be kept equal by hand.
    const double parameter = a.get_or<double>(1, Default);
    return Fn(x, parameter);
}

template <OfTwoLists Fn>
double of_two_lists(const py::Args& a) {
    // The two lists are converted in full before Fn runs, so any length check between them belongs
    // to Fn.
    const List x = a.get<List>(0);
    const List y = a.get<List>(1);
    return Fn(x, y);
}

// The only three-argument builtin here, so it cannot use the shared wrappers.
double treynor_ratio(const py::Args& a) {
    const List r = a.get<List>(0);
    const List b = a.get<List>(1);
    // The risk-free rate defaults to 0.0, matching "rfr=0.0" in its signature text.
    const double rfr = a.get_or<double>(2, 0.0);
    return stats::treynor_ratio(r, b, rfr);
}

// Returns a list rather than a double, which OfList cannot express, hence its own wrapper.
List returns(const py::Args& a) {
    const List prices = a.get<List>(0);
    return stats::returns(prices);
}

}  // namespace

// Each wrapper fixes the Python signature shape: of_list one list, of_two_lists two lists,
// of_list_and_float a list and an optional float.
void fill_risk_metrics(py::ModuleBuilder& m) {
    using py::function;
    // 365.0 is the default periods_per_year, given once in the template argument and once in the
    // signature text.
    m.add_function(function<&of_list_and_float<&stats::annualized_return, 365.0>>(
        "annualized_return", "(returns, periods_per_year=365.0)", "Annualized return (geometric compounding)."));
    m.add_function(function<&of_two_lists<&stats::beta>>("beta", "(returns, benchmark)", "CAPM Beta."));
    m.add_function(function<&of_list_and_float<&stats::calmar_ratio, 365.0>>(
        "calmar_ratio", "(returns, periods_per_year=365.0)", "Calmar ratio: annualized return / max drawdown."));
    m.add_function(function<&of_two_lists<&stats::correlation>>("correlation", "(a, b)", "Pearson correlation coefficient."));
    // cvar and value_at_risk both default confidence to 0.95.
    m.add_function(function<&of_list_and_float<&stats::cvar, 0.95>>(
        "cvar", "(returns, confidence=0.95)", "Conditional Value at Risk (Expected Shortfall)."));
    m.add_function(function<&of_two_lists<&stats::downside_capture>>("downside_capture", "(returns, benchmark)",
                                                                     "Downside capture ratio."));
    m.add_function(function<&of_two_lists<&stats::excess_return>>("excess_return", "(returns, benchmark)",
                                                                  "Excess return vs benchmark."));
    m.add_function(function<&of_two_lists<&stats::information_ratio>>(
        "information_ratio", "(returns, benchmark)", "Information ratio: excess return / tracking error."));
    m.add_function(function<&of_list<&stats::kurtosis>>("kurtosis", "(returns)", "Excess kurtosis (normal = 0)."));
    // last_drawdown, max_drawdown, recovery_factor and ulcer_index read their list as prices, not
    // as returns.
    m.add_function(function<&of_list<&stats::last_drawdown>>("last_drawdown", "(prices)",
                                                             "Last (current) drawdown from all-time high."));
    m.add_function(function<&of_list<&stats::max_drawdown>>("max_drawdown", "(prices)",
                                                            "Maximum drawdown from a price series."));
    m.add_function(function<&of_list<&stats::mean_return>>("mean_return", "(returns)", "Mean return."));
    m.add_function(function<&of_list_and_float<&stats::omega_ratio, 0.0>>(
        "omega_ratio", "(returns, threshold=0.0)", "Omega ratio: gains / losses above/below threshold."));
    // pain_ratio takes prices although it goes through the same list-and-float wrapper as the
    // return-based ratios.
    m.add_function(function<&of_list_and_float<&stats::pain_ratio, 0.0>>(
        "pain_ratio", "(prices, rfr=0.0)", "Pain ratio: excess return / ulcer index."));
    m.add_function(function<&of_list<&stats::profit_factor>>("profit_factor", "(returns)",
                                                             "Profit factor: gross profits / gross losses."));
    m.add_function(function<&of_list<&stats::recovery_factor>>("recovery_factor", "(prices)",
                                                               "Recovery factor: total return / max drawdown."));
    m.add_function(function<&returns>("returns", "(prices)", "Compute simple returns from prices."));
    m.add_function(function<&of_list_and_float<&stats::sharpe_ratio, 0.0>>(
        "sharpe_ratio", "(returns, risk_free_rate=0.0)", "Sharpe ratio: (mean return - rfr) / volatility."));
    m.add_function(function<&of_list<&stats::skewness>>("skewness", "(returns)",
                                                        "Sample skewness (adjusted Fisher-Pearson)."));
    // Both the ratio and the default of risk_free_rate follow the same pattern as sharpe_ratio.
    m.add_function(function<&of_list_and_float<&stats::sortino_ratio, 0.0>>(
        "sortino_ratio", "(returns, risk_free_rate=0.0)", "Sortino ratio with correct TDD (divides by N, not n_neg)."));
    m.add_function(function<&of_two_lists<&stats::tracking_error>>("tracking_error", "(returns, benchmark)",
                                                                   "Tracking error vs benchmark."));
    m.add_function(function<&treynor_ratio>("treynor_ratio", "(returns, benchmark, rfr=0.0)",
                                            "Treynor ratio: excess return / beta."));
    m.add_function(function<&of_list<&stats::ulcer_index>>("ulcer_index", "(prices)",
                                                           "Ulcer index: sqrt(mean of squared drawdowns)."));
    m.add_function(function<&of_two_lists<&stats::upside_capture>>("upside_capture", "(returns, benchmark)",
                                                                   "Upside capture ratio."));
    m.add_function(function<&of_list_and_float<&stats::value_at_risk, 0.95>>(
        "value_at_risk", "(returns, confidence=0.95)", "Historical Value at Risk."));
    m.add_function(function<&of_list<&stats::volatility>>("volatility", "(returns)",
                                                          "Volatility (sample standard deviation)."));
    m.add_function(function<&of_list<&stats::win_rate>>("win_rate", "(returns)", "Win rate: fraction of positive returns."));
}

}  // namespace ombrelix::bindings
