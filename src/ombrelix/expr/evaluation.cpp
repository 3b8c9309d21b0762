/*
 * Evaluates checked conditions and expressions at the context's current block, reading field
 * values, field histories and custom functions. A per-call Evaluation walks the tree recursively:
 * each step returns only whether to continue, writes its value through an out parameter, and on
 * failure stores the error that result later turns into the returned Result. Arithmetic yields NaN
 * instead of failing. Aggregations cut a field's history to a window resolved against the clock
 * and reduce it with a metric function. The free functions at the end each build a fresh
 * Evaluation at call depth zero, and also read a field's current value or whole history.
 */
#include "ombrelix/expr/evaluation.hpp"

#include <algorithm>
#include <chrono>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "ombrelix/base/internal_fault.hpp"
#include "ombrelix/base/overloaded.hpp"
#include "ombrelix/expr/block_time.hpp"
#include "ombrelix/expr/metric_functions.hpp"
#include "ombrelix/expr/scalar_functions.hpp"
#include "ombrelix/expr/vector_functions.hpp"
#include "ombrelix/fields/global_field.hpp"
#include "ombrelix/num/decimal_math.hpp"
#include "ombrelix/stats/resample_timeseries.hpp"

namespace ombrelix::expr {
namespace {

using num::Decimal;
using stats::Timeseries;
using stats::Timestamp;

// The daily resampling period, 86,400 seconds.
constexpr stats::Duration kOneDay = std::chrono::seconds(86'400);

// Error messages prefer the registry's metric name and fall back to the field's debug text when
// the registry has none.
std::string metric_text(const fields::SimulationField& field, const EvaluationContext& context) {
    auto name = context.registry.metric_name(field);
    return name ? std::move(name).value() : field.debug_text();
}

ExprError series_error(stats::TimeseriesError error) { return ExprError(ExprError::Timeseries{std::move(error)}); }

// The operation's decimal result, NaN when it has none (overflow, division by zero, no decimal power).
[[gnu::noinline]] Decimal arithmetic(ArithmeticOperator op, const Decimal& a, const Decimal& b) {
    // Each checked operation leaves the optional empty when it has no result. value_or then turns
    // that into NaN, so for example 1 / 0 gives NaN and evaluation carries on rather than
    // stopping.
    std::optional<Decimal> result;
    switch (op) {
        case ArithmeticOperator::Add: result = a.checked_add(b); break;
        case ArithmeticOperator::Sub: result = a.checked_sub(b); break;
        case ArithmeticOperator::Mul: result = a.checked_mul(b); break;
        case ArithmeticOperator::Div: result = a.checked_div(b); break;
        case ArithmeticOperator::Pow: result = num::pow(a, b); break;
    }
    return result.value_or(Decimal::nan());
}

bool compare(ComparisonOperator op, const Decimal& a, const Decimal& b) {
    switch (op) {
        case ComparisonOperator::Eq: return a == b;
        case ComparisonOperator::Ne: return a != b;
        case ComparisonOperator::Lt: return a < b;
        case ComparisonOperator::Le: return a <= b;
        case ComparisonOperator::Gt: return a > b;
        case ComparisonOperator::Ge: return a >= b;
    }
    // Reached only when op holds a value outside the listed enumerators, in which case the
    // comparison is false.
    return false;
}

// The points of a series (instants increasing) within [begin, end], both included, found by binary search;
// none when begin is after end.
Result<Timeseries, stats::TimeseriesError> window_slice(std::span<const Timestamp> times,
                                                        std::span<const double> values,
                                                        std::optional<stats::Duration> sampling,
                                                        const record::UtcDateTime& begin,
                                                        const record::UtcDateTime& end) {
    // Widened to 128-bit nanoseconds so that instants beyond the 64-bit timestamp range still
    // compare without overflow.
    const __int128 from = epoch_nanoseconds(begin);
    const __int128 to = epoch_nanoseconds(end);
    const auto nanoseconds = [](Timestamp t) { return static_cast<__int128>(t.time_since_epoch().count()); };
    const auto first =
        std::partition_point(times.begin(), times.end(), [&](Timestamp t) { return nanoseconds(t) < from; });
    const auto last = std::partition_point(first, times.end(), [&](Timestamp t) { return nanoseconds(t) <= to; });
    const auto offset = static_cast<std::size_t>(first - times.begin());
    const auto count = static_cast<std::size_t>(last - first);
    return Timeseries::from_slices(times.subspan(offset, count), values.subspan(offset, count), sampling);
}

// The window's bounds as time-series instants. Every sample lies within their range, so a bound beyond it
// is moved to its end (and a window wholly beyond it becomes empty) without changing which samples fall
// inside.
std::pair<Timestamp, Timestamp> series_bounds(const record::UtcDateTime& begin, const record::UtcDateTime& end) {
    // Values outside the int64 range are pinned to its extremes.
    const auto clamp = [](__int128 nanoseconds) {
        const __int128 lowest = std::numeric_limits<std::int64_t>::min();
        const __int128 highest = std::numeric_limits<std::int64_t>::max();
        return Timestamp(stats::Duration(static_cast<std::int64_t>(std::clamp(nanoseconds, lowest, highest))));
    };
    const __int128 from = epoch_nanoseconds(begin);
    const __int128 to = epoch_nanoseconds(end);
    // A window lying wholly after or wholly before the representable instants returns max as begin
    // and min as end. That inverted pair selects no samples.
    if (from > std::numeric_limits<std::int64_t>::max() || to < std::numeric_limits<std::int64_t>::min()) {
        return {Timestamp::max(), Timestamp::min()};
    }
    return {clamp(from), clamp(to)};
}

// One evaluation. The recursion returns only whether to go on, its value through an out parameter and the
// first error kept here, so that each level of a deep tree costs little stack.
class Evaluation {
public:
    Evaluation(const Parameters& parameters, const EvaluationContext& context, unsigned call_depth)
        : parameters_(parameters), context_(context), call_depth_(call_depth) {}

    [[gnu::noinline]] bool condition(const BooleanExpression& node, Locals& locals, bool& out) {
        if (const auto* v = std::get_if<BooleanExpression::Comparison>(&node.node)) return comparison(*v, locals, out);
        if (const auto* v = std::get_if<BooleanExpression::Logical>(&node.node)) {
            if (!condition(*v->left, locals, out)) return false;
            // And stops at false, Or at true, without evaluating the right side.
            if (out == (v->op == LogicalOperator::Or)) return true;
            return condition(*v->right, locals, out);
        }
        if (const auto* v = std::get_if<BooleanExpression::Not>(&node.node)) {
            if (!condition(*v->operand, locals, out)) return false;
            out = !out;
            return true;
        }
        // Any other boolean node must be a literal, since std::get throws on a different
        // alternative.
        out = std::get<BooleanExpression::Literal>(node.node).value;
        return true;
    }

    [[gnu::noinline]] bool value(const Expression& node, Locals& locals, Decimal& out) {
        if (const auto* v = std::get_if<Expression::Literal>(&node.node)) {
            out = v->value;
            return true;
        }
        if (const auto* v = std::get_if<Expression::Arithmetic>(&node.node)) {
            Decimal right;
            // The left side is evaluated into out and the right into a local, then out is
            // overwritten with the result. An error on either side stops before any arithmetic.
            if (!value(*v->left, locals, out) || !value(*v->right, locals, right)) return false;
            out = arithmetic(v->op, out, right);
            return true;
        }
        if (const auto* v = std::get_if<Expression::Call>(&node.node)) return call(*v, locals, out);
        if (const auto* v = std::get_if<Expression::Identifier>(&node.node))
            return identifier(v->identifier, locals, out);
        // The only remaining alternative is taken to be an aggregation.
        return aggregation(std::get<Expression::Aggregation>(node.node), out);
    }

    // Runs statements in order until one returns (true with `returned` set) or an error stops them.
    bool statements(const std::vector<Statement>& body, Locals& locals, std::optional<Decimal>& returned) {
        for (const Statement& statement : body) {
            const bool ok =
                std::visit(Overloaded{
                               [&](const Statement::Assign& v) {
                                   Decimal result;
                                   if (!value(v.value, locals, result)) return false;
                                   // insert_or_assign lets a later assignment replace an earlier
                                   // value of the same local. Locals are shared across branches,
                                   // so an assignment inside a taken branch stays visible after
                                   // it.
                                   locals.insert_or_assign(v.variable, result);
                                   return true;
                               },
                               [&](const Statement::Return& v) {
                                   Decimal result;
                                   if (!value(v.value, locals, result)) return false;
                                   returned = result;
                                   return true;
                               },
                               [&](const Statement::IfElse& v) {
                                   bool taken = false;
                                   if (!condition(v.condition, locals, taken)) return false;
                                   // Only the taken branch runs, and a return inside it also ends
                                   // the enclosing loop through returned.
                                   return statements(taken ? v.then_branch : v.else_branch, locals, returned);
                               },
                           },
                           statement.node);
            // Stops at the first error, or after the first return even when that return sits in a
            // nested branch.
            if (!ok || returned) return ok;
        }
        return true;
    }

    bool custom_call(const CustomFunction& function, std::span<const Decimal> values, Decimal& out) {
        if (values.size() != function.args.size()) {
            return fail(ExprError::invalid_parameter_count(function.name, values.size(), function.args.size()));
        }
        // The depth is checked before the body runs, which caps nested custom calls, recursion
        // included, at kMaxCallDepth.
        if (call_depth_ >= kMaxCallDepth) return fail(ExprError::call_depth(kMaxCallDepth));
        // Each call starts with fresh locals holding only its arguments, so the caller's locals
        // are not visible inside. If a parameter name repeats, the later argument's value wins.
        Locals locals;
        for (std::size_t i = 0; i < values.size(); ++i) locals.insert_or_assign(function.args[i], values[i]);
        // The depth is restored after the body, whether the body succeeded or failed.
        ++call_depth_;
        std::optional<Decimal> returned;
        const bool ok = statements(function.statements, locals, returned);
        --call_depth_;
        if (!ok) return false;
        // Running off the end of the body without a return is an error.
        if (!returned) return fail(ExprError::no_return());
        out = *returned;
        return true;
    }

    template <class T>
    Result<T, ExprError> result(bool ok, T value) && {
        if (!ok) return err(std::move(*error_));
        return value;
    }

private:
    [[gnu::noinline]] bool comparison(const BooleanExpression::Comparison& node, Locals& locals, bool& out) {
        Decimal left, right;
        // Both sides are evaluated before comparing, with no short-circuit; with NaN operands the
        // result is whatever Decimal's operators give.
        if (!value(*node.left, locals, left) || !value(*node.right, locals, right)) return false;
        out = compare(node.op, left, right);
        return true;
    }

    [[gnu::noinline]] bool identifier(const IdentifierKind& identifier, const Locals& locals, Decimal& out) {
        // Locals are looked up before fields. A name missing from the map, such as one assigned
        // only in a branch that was not taken, is an undefined-local error.
        if (const std::string* name = identifier.local()) {
            const auto found = locals.find(*name);
            if (found == locals.end()) return fail(ExprError::undefined_local(*name));
            out = found->second;
            return true;
        }
        const fields::SimulationField* field = identifier.field();
        OMBRELIX_CHECK(field != nullptr, "evaluation met an identifier that was never checked");
        // Field reads go through field_value, so the global field yields elapsed years rather than
        // a recorded sample.
        return take(field_value(*field, context_), out);
    }

    [[gnu::noinline]] bool call(const Expression::Call& node, Locals& locals, Decimal& out) {
        // Arguments are evaluated left to right into a pre-sized vector, and the first error stops
        // the remaining ones.
        std::vector<Decimal> values(node.arguments.size());
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (!value(node.arguments[i], locals, values[i])) return false;
        }
        return apply(node.function, values, out);
    }

    // A scalar function of that arity, else a custom function, else an error.
    [[gnu::noinline]] bool apply(const std::string& function, std::span<const Decimal> values, Decimal& out) {
        if (const ScalarFunction* scalar = find_scalar_function(function, values.size())) {
            out = scalar->apply(values);
            return true;
        }
        if (const CustomFunction* custom = find_custom_function(function, values.size(), parameters_)) {
            return custom_call(*custom, values, out);
        }
        return fail(ExprError::undefined_function(function, values.size()));
    }

    [[gnu::noinline]] bool aggregation(const Expression::Aggregation& node, Decimal& out) {
        // The metric function is looked up by name, and a failed lookup becomes the evaluation's
        // error. When the metric argument is a one-argument call, its scalar function maps every
        // sample first, which takes the path that builds the whole history.
        auto function = lookup_metric_function(node.function);
        if (!function) return fail(std::move(function).error());
        const ScalarFunction* mapping = nullptr;
        if (const auto* call = std::get_if<MetricArgument::Call1>(&node.metric.variant())) {
            auto scalar = lookup_scalar_function(call->function, 1);
            if (!scalar) return fail(std::move(scalar).error());
            mapping = *scalar;
        }
        const fields::SimulationField* field = node.metric.identifier().field();
        OMBRELIX_CHECK(field != nullptr, "an aggregation over an identifier that is not a field");

        std::optional<Timeseries> slice;
        if (mapping == nullptr) {
            if (!window_of_history(*field, (*function)->resample_daily, node.window, slice)) return false;
        } else {
            if (!window_of_mapped_series(*field, *mapping, (*function)->resample_daily, node.window, slice))
                return false;
        }
        double reduced = 0.0;
        // The reduction works on doubles, and its result is converted back to Decimal.
        if (!take((*function)->apply(*slice), reduced)) return false;
        out = Decimal::from_f64(reduced);
        return true;
    }

    // The window of the field's history (resampled daily where asked), found by binary search in the
    // sample times: the same series as the whole history cut to the window, without building the history.
    bool window_of_history(const fields::SimulationField& field, bool daily, const Window& window,
                           std::optional<Timeseries>& out) {
        // A field with no recorded history fails as a missing metric, named through metric_text.
        const FieldHistory* history = context_.metrics.find(field);
        if (history == nullptr) return fail(ExprError::missing_metric(metric_text(field, context_)));
        std::span<const Timestamp> times;
        if (!take(history->times(context_.clock), times)) return false;
        // The binary searches in window_slice rely on increasing times, so non-increasing times
        // fail here as a timeseries error.
        if (!history->times_increase()) return fail(series_error(stats::TimeseriesError::not_increasing()));
        record::UtcDateTime begin, end;
        if (!bounds(window, begin, end)) return false;
        if (daily) {
            // Daily resampling takes the window bounds clamped into the timestamp range, which
            // series_bounds does without changing which samples fall inside.
            const auto [from, to] = series_bounds(begin, end);
            return take_series(stats::resample_window(times, history->values(), kOneDay, from, to), out);
        }
        return take_series(window_slice(times, history->values(), std::nullopt, begin, end), out);
    }

    // The whole history mapped through a scalar function, resampled daily where asked, then cut.
    bool window_of_mapped_series(const fields::SimulationField& field, const ScalarFunction& mapping, bool daily,
                                 const Window& window, std::optional<Timeseries>& out) {
        auto history = metric_timeseries(field, context_);
        if (!history) return fail(std::move(history).error());
        Timeseries series = std::move(history).value();
        std::vector<Decimal> decimals;
        decimals.reserve(series.len());
        for (double v : series.values()) decimals.push_back(Decimal::from_f64(v));
        // The decimals are passed as a one-element span of argument vectors, that is, as the
        // single argument of the vector form of the mapping.
        const std::vector<Decimal> mapped = apply_vector_function(mapping, std::span(&decimals, 1));
        std::vector<double> values;
        values.reserve(mapped.size());
        for (const Decimal& d : mapped) values.push_back(d.to_f64());
        // Rebuilt on the original timestamps and sampling, with the mapped values.
        auto mapped_series =
            Timeseries::from_timestamp_slice(series.timestamps(), std::move(values), series.sampling());
        if (!mapped_series) return fail(series_error(std::move(mapped_series).error()));
        series = std::move(mapped_series).value();
        if (daily) {
            // The whole mapped series is resampled before cutting, so the cut below works on daily
            // points.
            auto resampled = stats::resample_timeseries(series, kOneDay);
            if (!resampled) return fail(series_error(std::move(resampled).error()));
            series = std::move(resampled).value();
        }
        record::UtcDateTime begin, end;
        if (!bounds(window, begin, end)) return false;
        return take_series(window_slice(series.timestamps(), series.values(), series.sampling(), begin, end), out);
    }

    // The instants the window's bounds stand for at the current block.
    bool bounds(const Window& window, record::UtcDateTime& begin, record::UtcDateTime& end) {
        // Both bounds are resolved against the clock, begin first; a failure on begin skips end.
        return take(reference_time(window.begin, context_.clock), begin) &&
               take(reference_time(window.end, context_.clock), end);
    }

    template <class T>
    bool take(Result<T, ExprError> result, T& out) {
        if (!result) return fail(std::move(result).error());
        out = std::move(result).value();
        return true;
    }
    bool take_series(Result<Timeseries, stats::TimeseriesError> result, std::optional<Timeseries>& out) {
        if (!result) return fail(series_error(std::move(result).error()));
        out = std::move(result).value();
        return true;
    }

    // Stores the error and returns false, so callers can write return fail(...) in one step.
    bool fail(ExprError error) {
        error_ = std::move(error);
        return false;
    }

    const Parameters& parameters_;
    const EvaluationContext& context_;
    unsigned call_depth_;
    std::optional<ExprError> error_;
};

}  // namespace

Result<bool, ExprError> evaluate(const Condition& condition, const SealedParameters& sealed,
                                 const EvaluationContext& context) {
    // A condition checked against other parameters is rejected before any evaluation.
    if (condition.parameter_signature != sealed.signature()) return err(ExprError::invalid_signature());
    Locals locals;
    return eval_condition(condition.tree, sealed.internal(), context, locals);
}

Result<bool, ExprError> eval_condition(const BooleanExpression& tree, const Parameters& parameters,
                                       const EvaluationContext& context, Locals& locals) {
    // Each entry point builds its own Evaluation at depth zero, so call depth and errors never
    // carry over between calls.
    Evaluation evaluation(parameters, context, 0);
    bool out = false;
    const bool ok = evaluation.condition(tree, locals, out);
    return std::move(evaluation).result(ok, out);
}

Result<Decimal, ExprError> eval_expression(const Expression& expression, const Parameters& parameters,
                                           const EvaluationContext& context, Locals& locals) {
    Evaluation evaluation(parameters, context, 0);
    Decimal out;
    const bool ok = evaluation.value(expression, locals, out);
    return std::move(evaluation).result(ok, out);
}

Result<Decimal, ExprError> call_custom_function(const CustomFunction& function, std::span<const Decimal> values,
                                                const Parameters& parameters, const EvaluationContext& context) {
    Evaluation evaluation(parameters, context, 0);
    Decimal out;
    const bool ok = evaluation.custom_call(function, values, out);
    return std::move(evaluation).result(ok, out);
}

Result<Decimal, ExprError> field_value(const fields::SimulationField& field, const EvaluationContext& context) {
    // The global field's value is the clock's elapsed years, converted from a double.
    if (field.field().as<fields::GlobalField>() != nullptr) return Decimal::from_f64(elapsed_years(context.clock));
    return current_metric_value(field, context);
}

Result<Decimal, ExprError> current_metric_value(const fields::SimulationField& field,
                                                const EvaluationContext& context) {
    const FieldHistory* history = context.metrics.find(field);
    if (history == nullptr || history->samples().empty()) {
        return err(ExprError::missing_metric(metric_text(field, context)));
    }
    const std::uint64_t block = context.clock.current_block();
    // The newest sample must come from the previous block: at block 5 the expected block is 4, and
    // at block 0 it is 0. Any other newest block fails as not available, reporting both numbers.
    const std::uint64_t expected = block == 0 ? 0 : block - 1;
    const MetricSample& newest = history->samples().back();
    if (newest.block != expected) {
        return err(ExprError::metric_not_available(metric_text(field, context), expected, newest.block));
    }
    return newest.value;
}

Result<Timeseries, ExprError> metric_timeseries(const fields::SimulationField& field,
                                                const EvaluationContext& context) {
    const FieldHistory* history = context.metrics.find(field);
    if (history == nullptr) return err(ExprError::missing_metric(metric_text(field, context)));
    const std::span<const Timestamp> times = OMBRELIX_TRY(history->times(context.clock));
    // Built with no sampling, and a construction failure is wrapped as a timeseries error.
    auto series = Timeseries::from_slices(times, history->values(), std::nullopt);
    if (!series) return err(series_error(std::move(series).error()));
    return std::move(series).value();
}

}  // namespace ombrelix::expr
