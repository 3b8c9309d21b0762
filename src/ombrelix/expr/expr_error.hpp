#pragma once
// The one error of the expression language: a condition text that does not parse, an identifier that is
// no simulation field, the failures of the clock and of the time-series code met while evaluating (kept
// whole), and the language's own failures, each with its fixed text.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/variant_error.hpp"
#include "ombrelix/expr/parse_error.hpp"
#include "ombrelix/fields/field_parse_error.hpp"
#include "ombrelix/stats/timeseries_error.hpp"

namespace ombrelix::expr {

enum class FailureKind : std::uint8_t {
    UndefinedFunction,        // a call of neither a scalar nor a custom function of that arity
    UndefinedScalarFunction,  // the scalar table has no such name and arity
    UndefinedMetricFunction,  // the metric table has no such name
    UndefinedCustomFunction,  // the parameters hold no such custom function
    LocalAggregation,         // an aggregation over a local variable
    InvalidSignature,         // a condition used with other sealed parameters than its own
    UndefinedLocal,           // a local variable read before it was set
    MissingMetric,            // a field the simulation never recorded
    MetricNotAvailable,       // a field without a sample of the previous block
    InvalidParameterCount,    // a custom function called with another number of values
    NoReturn,                 // a custom function that ends without returning
    CallDepth,                // custom functions calling each other too deep
    NotImplemented,           // a reserved metric function
    InconsistentSampling,     // a rolling metric over a series without sampling
    TimeOutOfRange,           // a time that no date (or no time-series instant) can hold
    OlderSample,              // a sample recorded out of block order
};

struct ExprErrorKinds {
    struct Parse {
        ParseError error;
        friend bool operator==(const Parse&, const Parse&) = default;
    };
    struct FieldParse {
        fields::ContextualFieldParseError error;
        friend bool operator==(const FieldParse&, const FieldParse&) = default;
    };
    struct Timeseries {
        stats::TimeseriesError error;
        friend bool operator==(const Timeseries&, const Timeseries&) = default;
    };
    // The clock's own failure (a block it has no time for), unchanged.
    struct Clock {
        Error error;
        friend bool operator==(const Clock&, const Clock&) = default;
    };
    // A condition evaluated although its initialisation failed; that failure as the cause.
    struct NotInitialized {
        std::optional<Error> cause;
        friend bool operator==(const NotInitialized&, const NotInitialized&) = default;
    };
    struct Failure {
        FailureKind kind;
        std::string message;
        friend bool operator==(const Failure&, const Failure&) = default;
    };
    using Kind = std::variant<Parse, FieldParse, Timeseries, Clock, NotInitialized, Failure>;
};

class ExprError : public VariantError<ExprErrorKinds> {
public:
    using VariantError::VariantError;

    // "Undefined function NAME (with N arguments)".
    static ExprError undefined_function(std::string_view name, std::size_t arguments);
    // "Undefined scalar function 'NAME' (with N arguments)".
    static ExprError undefined_scalar_function(std::string_view name, std::size_t arguments);
    // "Undefined metric function 'NAME'".
    static ExprError undefined_metric_function(std::string_view name);
    // "Undefined custom scalar function 'NAME' (with N arguments)".
    static ExprError undefined_custom_function(std::string_view name, std::size_t arguments);
    static ExprError local_aggregation();
    static ExprError invalid_signature();
    // "Undefined local variable 'NAME" (no closing quote).
    static ExprError undefined_local(std::string_view name);
    // "Metric name NAME does not exist in simulation".
    static ExprError missing_metric(std::string_view metric);
    // "No metric NAME available in block B, last available in block L".
    static ExprError metric_not_available(std::string_view metric, std::uint64_t block, std::uint64_t last);
    // "Invalid number of parameter for `NAME`; found N, expected M".
    static ExprError invalid_parameter_count(std::string_view name, std::size_t found, std::size_t expected);
    static ExprError no_return();
    static ExprError call_depth(unsigned limit);
    // "function NAME not yet implemented".
    static ExprError not_implemented(std::string_view name);
    static ExprError inconsistent_sampling();
    static ExprError time_out_of_range(std::string message);
    static ExprError older_sample(std::uint64_t block, std::uint64_t newest);

    // The failure's kind when it is one of the language's own failures.
    std::optional<FailureKind> failure_kind() const;

    // The parse error's, the field error's ("<error> in '<text>' starting at position N"), the time
    // series', the clock's or the fixed text.
    std::string text() const;
    // The general error value: the text with this error as its source (the clock's error as it came, a
    // failed initialisation as the cause of "Condition is not initialized. ...").
    Error to_error() const;
};

}  // namespace ombrelix::expr
