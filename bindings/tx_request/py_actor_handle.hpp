#pragma once
// The Python class ActorHandle: a script's grip on an actor added to a simulator builder. It queues
// requests on the actor's pending list, which the simulator empties at the next block; it executes nothing.
// Handles come only from SimulatorBuilder.add_actor (no constructor).
#include "bindings/py/classes.hpp"
#include "ombrelix/simulator/actor.hpp"

namespace ombrelix::bindings {

struct PyActorHandle {
    simulator::ActorHandle inner;
};

}  // namespace ombrelix::bindings

template <>
ombrelix::py::ClassDef ombrelix::py::class_def<ombrelix::bindings::PyActorHandle>();
