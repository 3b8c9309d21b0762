#pragma once
// The Python classes MutSharedState, RefSharedState and RevertibleSharedState: the shared state lent to
// Python code for one call (a generator's `next`, a protocol's `observe`, a protocol's `execute_tx`). The
// mutable view changes the state for good, the revertible one inside the running transaction (undone
// when it fails), the read-only one reads. Wallets cross by copy; their metadata objects as the bytes of
// their own `dumps`, read back with pickle.loads, always outside the lending's lock.
#include "bindings/py/classes.hpp"
#include "ombrelix/core/owned_ref.hpp"
#include "ombrelix/simulator/shared_state.hpp"

namespace ombrelix::bindings {

struct PyMutSharedState {
    core::MutRefHandle<simulator::SharedState> inner;
};

struct PyRefSharedState {
    core::RefHandle<simulator::SharedStateRef> inner;
};

struct PyRevertibleSharedState {
    core::MutRefHandle<simulator::SharedStateCtx> inner;
};

// Makes these classes the views that Python generators and protocols get (the object-binding layer's view
// makers); at module start-up.
void install_shared_state_views();

}  // namespace ombrelix::bindings

namespace ombrelix::py {
template <>
ClassDef class_def<bindings::PyMutSharedState>();
template <>
ClassDef class_def<bindings::PyRefSharedState>();
template <>
ClassDef class_def<bindings::PyRevertibleSharedState>();
}  // namespace ombrelix::py
