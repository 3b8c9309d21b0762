#pragma once
// The observable operations that both bindings implement alike: `register` fills a new registration through
// a writable view, `describe` returns an ObservableDescription read against the registry, `observe` returns
// a dict from MetricName to a number. Each runs in its own trace span under the binding's target.
#include <Python.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "ombrelix/base/error.hpp"
#include "ombrelix/fields/observable_description.hpp"
#include "ombrelix/fields/observable_registration.hpp"
#include "ombrelix/fields/simulator_registry.hpp"
#include "ombrelix/simulator/observed_values.hpp"
#include "ombrelix/simulator/shared_state.hpp"
#include "ombrelix/simulator/simulation_time.hpp"

namespace ombrelix::bindings {

Result<std::optional<fields::ObservableRegistration>, Error> call_register(PyObject* inner, std::string_view target);
Result<fields::ObservableDescription, Error> call_describe(PyObject* inner, const fields::SimulatorRegistry& registry,
                                                           std::string_view target);
Result<simulator::ObservedValues, Error> call_observe(PyObject* inner,
                                                      std::optional<std::span<const fields::SimulationField>> requested,
                                                      const simulator::SimulationTime& time, std::uint64_t block,
                                                      const simulator::SharedStateRef& shared, std::string_view target);

}  // namespace ombrelix::bindings
