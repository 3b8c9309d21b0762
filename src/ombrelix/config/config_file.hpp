#pragma once
// A simulation configuration, JSON or YAML, versioned by its key "version" ("1.0.0" is the one version):
// the common parameters, the actors, the spot list, and exactly one of "simulation_environment" and
// "backtest_environment" at the top level. The text is read once into a buffered value and every record
// is read from that; errors of the records carry no position, errors of the text do. Nothing is checked
// or converted while reading.
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "ombrelix/config/actor_config.hpp"
#include "ombrelix/config/common_config.hpp"
#include "ombrelix/config/environment.hpp"
#include "ombrelix/config/spot_list.hpp"

namespace ombrelix::config {

struct ConfigVersion {
    CommonConfig common;
    std::vector<ActorConfig> actors;
    SimulationOrBacktestEnvironment simulation_or_backtest_environment;  // its key stands at the top level
    std::optional<SpotList> spot;

    void write_debug(core::DebugFormatter& f) const;
    friend bool operator==(const ConfigVersion&, const ConfigVersion&) = default;
};
const record::RecordDesc& describe(record::Tag<ConfigVersion>);

// Tagged by the top-level key "version", beside the version's own keys.
struct ConfigFile : std::variant<ConfigVersion> {
    using variant::variant;

    const ConfigVersion& v1() const { return std::get<ConfigVersion>(*this); }
    // Version100(ConfigVersion { .. }).
    void write_debug(core::DebugFormatter& f) const;
};
const record::EnumDesc& describe(record::Tag<ConfigFile>);

// The whole text; " at line L column C" on errors of the text itself.
Result<ConfigFile, record::ReadError> config_from_json(std::string_view text);
// Exactly one YAML document: a text with a second one fails with that alone.
Result<ConfigFile, record::ReadError> config_from_yaml(std::string_view text);

}  // namespace ombrelix::config
