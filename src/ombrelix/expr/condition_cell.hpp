#pragma once
// The condition of an event action as its owner keeps it: the text, and once initialised (at its first
// use, when the run's first block time and field registry are known) the checked condition, the sealed
// parameters and the fields the simulation must record for it. Copies share the initialised condition.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ombrelix/base/result.hpp"
#include "ombrelix/core/block_clock.hpp"
#include "ombrelix/expr/condition.hpp"
#include "ombrelix/expr/evaluation.hpp"
#include "ombrelix/expr/expr_error.hpp"
#include "ombrelix/expr/required_field.hpp"
#include "ombrelix/fields/simulator_registry.hpp"

namespace ombrelix::expr {

class ConditionCell {
public:
    explicit ConditionCell(std::string text) : text_(std::move(text)) {}

    const std::string& text() const noexcept { return text_; }
    const InitializedCondition* initialized() const noexcept { return initialized_.get(); }

    // Once: seals the parameters (the clock's first block time, no custom function, a copy of the
    // registry), parses and checks the text and collects its fields. A failure leaves the cell
    // uninitialised; an initialised cell is left as it is.
    Result<void, ExprError> ensure_initialized(const core::BlockClock& clock,
                                               const fields::SimulatorRegistry& registry);
    // The same with the first block's time given directly (an owner set up before any clock runs).
    Result<void, ExprError> ensure_initialized(const record::UtcDateTime& start_time,
                                               const fields::SimulatorRegistry& registry);

    // Initialises when needed, then evaluates at the context's current block. A cell that cannot be
    // initialised fails with "Condition is not initialized. Call ensure_initialized first or use eval with a
    // context." (the initialisation's failure as its cause).
    Result<bool, ExprError> eval(const EvaluationContext& context);

private:
    std::string text_;
    // Never changed once made, so copies of the cell share it.
    std::shared_ptr<const InitializedCondition> initialized_;
};

}  // namespace ombrelix::expr
