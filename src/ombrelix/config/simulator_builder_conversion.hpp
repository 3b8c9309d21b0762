#pragma once
// A checked configuration made into a simulator builder: the simulated time (synthetic blocks for a
// simulation given by times, fetched blocks otherwise), the observation step, the spot oracle's price
// processes, and two deferred steps run when the simulator is set up: the protocols of each protocol kind
// through the factory of that name, then the configured actors with their event generators.
//
// Settings the engine has no use for are read and checked; each that differs from its default is reported
// by a warning "configuration setting `<name>` is read but has no effect" rather than dropped silently.
// Those warnings, and the others of a configuration read in a way its user may not expect (spot entries
// that read as historical or take a parameter as 0, an arbitrageur that cannot trade), are the user's
// (util::warn_user: logged, and issued to the Python caller), given before anything that can fail.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ombrelix/base/error.hpp"
#include "ombrelix/base/result.hpp"
#include "ombrelix/config/config_file.hpp"
#include "ombrelix/config/protocol_factory.hpp"
#include "ombrelix/simulator/simulator_builder.hpp"

namespace ombrelix::config {

using ProtocolFactories = std::unordered_map<std::string, SharedProtocolFactory>;

// The configuration's field checks first (their report, one breach a line, and nothing else done), then
// the factories by name (a later one of the same name replaces an earlier one), then the conversion.
Result<simulator::SimulatorBuilder, Error> build_simulator(std::shared_ptr<const ConfigVersion> config,
                                                           const std::vector<SharedProtocolFactory>& factories);

// The conversion alone. A block range or times whose blocks cannot be loaded fail with "Cannot load the
// blocks of the simulation: <cause>"; a spot entry that cannot be made, with its error. A protocol kind
// without a factory fails the simulator's set-up: "Expected protocol kind <kind> which does not exist".
Result<simulator::SimulatorBuilder, Error> into_simulator_builder(std::shared_ptr<const ConfigVersion> config,
                                                                  ProtocolFactories factories);

// That warning for one setting (also for the native factory's settings without effect).
void warn_unused(std::string_view setting);

}  // namespace ombrelix::config
