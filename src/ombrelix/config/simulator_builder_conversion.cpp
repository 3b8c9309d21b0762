/*
 * Turns a read configuration into a SimulatorBuilder. build_simulator validates the configuration
 * and indexes the protocol factories by name. into_simulator_builder warns about settings that may
 * mislead, resolves the run's blocks, builds the spot oracle and the shared state, and registers
 * two deferred steps. The protocol step runs each configured protocol kind through its factory,
 * adds the arbitrager, and stores the ids of the protocols it made in a vector it shares with the
 * actor step. The actor step builds the actors and then checks their actions against those ids, so
 * it relies on running after the protocol step.
 */
#include "ombrelix/config/simulator_builder_conversion.hpp"

#include <variant>

#include <fmt/format.h>

#include "ombrelix/base/overloaded.hpp"
#include "ombrelix/config/config_validation.hpp"
#include "ombrelix/config/configured_actors.hpp"
#include "ombrelix/config/spot_list_warnings.hpp"
#include "ombrelix/config/spot_processes.hpp"
#include "ombrelix/data/block_provider_fetch.hpp"
#include "ombrelix/data/historical_pool_lookup.hpp"
#include "ombrelix/data/wallet_token_lookup.hpp"
#include "ombrelix/generators/uniswap_v3_arbitrager.hpp"
#include "ombrelix/simulator/simulator.hpp"
#include "ombrelix/util/process_runtimes.hpp"
#include "ombrelix/util/user_warning.hpp"

