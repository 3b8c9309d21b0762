#pragma once
// The Python class ActorBuilder: one actor described before the simulation exists (its name, its starting
// balances, the metrics it requires), held as the engine's ActorBuilderRecord. The simulator builder's
// add_actor copies the record (py::Borrowed<simulator::ActorBuilderRecord>); the object stays usable.
#include "bindings/py/classes.hpp"
#include "ombrelix/simulator/simulator_builder.hpp"

template <>
ombrelix::py::ClassDef ombrelix::py::class_def<ombrelix::simulator::ActorBuilderRecord>();
