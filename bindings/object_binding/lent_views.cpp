/*
 * Lends engine values to Python for a single call through guards stored in a LentViews. Each view
 * takes a handle from a guard that is kept in place, so dropping the LentViews at the end of the
 * call poisons every view Python still holds. The shared-state views are made through function
 * pointers set once by set_view_makers.
 */
#include "bindings/object_binding/lent_views.hpp"

#include "bindings/metrics/py_metric_registry.hpp"
#include "bindings/metrics/py_metrics.hpp"
#include "bindings/metrics/py_observable_registration.hpp"
#include "bindings/py/classes.hpp"
#include "bindings/time/py_simulation_clock.hpp"

namespace ombrelix::bindings {
namespace {

// All three makers are null until set_view_makers runs.
ViewMakers g_makers;

template <class Maker>
Maker checked(Maker maker) {
    // A null maker raises a RuntimeError instead of being called.
    if (!maker) py::raise_runtime_error("the shared-state views are not available");
    return maker;
}

}  // namespace

// Replaces all three makers at once.
void set_view_makers(ViewMakers makers) { g_makers = makers; }

// A value the engine owns, lent without ownership (the aliasing constructor over an empty owner).
template <class T>
core::RefHandle<T> LentViews::lend(const T& value) {
    // The empty owner means the shared_ptr never deletes the value. The engine's own lifetime
    // keeps the value alive, and the guard only controls whether the handle still works.
    core::OwnedRef<T> guard(std::shared_ptr<const T>(std::shared_ptr<void>(), &value));
    core::RefHandle<T> handle = guard.handle();
    keep(std::move(guard));
    return handle;
}

template <class T>
core::MutRefHandle<T> LentViews::lend_mut(T& value) {
    core::OwnedRefMut<T> guard(std::shared_ptr<T>(std::shared_ptr<void>(), &value));
    core::MutRefHandle<T> handle = guard.handle();
    keep(std::move(guard));
    return handle;
}

void LentViews::keep(core::LendingGuard&& guard) {
    // A fourth lending fails this check; each LentViews is meant for one call.
    OMBRELIX_CHECK(lent_ < guards_.size(), "a call lends at most three values");
    // The slot index advances only after the check, so slots 0 to 2 fill in order.
    guards_[lent_++].emplace(std::move(guard));
}

py::Ref LentViews::clock(const simulator::SimulationTime& time, std::uint64_t block) {
    return make_clock(lend(time), block);
}
py::Ref LentViews::registry(const fields::SimulatorRegistry& registry) {
    return py::wrap(PyMetricRegistry{lend(registry)});
}
py::Ref LentViews::metrics(const simulator::Metrics& metrics) { return py::wrap(PyMetrics{lend(metrics)}); }
py::Ref LentViews::registration(fields::ObservableRegistration& registration) {
    return py::wrap(PyObservableRegistration{lend_mut(registration)});
}
py::Ref LentViews::mut_shared_state(simulator::SharedState& shared) {
    // The shared-state views are lent first, then built by the registered maker; a null maker
    // raises before any maker call is attempted.
    return checked(g_makers.mut_shared_state)(lend_mut(shared));
}
py::Ref LentViews::ref_shared_state(const simulator::SharedStateRef& shared) {
    return checked(g_makers.ref_shared_state)(lend(shared));
}
py::Ref LentViews::revertible_shared_state(simulator::SharedStateCtx& ctx) {
    return checked(g_makers.revertible_shared_state)(lend_mut(ctx));
}

}  // namespace ombrelix::bindings