namespace ombrelix::config {
namespace {

// Passed as the target of every warning given here.
constexpr const char* kTarget = "simulator_config::conversion";

// The cause is kept beneath this context, so the data library's message stays visible.
Error blocks_not_loaded(Error cause) { return std::move(cause).context("Cannot load the blocks of the simulation"); }

// Runs a block fetch of the data library on the simulator runtime, the calling thread waiting.
template <class Fetch>
Result<simulator::SimulationTime, Error> fetch_time(Fetch fetch) {
    auto runtime = util::simulator_runtime();
    // A missing runtime and a failed fetch both come back under the same blocks context.
    if (!runtime.ok()) return err(blocks_not_loaded(std::move(runtime).error()));
    // block_on hands the fetch a stop token and blocks the calling thread until the fetch
    // finishes.
    auto fetched = (*runtime)->block_on([&](std::stop_token stop) { return fetch(stop); });
    if (!fetched.ok()) return err(blocks_not_loaded(std::move(fetched).error().into_error()));
    return std::move(*fetched);
}

Result<simulator::SimulationTime, Error> resolve_time(const ConfigVersion& config) {
    // Only timestamp intervals look at this. A back-test's timestamps go through the historical
    // data service, while a simulation's become blocks locally with a default BlockProvider.
    const bool backtest = config.simulation_or_backtest_environment.is_backtest();
    return std::visit(
        Overloaded{
            [&](const TimestampInterval& t) -> Result<simulator::SimulationTime, Error> {
                const record::UtcDateTime start = t.start.instant;
                const record::UtcDateTime end = t.end.instant;
                if (backtest) {
                    return fetch_time(
                        [&](std::stop_token stop) { return data::historical_timestamp_range(start, end, stop); });
                }
                // Needs no data service, so a synthetic run with timestamps works offline.
                auto time = simulator::SimulationTime::from_timestamps(start, end, simulator::BlockProvider{});
                if (!time.ok()) return err(blocks_not_loaded(std::move(time).error().into_error()));
                return std::move(*time);
            },
            [&](const BlockNumberInterval& b) -> Result<simulator::SimulationTime, Error> {
                const std::uint64_t start = b.start.value;
                const std::uint64_t end = b.end.value;
                // Block intervals always go through the historical service, whether the run is a
                // simulation or a back-test.
                return fetch_time([&](std::stop_token stop) { return data::historical_block_range(start, end, stop); });
            },
        },
        config.common);
}

// Settings that reach no part of the run, when they differ from their defaults.
void warn_unused_settings(const ConfigVersion& config) {
    // Each setting listed here is read from the configuration but never passed on to the run. A
    // gas_fee other than the default AmountConfig gives one warning.
    const CommonConfigParams& common = config.common.params();
    if (common.plot_output) warn_unused("plot_output");
    if (common.save_metrics) warn_unused("save_metrics");
    if (common.gas_fee_ccy) warn_unused("gas_fee_ccy");
    if (common.gas_fee != num::AmountConfig{}) warn_unused("gas_fee");
    if (const auto* simulation = std::get_if<SimulationEnv>(&config.simulation_or_backtest_environment)) {
        if (!simulation->tokens_info.entries.empty()) warn_unused("tokens_info");
    }
    if (config.spot && config.spot->correlation) warn_unused("correlation");
    // Flags are gathered over all actors, so benchmarks and custom_variables are each warned about
    // at most once, however many actors set them.
    bool benchmarks = false;
    bool variables = false;
    for (const ActorConfig& actor : config.actors) {
        benchmarks = benchmarks || !actor.benchmarks.empty();
        variables = variables || !actor.strategy.custom_variables.empty();
        // Generic over the event list type, so it serves both the timed and the continuous events.
        const auto actions_have_variables = [&](const auto& events) {
            for (const auto& event : events)
                for (const ActionConfig& action : event.body().actions)
                    variables = variables || !action.custom_variables.empty();
        };
        actions_have_variables(actor.strategy.timed_events);
        actions_have_variables(actor.strategy.continuous_events);
    }
    if (benchmarks) warn_unused("benchmarks");
    if (variables) warn_unused("custom_variables");
}

// use_arbitrageur where the arbitrageur cannot trade: a back-test replays the recorded history, arbitrage
// included; and only actors observe the market price it trades toward (their core generator), so
// without one it never trades.
void warn_idle_arbitrageur(const ConfigVersion& config) {
    // Nothing is said when the flag is off.
    if (!config.common.params().use_arbitrageur) return;
    if (config.simulation_or_backtest_environment.is_backtest()) {
        util::warn_user(kTarget, "use_arbitrageur has no effect in a back-test: its pools replay their recorded calls");
    } else if (config.actors.empty()) {
        util::warn_user(kTarget,
                        "use_arbitrageur has no effect without an actor: the arbitrageur trades toward the market "
                        "price, which only actors observe (an actor with an empty wallet will do)");
    }
}

// Everything of the configuration that reads in a way the person running it may not expect, said before
// anything that can fail the build (a missing data source, say) so that it is said in any case.
void warn_configuration(const ConfigVersion& config) {
    // Unused settings come first, then the spot readings under the path "spot.spot_list", then the
    // arbitrageur.
    warn_unused_settings(config);
    if (config.spot) warn_spot_readings(config.spot->spot_list, "spot.spot_list");
    warn_idle_arbitrageur(config);
}

Result<simulator::SpotOracleBuilder, Error> spot_oracle_builder(const ConfigVersion& config,
                                                                const simulator::SimulationTime& time) {
    const CommonConfigParams& common = config.common.params();
    // Without a spot section the builder has only the numeraire and the mandatory tokens, and no
    // processes.
    simulator::SpotOracleBuilder builder(common.numeraire);
    builder.mandatory_tokens = common.mandatory_tokens;
    if (!config.spot) return builder;
    // Historical entries always price from their pair's pool; a simulation's stochastic processes look up
    // no pool, so a synthetic run needs no data service.
    const data::DalvorinPoolLookup historical;
    const auto* simulation = std::get_if<SimulationEnv>(&config.simulation_or_backtest_environment);
    // A simulation passes its seed and a pool-less lookup for stochastic entries. A back-test
    // passes seed 0 and the historical lookup in both slots.
    if (simulation != nullptr) {
        const simulator::NoPoolLookup stochastic;
        builder.processes = OMBRELIX_TRY(
            spot_list_to_processes(config.spot->spot_list, time, simulation->seed, {stochastic, historical}));
    } else {
        builder.processes =
            OMBRELIX_TRY(spot_list_to_processes(config.spot->spot_list, time, 0, {historical, historical}));
    }
    return builder;
}

// Returns a reference into `environment`, valid only while it lives.
const ProtocolConfigs& protocol_configs(const SimulationOrBacktestEnvironment& environment) {
    return std::visit(
        Overloaded{[](const SimulationEnv& s) -> const ProtocolConfigs& { return s.protocols_to_simulate; },
                   [](const BackTestEnv& b) -> const ProtocolConfigs& { return b.protocols_to_replay; }},
        environment);
}

// The pool an arbitrager trades; it must be named as the arbitrager addresses it, or its swaps would go to
// another protocol than the one it observes.
Result<generators::UniswapV3Pool, Error> arbitraged_pool(const ArbitragePool& built) {
    // A mismatch fails the whole protocol step, with an error that names both the given and the
    // expected name.
    const std::string expected = generators::pool_identifier(built.pool);
    if (built.protocol.text() != expected) {
        return err(Error("use_arbitrageur: pool " + std::string(built.protocol.text()) + " must be named " + expected +
                         " to be arbitraged"));
    }
    return built.pool;
}

// With use_arbitrageur, one arbitrager "arbitrageur" over every arbitrage pool the factories built. A back-test
// replays what happened on chain, arbitrage included, so it gets none (warn_idle_arbitrageur says so).
Result<void, Error> add_arbitrager(const ConfigVersion& config, const std::vector<ArbitragePool>& pools,
                                   simulator::DeferredParts& parts) {
    const CommonConfigParams& common = config.common.params();
    // Even with the flag set, a back-test gets no arbitrager.
    if (!common.use_arbitrageur || config.simulation_or_backtest_environment.is_backtest()) return {};
    // Named "arbitrageur". It starts with no pools; the loop below fills them, and the block
    // frequency comes from the common settings.
    generators::UniswapV3ArbitragerSettings settings{
        core::Identifier::create("arbitrageur").value(), {}, common.arbitrage_block_frequency.value};
    // The first misnamed pool aborts, and no arbitrager is added.
    for (const ArbitragePool& pool : pools) settings.pools.push_back(OMBRELIX_TRY(arbitraged_pool(pool)));
    parts.generators.push_back(std::make_unique<generators::UniswapV3Arbitrager>(std::move(settings)));
    return {};
}

// The ids of the protocols the protocol step made, which the actor step (run after it) checks the actions
// against.
using BuiltProtocols = std::shared_ptr<std::vector<core::IdentifierOrAddr>>;

simulator::DeferredStep protocol_step(std::shared_ptr<const ConfigVersion> config, ProtocolFactories factories,
                                      BuiltProtocols built) {
    // Captures shared ownership of the configuration, so the step can run after the caller's copy
    // is gone.
    return [config = std::move(config), factories = std::move(factories), built = std::move(built)](
               const simulator::SimulationTime& time,
               simulator::SharedStateBuilder& shared_state) -> Result<simulator::DeferredParts, Error> {
        simulator::DeferredParts parts;
        std::vector<ArbitragePool> arbitrage_pools;
        // Kinds are handled in the order of the configuration's entries, and each factory's parts
        // are appended in that order. A kind with no factory fails the step.
        for (const auto& [kind, value] : protocol_configs(config->simulation_or_backtest_environment).entries) {
            const auto factory = factories.find(std::string(kind.text()));
            if (factory == factories.end()) {
                return err(Error("Expected protocol kind " + std::string(kind.text()) + " which does not exist"));
            }
            FactoryParts made = OMBRELIX_TRY(factory->second->create(value, time, shared_state));
            for (auto& protocol : made.parts.protocols) parts.protocols.push_back(std::move(protocol));
            for (auto& generator : made.parts.generators) parts.generators.push_back(std::move(generator));
            for (auto& pool : made.arbitrage_pools) arbitrage_pools.push_back(std::move(pool));
        }
        // Runs after every factory, so the arbitrager sees the arbitrage pools of every kind. It
        // is a generator, so its id is not recorded.
        OMBRELIX_TRY(add_arbitrager(*config, arbitrage_pools, parts));
        // Ids are recorded only after everything above succeeded; this is the list actor_step
        // checks actions against.
        for (const auto& protocol : parts.protocols) built->push_back(protocol->id());
        return parts;
    };
}

simulator::DeferredStep actor_step(std::shared_ptr<const ConfigVersion> config, BuiltProtocols built) {
    return [config = std::move(config), built = std::move(built)](
               const simulator::SimulationTime& time,
               simulator::SharedStateBuilder& shared_state) -> Result<simulator::DeferredParts, Error> {
        data::WalletTokenLookup tokens;
        auto generators = OMBRELIX_TRY(build_configured_actors(config->actors, shared_state, time, tokens));
        // After the actors: an action whose call is no request payload fails as such, whatever it addresses.
        const core::ValidationReport report = validate_action_protocols(config->actors, *built);
        // The report becomes the error's source, and its text becomes the message.
        if (!report.empty()) return err(Error::from_source(report, report.text()));
        // Actors add only generators, never protocols.
        return simulator::DeferredParts{{}, std::move(generators)};
    };
}

}  // namespace

Result<simulator::SimulatorBuilder, Error> build_simulator(std::shared_ptr<const ConfigVersion> config,
                                                           const std::vector<SharedProtocolFactory>& factories) {
    const core::ValidationReport report = validate_config(*config);
    // An invalid configuration stops here, before any factory is indexed or any warning is given.
    if (!report.empty()) return err(Error::from_source(report, report.text()));
    ProtocolFactories index;
    index.reserve(factories.size());
    // insert_or_assign: if two factories share a name, the one later in the list wins.
    for (const SharedProtocolFactory& factory : factories) index.insert_or_assign(factory->name(), factory);
    return into_simulator_builder(std::move(config), std::move(index));
}

Result<simulator::SimulatorBuilder, Error> into_simulator_builder(std::shared_ptr<const ConfigVersion> config,
                                                                  ProtocolFactories factories) {
    // Warnings come before resolve_time, which may fail on a missing data source.
    warn_configuration(*config);
    simulator::SimulationTime time = OMBRELIX_TRY(resolve_time(*config));
    const CommonConfigParams& common = config->common.params();
    // block_step_metrics wins when it is set; otherwise the interval is derived from the start
    // block and the stop block.
    const std::uint64_t step = common.block_step_metrics ? common.block_step_metrics->value
                                                         : simulator::default_observe_interval(
                                                               time.start_block.value, time.stop_block_number());
    simulator::SpotOracleBuilder spot_oracle = OMBRELIX_TRY(spot_oracle_builder(*config, time));
    simulator::SharedStateBuilder shared_state =
        OMBRELIX_TRY(simulator::SharedStateBuilder::create(std::move(spot_oracle)));

    simulator::SimulatorBuilder builder(std::move(time), std::move(shared_state));
    builder.observe_all_interval = step;
    // When unset, all observables are collected.
    builder.collect_all_observables = common.collect_all_observables.value_or(true);
    // Shared by the two steps: the protocol step writes it and the actor step reads it.
    auto built = std::make_shared<std::vector<core::IdentifierOrAddr>>();
    builder.protocol_steps.push_back(protocol_step(config, std::move(factories), built));
    // config was copied into the protocol step above, so it can be moved into this last step.
    builder.actor_steps.push_back(actor_step(std::move(config), std::move(built)));
    return builder;
}

// Every unused setting gets this one message form, with the setting's name in backticks.
void warn_unused(std::string_view setting) {
    util::warn_user(kTarget, fmt::format("configuration setting `{}` is read but has no effect", setting));
}

}  // namespace ombrelix::config
