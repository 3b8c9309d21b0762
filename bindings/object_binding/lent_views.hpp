#pragma once
// The engine values a binding lends to Python for one call, and the Python views over them. The guards
// live in a LentViews for the call; when it ends, every view Python kept is poisoned. Values are lent by
// reference: the engine owns them and outlives the call.
#include <array>
#include <cstddef>
#include <memory>
#include <optional>

#include "bindings/py/ref.hpp"
#include "ombrelix/core/owned_ref.hpp"
#include "ombrelix/fields/observable_registration.hpp"
#include "ombrelix/fields/simulator_registry.hpp"
#include "ombrelix/simulator/metrics.hpp"
#include "ombrelix/simulator/shared_state.hpp"
#include "ombrelix/simulator/simulation_time.hpp"

namespace ombrelix::bindings {

// How the views of the shared state are made: the layer of those classes sets them at start-up. A call that
// needs a view before they are set fails with a RuntimeError.
struct ViewMakers {
    py::Ref (*mut_shared_state)(core::MutRefHandle<simulator::SharedState>) = nullptr;
    py::Ref (*ref_shared_state)(core::RefHandle<simulator::SharedStateRef>) = nullptr;
    py::Ref (*revertible_shared_state)(core::MutRefHandle<simulator::SharedStateCtx>) = nullptr;
};
void set_view_makers(ViewMakers makers);

class LentViews {
public:
    LentViews() = default;
    LentViews(const LentViews&) = delete;
    LentViews& operator=(const LentViews&) = delete;

    // New Python views (throw PyErrorSet when one cannot be made).
    py::Ref clock(const simulator::SimulationTime& time, std::uint64_t block);
    py::Ref registry(const fields::SimulatorRegistry& registry);
    py::Ref metrics(const simulator::Metrics& metrics);
    py::Ref registration(fields::ObservableRegistration& registration);
    py::Ref mut_shared_state(simulator::SharedState& shared);
    py::Ref ref_shared_state(const simulator::SharedStateRef& shared);
    py::Ref revertible_shared_state(simulator::SharedStateCtx& ctx);

private:
    template <class T>
    core::RefHandle<T> lend(const T& value);
    template <class T>
    core::MutRefHandle<T> lend_mut(T& value);
    void keep(core::LendingGuard&& guard);

    // Dropped when the call ends, which poisons the views. A call lends at most three values, kept in place
    // (nothing to allocate on every call but the lendings' cells).
    std::array<std::optional<core::LendingGuard>, 3> guards_;
    std::size_t lent_ = 0;
};

}  // namespace ombrelix::bindings
