#pragma once
// Type-erased undo for states kept behind an interface (the protocol states of the simulator): each state
// reverts a boxed change after checking that the box holds its own change type.
#include <concepts>
#include <optional>
#include <string>

#include "ombrelix/base/internal_fault.hpp"
#include "ombrelix/core/boxed_change.hpp"
#include "ombrelix/core/change_recorder.hpp"
#include "ombrelix/core/clone_ptr.hpp"
#include "ombrelix/core/revertible.hpp"
#include "ombrelix/core/revertible_ref.hpp"

namespace ombrelix::core {

class DynRevertible {
public:
    virtual ~DynRevertible() = default;
    // Takes the box; implementations call revert_boxed. Fails (internal fault) on a change of another type.
    virtual void revert(BoxedChange change) = 0;
};

// The body of DynRevertible::revert for a state S with its own change type: unbox and revert, or destroy the
// box and raise the internal fault that names S's change type.
template <class S>
void revert_boxed(S& state, BoxedChange change) {
    using C = ChangeOf<S>;
    if (!change.template holds<C>()) {
        change = BoxedChange();
        panic("internal error: entered unreachable code: failed to revert, expected change of type " +
              std::string(change_type_name<C>) + ", this should be unreachable, there is a big problem somewhere");
    }
    revert_change(state, std::move(change).template unbox<C>());
}

// A boxed state's change is a boxed change, which the state itself reverts.
template <class T>
    requires std::derived_from<T, DynRevertible>
struct Revertible<ClonePtr<T>> {
    using Change = BoxedChange;
    static void revert(ClonePtr<T>& state, BoxedChange&& change) {
        OMBRELIX_CHECK(state != nullptr, "failed to revert a boxed change: the state is missing");
        static_cast<DynRevertible&>(*state).revert(std::move(change));
    }
};

template <class T>
    requires std::derived_from<T, DynRevertible>
class RevertibleRef<ClonePtr<T>> : public RevertibleRefBase<ClonePtr<T>> {
public:
    using RevertibleRefBase<ClonePtr<T>>::RevertibleRefBase;

    // A reference to the boxed state as its concrete type S, or none when it is not an S. Each record of S
    // is boxed (one allocation) and recorded here.
    template <class S>
    std::optional<RevertibleRef<S>> downcast() & {
        S* state = dynamic_cast<S*>(this->value_->get());
        if (state == nullptr) return std::nullopt;
        return RevertibleRef<S>(
            *state, ChangeRecorder<ChangeOf<S>>::template lifting<&BoxedChange::box<ChangeOf<S>>>(this->recorder_));
    }
};

}  // namespace ombrelix::core
