// Simulation configuration texts, JSON then YAML: a configuration that reads converts its actors and custom
// spot series into the set-up's records without error (the conversions accept whatever the reader accepts),
// its field checks run, and each protocol's value goes through the factory schema's validator without a
// failure of the validator itself.
#include <cstdint>

#include "fuzz_check.hpp"
#include "ombrelix/config/config_file.hpp"
#include "ombrelix/config/config_validation.hpp"
#include "ombrelix/config/conversions.hpp"
#include "ombrelix/config/schema_validation.hpp"

using namespace ombrelix;

namespace {

void check_conversions(const Result<config::ConfigFile, record::ReadError>& read) {
    if (!read.ok()) return;
    const config::ConfigVersion& v = read.value().v1();
    OMBRELIX_FUZZ_CHECK(config::to_actor_specs(v.actors).ok());
    (void)config::validate_config(v);
    if (const auto* env = std::get_if<config::SimulationEnv>(&v.simulation_or_backtest_environment)) {
        OMBRELIX_FUZZ_CHECK(config::compile_factory_config_schema().ok());
        for (const auto& [kind, value] : env->protocols_to_simulate.entries)
            (void)config::validate_against_schema(config::kFactoryConfigSchemaKey,
                                                  value);  // no abort, whatever the value
    }
    if (!v.spot) return;
    for (const config::Spot& spot : v.spot->spot_list)
        if (const auto* custom = std::get_if<config::CustomSpotEntry>(&spot))
            OMBRELIX_FUZZ_CHECK(config::to_custom_spot(custom->custom).ok());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::text_of(data, size);
    check_conversions(config::config_from_json(text));
    check_conversions(config::config_from_yaml(text));
    return 0;
}
