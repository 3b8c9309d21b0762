#pragma once
// Engine failures of a running simulation as the module error: SimulatorError, "Error running simulator: "
// followed by the engine's text.
#include <type_traits>

#include "bindings/module_error.hpp"
#include "ombrelix/simulator/simulator_error.hpp"

namespace ombrelix::bindings {

inline ModuleError simulator_module_error(simulator::SimulatorError error) {
    return ModuleError::from_error(ModuleErrorKind::Simulator, std::move(error).into_error());
}

template <class T>
Result<T, ModuleError> simulator_result(Result<T, simulator::SimulatorError> result) {
    if (!result) return err(simulator_module_error(std::move(result).error()));
    if constexpr (std::is_void_v<T>) {
        return {};
    } else {
        return std::move(*result);
    }
}

}  // namespace ombrelix::bindings
