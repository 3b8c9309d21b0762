#pragma once
// The field checks of a whole configuration, run before it is converted: every breach is collected with
// its path from the version envelope ("[0].spot.spot_list[2].gbm.vol: lower than 0"), in the order of the
// walk (actors, common parameters and interval, environment, spot list).
#include <string_view>
#include <vector>

#include "ombrelix/config/config_file.hpp"
#include "ombrelix/core/identifier_or_addr.hpp"
#include "ombrelix/core/validation_report.hpp"

namespace ombrelix::config {

// White noise can only be calibrated on a price history, which a configuration cannot give.
inline constexpr std::string_view kCalibratedNoiseRefused = "calibration needs a price history; give s0, mean and vol";

// The whole configuration under the envelope's index [0]; an empty report means it may be converted.
core::ValidationReport validate_config(const ConfigVersion& config);

// Every event action's protocol_id among `built`, the protocols the configuration's factories made (known
// only once they ran): "[0].actors[0].strategy.timed_events[1].event.actions[0].protocol_id: unknown protocol
// `x`, expected one of `a`, `b`". An action to another protocol would fail at every block it fires.
core::ValidationReport validate_action_protocols(const std::vector<ActorConfig>& actors,
                                                 const std::vector<core::IdentifierOrAddr>& built);

// The steps of the walk, each usable alone under the path given.
void validate_actors(const std::vector<ActorConfig>& actors, const core::ValidationPath& path,
                     core::ValidationReport& report);
void validate_common(const CommonConfig& common, const core::ValidationPath& path, core::ValidationReport& report);
void validate_common_params(const CommonConfigParams& params, const core::ValidationPath& path,
                            core::ValidationReport& report);
void validate_environment(const SimulationOrBacktestEnvironment& environment, const core::ValidationPath& path,
                          core::ValidationReport& report);
void validate_spot(const Spot& spot, const core::ValidationPath& path, core::ValidationReport& report);

}  // namespace ombrelix::config
