/*
 * `get` runs entirely under the cell's mutex, so concurrent first calls build the runtime once.
 */
#include "ombrelix/util/runtime_cell.hpp"

namespace ombrelix::util {

RuntimeCell::Outcome RuntimeCell::get() {
    std::lock_guard lock(mutex_);
    // A generation other than the stored one means the outcome belongs to another process, so it
    // is discarded and built again.
    if (!outcome_ || generation_ != process_generation()) {
        // The reset comes first so that a throwing builder leaves the cell empty rather than
        // holding the old outcome.
        outcome_.reset();
        Outcome built = builder_();  // may throw: the cell stays empty
        if (built.ok())
            outcome_.emplace(std::move(built).value());
        else
            outcome_.emplace(err(failure_(built.error())));
        generation_ = process_generation();
    }
    if (outcome_->ok()) return outcome_->value();
    // Only the message is copied, so each call gets a new Error carrying the stored text.
    return err(Error(outcome_->error().message()));
}

}  // namespace ombrelix::util
