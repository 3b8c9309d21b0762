/*
 * Initialises a condition cell lazily and evaluates it. Initialisation seals parameters, builds
 * the condition, collects its fields and stores everything behind a shared pointer. eval runs that
 * initialisation before each evaluation.
 */
#include "ombrelix/expr/condition_cell.hpp"

#include "ombrelix/expr/collect_fields.hpp"

namespace ombrelix::expr {

Result<void, ExprError> ConditionCell::ensure_initialized(const core::BlockClock& clock,
                                                          const fields::SimulatorRegistry& registry) {
    // Checked before clock.start_time() is read, so an initialised cell never consults the clock
    // again.
    if (initialized_) return {};
    return ensure_initialized(clock.start_time(), registry);
}

Result<void, ExprError> ConditionCell::ensure_initialized(const record::UtcDateTime& start_time,
                                                          const fields::SimulatorRegistry& registry) {
    if (initialized_) return {};
    SealedParameters sealed = SealedParameters::seal({}, registry, start_time);
    Condition condition = OMBRELIX_TRY(Condition::create(text_, sealed));
    const std::vector<CollectedField> collected = OMBRELIX_TRY(collect_fields(condition, sealed));
    // Assigned only after every step has succeeded, so a failure leaves the cell uninitialised and
    // a later call tries again.
    initialized_ = std::make_shared<const InitializedCondition>(
        InitializedCondition{std::move(condition), std::move(sealed), required_fields(collected)});
    return {};
}

Result<bool, ExprError> ConditionCell::eval(const EvaluationContext& context) {
    if (auto initialization = ensure_initialized(context.clock, context.registry); !initialization) {
        // The initialisation's error is kept as the cause of the returned error.
        return err(ExprError(ExprError::NotInitialized{std::move(initialization).error().to_error()}));
    }
    return evaluate(initialized_->condition, initialized_->sealed, context);
}

}  // namespace ombrelix::expr
