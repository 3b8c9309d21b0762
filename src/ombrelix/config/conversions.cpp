/*
 * Makes the engine's records from configuration records by a round trip through a JSON value.
 * through_json_value writes the source with its record description and reads the target back from
 * that value. to_actor_spec combines the strategy and benchmark conversions with the name and
 * wallet copied as they are. to_actor_specs applies it to each actor in order.
 */
#include "ombrelix/config/conversions.hpp"

#include "ombrelix/record/record.hpp"

namespace ombrelix::config {
namespace {

template <class To, class From>
Result<To, Error> through_json_value(const From& from) {
    // The names come from each type's describe, so any two types that have a record description
    // can go through here.
    const std::string& from_name = describe(record::Tag<From>{}).name;
    const std::string& to_name = describe(record::Tag<To>{}).name;
    // The json_value layout on writing and the json_value flavor on reading keep both sides on the
    // same form.
    auto value = record::to_value(from, record::ValueLayout{.json_value = true});
    if (!value) return err(Error(from_name + " should serialize", {value.error().text()}));
    auto to = record::from_value<To>(*value, record::ValueFlavor::json_value());
    if (!to) return err(Error(to_name + " should deserialize", {to.error().text()}));
    return std::move(*to);
}

}  // namespace

Result<CustomSpot, Error> to_custom_spot(const CustomSpotConfig& config) {
    return through_json_value<CustomSpot>(config);
}

Result<Benchmark, Error> to_benchmark(const BenchmarkConfig& config) { return through_json_value<Benchmark>(config); }

Result<Strategy, Error> to_strategy(const StrategyConfig& config) { return through_json_value<Strategy>(config); }

Result<ActorSpec, Error> to_actor_spec(const ActorConfig& config) {
    Strategy strategy = OMBRELIX_TRY(to_strategy(config.strategy));
    std::vector<Benchmark> benchmarks;
    benchmarks.reserve(config.benchmarks.size());
    // The strategy is converted first. After that, the first failing benchmark ends this actor's
    // conversion.
    for (const BenchmarkConfig& b : config.benchmarks) benchmarks.push_back(OMBRELIX_TRY(to_benchmark(b)));
    return ActorSpec{config.name, config.wallet, std::move(strategy), std::move(benchmarks)};
}

Result<std::vector<ActorSpec>, Error> to_actor_specs(const std::vector<ActorConfig>& actors) {
    std::vector<ActorSpec> specs;
    specs.reserve(actors.size());
    // The first actor that fails ends the whole list; earlier specs are dropped.
    for (const ActorConfig& actor : actors) specs.push_back(OMBRELIX_TRY(to_actor_spec(actor)));
    return specs;
}

}  // namespace ombrelix::config
