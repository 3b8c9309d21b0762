#pragma once
// A fork shares its actors' request queues with the simulator it was made from (a copy of an actor shares its
// queue), so the requests waiting in them when it is made go to whichever simulator runs first: a sweep that
// queues an order in a base and forks the base once per scenario runs the order in one fork only. Forking says
// so with a RuntimeWarning, once per copy.deepcopy call however many simulators it forks, attributed to the code
// that called copy.deepcopy.
#include <Python.h>

#include <cstddef>
#include <string>

#include "ombrelix/simulator/simulator.hpp"

namespace ombrelix::bindings {

// "Simulator forked while its actors' queues hold 2 requests: the queues are shared, and the first simulator to
// run takes them" ("1 request", "takes it").
std::string shared_queues_text(std::size_t requests);

// Warns when the queues of the simulator just forked hold requests and no fork of the same copy.deepcopy call
// (whose memo is `memo`) warned yet. A warning turned into an error is raised (PyErrorSet).
void warn_of_shared_queues(const simulator::Simulator& forked, PyObject* memo);

}  // namespace ombrelix::bindings
