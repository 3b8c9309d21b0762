/*
 * Keeps a per-thread flag that is off by default; each scope sets it and restores the previous
 * value on exit, so scopes nest.
 */
#include "ombrelix/simulator/pickle_reading.hpp"

namespace ombrelix::simulator {
namespace {

thread_local bool t_pickles_allowed = false;

}  // namespace

PickleReading::PickleReading(bool allowed) : previous_(t_pickles_allowed) { t_pickles_allowed = allowed; }
PickleReading::~PickleReading() { t_pickles_allowed = previous_; }
bool PickleReading::allowed() { return t_pickles_allowed; }

}  // namespace ombrelix::simulator
