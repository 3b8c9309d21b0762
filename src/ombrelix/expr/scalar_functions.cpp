/*
 * Holds the built-in scalar functions as a fixed table of name, arity and compute pointer. `apply`
 * checks for NaN arguments before any compute function runs. The two lookups scan the table for an
 * exact match of name and arity; one returns null on a miss, the other an error.
 */
#include "ombrelix/expr/scalar_functions.hpp"

#include <algorithm>
#include <optional>

#include "ombrelix/num/decimal_math.hpp"

namespace ombrelix::expr {
namespace {

using num::Decimal;
using Args = std::span<const Decimal>;

// The math routines that return an optional give no value when there is no decimal result; that
// case becomes NaN here.
Decimal or_nan(const std::optional<Decimal>& value) { return value.value_or(Decimal::nan()); }

// The Uniswap V3 price base: the double 1.0001 as a decimal.
Decimal tick_base() {
    // The conversion runs once, on the first call, and every later call returns the stored value.
    static const Decimal base = Decimal::from_f64(1.0001);
    return base;
}

// The lambdas capture nothing, so each converts to the plain function pointer `compute`; entries
// that can have no decimal result go through or_nan. For equal arguments min and max return the
// first one.
constexpr ScalarFunction kScalarFunctions[] = {
    {"ln", 1, [](Args a) { return or_nan(num::ln(a[0])); }},
    {"min", 2, [](Args a) { return a[1] < a[0] ? a[1] : a[0]; }},
    {"max", 2, [](Args a) { return a[1] > a[0] ? a[1] : a[0]; }},
    {"abs", 1, [](Args a) { return a[0].abs(); }},
    {"exp", 1, [](Args a) { return or_nan(num::exp(a[0])); }},
    {"pow", 2, [](Args a) { return or_nan(num::pow(a[0], a[1])); }},
    {"log", 2, [](Args a) { return or_nan(num::log_base(a[0], a[1])); }},
    {"erf", 1, [](Args a) { return num::erf(a[0]); }},
    {"sqrt", 1, [](Args a) { return or_nan(num::sqrt(a[0])); }},
    {"log10", 1, [](Args a) { return or_nan(num::log10(a[0])); }},
    {"normal_cdf", 1, [](Args a) { return num::normal_cdf(a[0]); }},
    {"@uniswap_v3_tick_to_spot", 1, [](Args a) { return or_nan(num::pow(tick_base(), a[0])); }},
};

}  // namespace

Decimal ScalarFunction::apply(std::span<const Decimal> arguments) const {
    // The NaN check comes before compute, so no compute function ever sees NaN: min(NaN, 1) gives
    // NaN, not 1.
    if (std::any_of(arguments.begin(), arguments.end(), [](const Decimal& d) { return d.is_nan(); })) {
        return Decimal::nan();
    }
    return compute(arguments);
}

const ScalarFunction* find_scalar_function(std::string_view name, std::size_t arguments) {
    // Both name and arity must match, so a known name called with the wrong number of arguments is
    // not found.
    for (const ScalarFunction& function : kScalarFunctions) {
        if (function.name == name && function.arity == arguments) return &function;
    }
    return nullptr;
}

Result<const ScalarFunction*, ExprError> lookup_scalar_function(std::string_view name, std::size_t arguments) {
    if (const ScalarFunction* function = find_scalar_function(name, arguments)) return function;
    return err(ExprError::undefined_scalar_function(name, arguments));
}

}  // namespace ombrelix::expr
