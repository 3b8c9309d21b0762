/*
 * Builds the expression language's own failures and turns any ExprError into text or into the
 * general Error. Each named constructor formats its fixed message with fmt and wraps it, with its
 * kind, through failure(). failure_kind() tells these failures apart from the wrapped parse,
 * field, time-series, clock and initialisation errors. text() picks the message of whichever
 * alternative is held, and to_error() builds on text() except for the clock's error.
 */
#include "ombrelix/expr/expr_error.hpp"

#include <fmt/format.h>

#include "ombrelix/base/overloaded.hpp"

namespace ombrelix::expr {
namespace {

// Every named constructor below goes through here, so a kind and its message always travel
// together in one Failure alternative.
ExprError failure(FailureKind kind, std::string message) {
    return ExprError(ExprError::Failure{kind, std::move(message)});
}

// A NotInitialized error carries no message of its own, so text() supplies this fixed one and
// to_error() lays it as context over any cause.
constexpr std::string_view kNotInitialized =
    "Condition is not initialized. Call ensure_initialized first or use eval with a context.";

}  // namespace

// Used for a call that matches neither a scalar nor a custom function of that arity, so the
// argument count is part of the text.
ExprError ExprError::undefined_function(std::string_view name, std::size_t arguments) {
    return failure(FailureKind::UndefinedFunction,
                   fmt::format("Undefined function {} (with {} arguments)", name, arguments));
}

ExprError ExprError::undefined_scalar_function(std::string_view name, std::size_t arguments) {
    return failure(FailureKind::UndefinedScalarFunction,
                   fmt::format("Undefined scalar function '{}' (with {} arguments)", name, arguments));
}

ExprError ExprError::undefined_metric_function(std::string_view name) {
    return failure(FailureKind::UndefinedMetricFunction, fmt::format("Undefined metric function '{}'", name));
}

ExprError ExprError::undefined_custom_function(std::string_view name, std::size_t arguments) {
    return failure(FailureKind::UndefinedCustomFunction,
                   fmt::format("Undefined custom scalar function '{}' (with {} arguments)", name, arguments));
}

ExprError ExprError::local_aggregation() {
    return failure(FailureKind::LocalAggregation, "Local identifier not supported; Vec is required for aggregation");
}

ExprError ExprError::invalid_signature() {
    return failure(FailureKind::InvalidSignature, "Invalid parameter signature; parameters could be corrupted");
}

ExprError ExprError::undefined_local(std::string_view name) {
    return failure(FailureKind::UndefinedLocal, fmt::format("Undefined local variable '{}", name));
}

ExprError ExprError::missing_metric(std::string_view metric) {
    return failure(FailureKind::MissingMetric, fmt::format("Metric name {} does not exist in simulation", metric));
}

// With metric X, block 7 and last 5 the text reads "No metric X available in block 7, last
// available in block 5".
ExprError ExprError::metric_not_available(std::string_view metric, std::uint64_t block, std::uint64_t last) {
    return failure(FailureKind::MetricNotAvailable,
                   fmt::format("No metric {} available in block {}, last available in block {}", metric, block, last));
}

ExprError ExprError::invalid_parameter_count(std::string_view name, std::size_t found, std::size_t expected) {
    return failure(FailureKind::InvalidParameterCount,
                   fmt::format("Invalid number of parameter for `{}`; found {}, expected {}", name, found, expected));
}

ExprError ExprError::no_return() { return failure(FailureKind::NoReturn, "No return on path"); }

ExprError ExprError::call_depth(unsigned limit) {
    return failure(FailureKind::CallDepth, fmt::format("Custom function call depth exceeds {}", limit));
}

ExprError ExprError::not_implemented(std::string_view name) {
    return failure(FailureKind::NotImplemented, fmt::format("function {} not yet implemented", name));
}

ExprError ExprError::inconsistent_sampling() {
    return failure(FailureKind::InconsistentSampling, "Inconsistent sampling");
}

// The only constructor whose whole text comes from the caller, unchanged.
ExprError ExprError::time_out_of_range(std::string message) {
    return failure(FailureKind::TimeOutOfRange, std::move(message));
}

ExprError ExprError::older_sample(std::uint64_t block, std::uint64_t newest) {
    return failure(FailureKind::OlderSample,
                   fmt::format("sample of block {} is older than the newest, block {}", block, newest));
}

// Empty for every wrapped alternative, so a caller can match on a kind only for the language's own
// failures.
std::optional<FailureKind> ExprError::failure_kind() const {
    if (const auto* f = as<Failure>()) return f->kind;
    return std::nullopt;
}

// One branch per alternative of the variant: wrapped errors give their own text, the clock's error
// its message, a Failure its stored message.
std::string ExprError::text() const {
    return std::visit(Overloaded{
                          [](const Parse& e) { return e.error.text(); },
                          [](const FieldParse& e) { return e.error.text(); },
                          [](const Timeseries& e) { return e.error.text(); },
                          [](const Clock& e) { return e.error.message(); },
                          [](const NotInitialized&) { return std::string(kNotInitialized); },
                          [](const Failure& e) { return e.message; },
                      },
                      kind());
}

Error ExprError::to_error() const {
    // The clock's error is returned as it came, with no text of this error added over it.
    if (const auto* clock = as<Clock>()) return clock->error;
    // A NotInitialized without a cause skips this branch and falls through to the general case
    // below.
    if (const auto* not_initialized = as<NotInitialized>(); not_initialized && not_initialized->cause) {
        // The initialisation failure stays the root error, with the fixed not-initialized text
        // added as its context.
        return Error(*not_initialized->cause).context(text());
    }
    // Every other case becomes an Error with this error as its source and text() as its message.
    return Error::from_source(*this, text());
}

}  // namespace ombrelix::expr
