#pragma once
// The Python classes SpotOracleBuilder (the engine's spot-oracle builder, until a SharedStateBuilder takes
// it) and SharedStateBuilder (the engine's shared-state builder, until a SimulatorBuilder takes it; the
// native pool factory changes it in place). A taken builder fails every use with "Uninitialized or already
// taken <name>".
#include <optional>

#include "bindings/module_error.hpp"
#include "bindings/py/classes.hpp"
#include "ombrelix/simulator/simulator_builder.hpp"
#include "ombrelix/simulator/spot/spot_pool_lookup.hpp"

namespace ombrelix::bindings {

struct PySpotOracleBuilder {
    std::optional<simulator::SpotOracleBuilder> builder;
};

struct PySharedStateBuilder {
    std::optional<simulator::SharedStateBuilder> builder;

    // The engine builder, left in place: SimulatorBuilder "Uninitialized or already taken
    // BuilderSharedState" once taken.
    Result<simulator::SharedStateBuilder*, ModuleError> get();
    // The engine builder taken out, the object left empty (same error when it already is).
    Result<simulator::SharedStateBuilder, ModuleError> take();
};

// How the stochastic processes added from Python find a pair's pool: as in a configured simulation, no pair
// has a historical pool, so a synthetic run needs no data service.
const simulator::SpotPoolLookup& spot_pool_lookup();
// How historical processes (added one by one or from a spot list) find theirs: the data library's lookup,
// through the process-wide client.
const simulator::SpotPoolLookup& historical_pool_lookup();

}  // namespace ombrelix::bindings

template <>
ombrelix::py::ClassDef ombrelix::py::class_def<ombrelix::bindings::PySpotOracleBuilder>();
template <>
ombrelix::py::ClassDef ombrelix::py::class_def<ombrelix::bindings::PySharedStateBuilder>();
