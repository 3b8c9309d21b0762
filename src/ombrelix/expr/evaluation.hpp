#pragma once
// Evaluation of a checked condition at the clock's current block, against the values the simulation
// recorded and the clock; it changes nothing. Numbers are decimals whose NaN stands for a missing or
// undefined value: arithmetic failures give NaN and comparisons with NaN are false (true for Ne); only
// missing data, undefined names and the failures of the clock and the time-series code are errors.
#include <span>
#include <string>
#include <unordered_map>

#include "ombrelix/base/result.hpp"
#include "ombrelix/core/block_clock.hpp"
#include "ombrelix/expr/boolean_expression.hpp"
#include "ombrelix/expr/condition.hpp"
#include "ombrelix/expr/custom_function.hpp"
#include "ombrelix/expr/expr_error.hpp"
#include "ombrelix/expr/metric_history.hpp"
#include "ombrelix/expr/parameters.hpp"
#include "ombrelix/fields/simulator_registry.hpp"
#include "ombrelix/stats/timeseries.hpp"

namespace ombrelix::expr {

struct EvaluationContext {
    const core::BlockClock& clock;              // its current block is the block evaluated
    const fields::SimulatorRegistry& registry;  // names fields in messages
    const MetricHistory& metrics;
};

using Locals = std::unordered_map<std::string, num::Decimal>;

// Custom functions may call each other this deep ("Custom function call depth exceeds 64").
inline constexpr unsigned kMaxCallDepth = 64;

// The condition with empty locals, after checking that it was checked against these parameters
// ("Invalid parameter signature; parameters could be corrupted").
Result<bool, ExprError> evaluate(const Condition& condition, const SealedParameters& sealed,
                                 const EvaluationContext& context);

Result<bool, ExprError> eval_condition(const BooleanExpression& tree, const Parameters& parameters,
                                       const EvaluationContext& context, Locals& locals);
Result<num::Decimal, ExprError> eval_expression(const Expression& expression, const Parameters& parameters,
                                                const EvaluationContext& context, Locals& locals);
// Binds the values to the function's parameters in fresh locals and runs its body to the first return.
Result<num::Decimal, ExprError> call_custom_function(const CustomFunction& function,
                                                     std::span<const num::Decimal> values, const Parameters& parameters,
                                                     const EvaluationContext& context);

// A global field: the years elapsed since the first block; any other: its current metric value.
Result<num::Decimal, ExprError> field_value(const fields::SimulationField& field, const EvaluationContext& context);
// The newest sample, which must be the previous block's (block 0's at block 0).
Result<num::Decimal, ExprError> current_metric_value(const fields::SimulationField& field,
                                                     const EvaluationContext& context);
// Every sample at its block's time, without sampling period.
Result<stats::Timeseries, ExprError> metric_timeseries(const fields::SimulationField& field,
                                                       const EvaluationContext& context);

}  // namespace ombrelix::expr
