// A configuration made into a simulator builder, and the simulator set up from it.
#include <gtest/gtest.h>

#include "ombrelix/config/native_protocol_factory.hpp"
#include "ombrelix/config/simulator_builder_conversion.hpp"
#include "ombrelix/generators/uniswap_v3_arbitrager.hpp"
#include "ombrelix/simulator/address_from_name.hpp"
#include "ombrelix/simulator/simulator.hpp"
#include "ombrelix/util/user_warning.hpp"
#include "support/log_capture.hpp"

namespace ombrelix::config {
namespace {

// A factory that counts what it is asked and builds no protocol; it hands back the arbitrage pools it is
// given.
class CountingFactory final : public ProtocolFactory {
public:
    // Takes the protocol kind it answers to and the pools create will hand back.
    explicit CountingFactory(std::string name, std::vector<ArbitragePool> pools = {})
        : name_(std::move(name)), pools_(std::move(pools)) {}
    // Mutable so the const overrides can count; tests read them to see whether and how often a
    // factory was consulted.
    mutable int names_asked = 0;
    mutable int created = 0;

    std::string name() const override {
        ++names_asked;
        return name_;
    }
    // Ignores its configuration, time and shared state, builds no protocol and hands back the
    // given pools, counting each call.
    Result<FactoryParts, Error> create(const record::Value&, const simulator::SimulationTime&,
                                       simulator::SharedStateBuilder&) const override {
        ++created;
        return FactoryParts{{}, pools_};
    }

private:
    std::string name_;
    std::vector<ArbitragePool> pools_;
};

// A version 1.0.0 YAML configuration with numeraire USDC and seed 7 whose only protocol kind is
// count, so setting it up needs a factory named count. common is pasted inside the common block
// and so needs two-space indentation; rest is appended as further top-level sections.
std::string config_text(std::string_view common, std::string_view rest = "") {
    return "version: 1.0.0\ncommon:\n  numeraire: USDC\n" + std::string(common) +
           "\nsimulation_environment:\n  seed: 7\n  protocols_to_simulate:\n    count: {}\n" + std::string(rest);
}

// Parses the YAML and shares its version 1 configuration as build_simulator takes it; a parse
// failure is reported as a test failure.
std::shared_ptr<const ConfigVersion> config(const std::string& text) {
    auto file = config_from_yaml(text);
    if (!file.ok()) ADD_FAILURE() << file.error().text();
    return std::make_shared<const ConfigVersion>(file.value().v1());
}

Result<simulator::SimulatorBuilder, Error> convert(const std::string& text,
                                                   std::vector<SharedProtocolFactory> factories = {}) {
    return build_simulator(config(text), factories);
}

// At 12 seconds a block these timestamps are blocks 1000 and 1500: 1438281973 is genesis plus
// 12000 seconds, and the 6000-second span is 500 blocks.
constexpr std::string_view kBlocks1000To1500 = "  timestamp_start: 1438281973\n  timestamp_end: 1438287973";

// Without block_step_metrics the observation step follows from the span: 500 blocks give 5, and
// the last case's 600 seconds, 50 blocks, give 1; an explicit value replaces it.
TEST(Conversion, TimeAndObservationStep) {
    struct Case {
        std::string common;
        std::uint64_t start, stop, step;
    };
    const std::vector<Case> cases{
        {std::string(kBlocks1000To1500), 1000, 1500, 5},
        {std::string(kBlocks1000To1500) + "\n  block_step_metrics: 7", 1000, 1500, 7},
        {"  timestamp_start: 1438281973\n  timestamp_end: 1438282573", 1000, 1050, 1},
    };
    for (const Case& c : cases) {
        auto builder = convert(config_text(c.common));
        ASSERT_TRUE(builder.ok()) << builder.error().full_chain();
        EXPECT_EQ(builder->time.start_block.value, c.start);
        EXPECT_EQ(builder->time.stop_block->value, c.stop);
        EXPECT_EQ(builder->observe_all_interval, c.step) << c.common;
        // collect_all_observables is on unless the configuration sets it false, as the last
        // conversion checks.
        EXPECT_TRUE(builder->collect_all_observables);
        // No spot section, no spot processes.
        EXPECT_TRUE(builder->shared_state.spot_oracle.processes.empty());
    }
    auto not_all = convert(config_text(std::string(kBlocks1000To1500) + "\n  collect_all_observables: false"));
    EXPECT_FALSE(not_all->collect_all_observables);
}

TEST(Conversion, SpotProcessesAndMandatoryTokens) {
    // Each spot_list entry becomes one process in list order, whether a gbm or an ou, and
    // mandatory_tokens passes through to the oracle.
    auto builder =
        convert(config_text(std::string(kBlocks1000To1500) + "\n  mandatory_tokens: [WETH]",
                            "spot:\n  spot_list:\n    - name: WETH/USDC\n      gbm: {s0: 2000, mu: 0, vol: 0.8}\n"
                            "    - name: WBTC/USDC\n      ou: {s0: 30000, mean: 30000, vol: 0.1}\n"));
    ASSERT_TRUE(builder.ok()) << builder.error().full_chain();
    ASSERT_EQ(builder->shared_state.spot_oracle.processes.size(), 2u);
    EXPECT_EQ(builder->shared_state.spot_oracle.processes[0].pair.text(), "WETH/USDC");
    EXPECT_EQ(builder->shared_state.spot_oracle.mandatory_tokens.size(), 1u);
}

// A negative gbm volatility is caught by validation, reported with its path in the configuration,
// before any factory is even asked its name.
TEST(Conversion, ABreachFailsBeforeAnyFactory) {
    auto factory = std::make_shared<CountingFactory>("count");
    auto failed =
        convert(config_text(std::string(kBlocks1000To1500) + "\n  block_step_metrics: 7",
                            "spot:\n  spot_list:\n    - name: WETH/USDC\n      gbm: {s0: 2000, mu: 0, vol: -1}\n"),
                {factory});
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().message(), "[0].spot.spot_list[0].gbm.vol: lower than 0\n");
    EXPECT_EQ(factory->names_asked, 0);
}

// Conversion creates nothing; at set-up the count kind finds one factory, and of two with the same
// name the later one is used. Without any factory the conversion still succeeds and set-up fails.
TEST(Conversion, ProtocolKindsFindTheirFactoryAtSetUp) {
    auto first = std::make_shared<CountingFactory>("count");
    auto second = std::make_shared<CountingFactory>("count");
    auto builder = convert(config_text(kBlocks1000To1500), {first, second});
    ASSERT_TRUE(builder.ok()) << builder.error().full_chain();
    EXPECT_EQ(second->created, 0);
    auto simulator = simulator::Simulator::setup(std::move(*builder));
    ASSERT_TRUE(simulator.ok()) << simulator.error().full_chain();
    EXPECT_EQ(first->created, 0);
    EXPECT_EQ(second->created, 1);

    auto missing = convert(config_text(kBlocks1000To1500));
    ASSERT_TRUE(missing.ok());
    auto failed = simulator::Simulator::setup(std::move(*missing));
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().message(), "Expected protocol kind count which does not exist");
}

// Actors become generators only at set-up: the builder has none, and Alice, without a strategy,
// yields only the core generator.
TEST(Conversion, ActorsJoinAtSetUp) {
    auto builder = convert(config_text(kBlocks1000To1500, "actors:\n  - name: alice\n"),
                           {std::make_shared<CountingFactory>("count")});
    ASSERT_TRUE(builder.ok()) << builder.error().full_chain();
    EXPECT_TRUE(builder->generators.empty());
    auto simulator = simulator::Simulator::setup(std::move(*builder));
    ASSERT_TRUE(simulator.ok()) << simulator.error().full_chain();
    ASSERT_EQ(simulator->generators().size(), 1u);
    EXPECT_EQ(simulator->generators()[0]->type_tag(), "CoreObservables");
}

// Settings read but ignored are logged as warnings under the conversion target, save_metrics first
// even though gas_fee comes first in the text.
TEST(Conversion, SettingsWithoutEffectWarn) {
    auto& logs = test_support::LogCapture::instance();
    // Drains earlier log lines so only this conversion's are compared.
    logs.take();
    auto builder = convert(config_text(std::string(kBlocks1000To1500) + "\n  gas_fee: 3\n  save_metrics: true"));
    ASSERT_TRUE(builder.ok()) << builder.error().full_chain();
    std::vector<std::string> warnings;
    for (const auto& line : logs.take())
        if (line.target == "simulator_config::conversion") warnings.push_back(line.message);
    EXPECT_EQ(warnings, (std::vector<std::string>{"configuration setting `save_metrics` is read but has no effect",
                                                  "configuration setting `gas_fee` is read but has no effect"}));
}

// A block-number interval needs the run's blocks loaded, which fails here.
TEST(Conversion, BlocksThatCannotBeLoaded) {
    auto failed = convert(
        "version: 1.0.0\ncommon:\n  numeraire: USDC\n  block_number_start: 10\n  block_number_end: 20\n"
        "simulation_environment:\n  seed: 7\n  protocols_to_simulate: {}\n");
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().message(), "Cannot load the blocks of the simulation");
}

// Even when conversion fails on the blocks, its warnings are queued first: the ignored
// save_metrics, and a spot entry whose gmb key matches no process, which is read as a historical
// entry.
TEST(Conversion, WarningsComeBeforeAnythingThatFails) {
    util::open_user_warning_queue();
    // Opening the queue then draining it leaves only this conversion's warnings.
    util::take_user_warnings();
    auto failed = convert(
        "version: 1.0.0\ncommon:\n  numeraire: USDC\n  block_number_start: 10\n  block_number_end: 20\n"
        "  save_metrics: true\nsimulation_environment: {}\nspot: {spot_list: [{name: WETH/USDC, gmb: {}}]}\n");
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().message(), "Cannot load the blocks of the simulation");
    EXPECT_EQ(util::take_user_warnings(),
              (std::vector<std::string>{"configuration setting `save_metrics` is read but has no effect",
                                        "spot.spot_list[0] (WETH/USDC) is read as a historical entry, priced from "
                                        "the pair's recorded rates through the data service; it ignores `gmb`"}));
}

// A native WETH/USDC pool named `pool_name`, arbitraged or not, in a 100-block synthetic run.
std::string native_pool_text(std::string_view pool_name, std::string_view environment = "simulation_environment") {
    // 1438269973 is block 0 and 1438271173, 1200 seconds later, block 100; the arbitrageur acts
    // every 3 blocks. environment is the key of the section holding the protocols,
    // simulation_environment by default.
    return "version: 1.0.0\ncommon:\n  numeraire: USDC\n  timestamp_start: 1438269973\n"
           "  timestamp_end: 1438271173\n  use_arbitrageur: true\n  arbitrage_block_frequency: 3\n" +
           std::string(environment) +
           ":\n  seed: 7\n  protocols_to_simulate:\n    uniswap_v3:\n      initial_state:\n"
           "        custom_state:\n          pools:\n            - pool_name: " +
           std::string(pool_name) +
           "\n              symbol_token0: WETH\n              symbol_token1: USDC\n"
           "              fee_tier: 0.0005\n              decimals0: 18\n              decimals1: 6\n"
           "              initial_balance: {amount: 10000000, unit: token1}\n"
           "spot:\n  spot_list:\n    - name: WETH/USDC\n      gbm: {s0: 2000, mu: 0, vol: 0.8}\n";
}

// With use_arbitrageur one arbitrager with id arbitrageur joins the generators, acting every
// arbitrage_block_frequency blocks over the native pool.
TEST(Conversion, UseArbitrageurAddsOneArbitragerOverTheNativePools) {
    auto builder = convert(native_pool_text("univ3_weth_usdc_500"), {std::make_shared<NativeProtocolFactory>()});
    ASSERT_TRUE(builder.ok()) << builder.error().full_chain();
    auto simulator = simulator::Simulator::setup(std::move(*builder));
    ASSERT_TRUE(simulator.ok()) << simulator.error().full_chain();
    const generators::UniswapV3Arbitrager* arbitrager = nullptr;
    for (const auto& generator : simulator->generators())
        if (auto* found = dynamic_cast<const generators::UniswapV3Arbitrager*>(generator.get())) arbitrager = found;
    ASSERT_NE(arbitrager, nullptr);
    const generators::UniswapV3ArbitragerSettings& settings = arbitrager->settings();
    EXPECT_EQ(settings.id.text(), "arbitrageur");
    EXPECT_EQ(settings.interval, 3u);
    ASSERT_EQ(settings.pools.size(), 1u);
    const generators::UniswapV3Pool& pool = settings.pools[0];
    // The pool's address derives from its name, and the fee tier 0.0005 is held as 500.
    EXPECT_EQ(pool.address, simulator::address_from_name("univ3_weth_usdc_500"));
    EXPECT_EQ(pool.fee_tier, 500u);
    EXPECT_EQ(pool.token0.text(), "WETH");
    EXPECT_EQ(pool.token1.text(), "USDC");
    EXPECT_EQ(pool.decimals0, 18u);
    EXPECT_EQ(pool.decimals1, 6u);
}

TEST(Conversion, EventActionsMustAddressABuiltProtocol) {
    // Sets up Alice with a timed event whose one action addresses timed, with timed_call as its
    // call, and a continuous event whose second action addresses continuous, over the native pool
    // univ3_weth_usdc_500.
    const auto set_up = [](std::string_view timed, std::string_view continuous,
                           std::string_view timed_call = "name: x, args: {}") {
        const std::string actors =
            "actors:\n  - name: alice\n    strategy:\n      timed_events:\n"
            "        - {block_number: 5, name: t, actions: [{action_name: a, protocol_id: " +
            std::string(timed) + ", " + std::string(timed_call) +
            "}]}\n      continuous_events:\n"
            "        - {block_number: 5, name: c, frequency: 2, actions: [{action_name: a, "
            "protocol_id: univ3_weth_usdc_500, name: x, args: {}}, {action_name: b, "
            "protocol_id: " +
            std::string(continuous) + ", name: x, args: {}}]}\n";
        auto builder =
            convert(native_pool_text("univ3_weth_usdc_500") + actors, {std::make_shared<NativeProtocolFactory>()});
        EXPECT_TRUE(builder.ok()) << builder.error().full_chain();
        return simulator::Simulator::setup(std::move(*builder));
    };
    EXPECT_TRUE(set_up("univ3_weth_usdc_500", "univ3_weth_usdc_500").ok());
    // Both unknown ids, a name and an address, are reported at once, one line each with its path,
    // naming the protocols that were built.
    const auto refused = set_up("univ3_weth_usdc_3000", "\"0x00000000000000000000000000000000000000aa\"");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message(),
              "[0].actors[0].strategy.timed_events[0].event.actions[0].protocol_id: unknown protocol "
              "`univ3_weth_usdc_3000`, expected `univ3_weth_usdc_500`\n"
              "[0].actors[0].strategy.continuous_events[0].event.actions[1].protocol_id: unknown protocol "
              "`0x00000000000000000000000000000000000000aa`, expected `univ3_weth_usdc_500`\n");

    // A call that is no request payload fails as such, whichever protocol it addresses: the protocols are
    // checked once every action's payload was read.
    for (std::string_view protocol : {"univ3_weth_usdc_500", "p"}) {
        // Replacing name and args with an unrelated key leaves the payload without its name.
        const auto no_payload = set_up(protocol, "univ3_weth_usdc_500", "comment: x");
        ASSERT_FALSE(no_payload.ok()) << protocol;
        EXPECT_EQ(no_payload.error().full_chain(), "Generic request payload could not be parsed: missing field `name`")
            << protocol;
    }

    // Without any protocol built.
    auto bare = convert(config_text(kBlocks1000To1500,
                                    "actors:\n  - name: alice\n    strategy:\n      timed_events:\n"
                                    "        - {block_number: 5, name: t, actions: [{action_name: a, "
                                    "protocol_id: pool, name: x, args: {}}]}\n"),
                        {std::make_shared<CountingFactory>("count")});
    ASSERT_TRUE(bare.ok()) << bare.error().full_chain();
    const auto none = simulator::Simulator::setup(std::move(*bare));
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error().message(),
              "[0].actors[0].strategy.timed_events[0].event.actions[0].protocol_id: unknown protocol `pool`, this "
              "configuration builds no protocol\n");
}

// The arbitrager addresses a pool by a name formed from its lowercased tokens and fee tier,
// univ3_weth_usdc_500 here, so a pool named otherwise fails set-up.
TEST(Conversion, UseArbitrageurRefusesAPoolItWouldNotAddress) {
    auto builder = convert(native_pool_text("pool_a"), {std::make_shared<NativeProtocolFactory>()});
    ASSERT_TRUE(builder.ok()) << builder.error().full_chain();
    auto simulator = simulator::Simulator::setup(std::move(*builder));
    ASSERT_FALSE(simulator.ok());
    EXPECT_EQ(simulator.error().message(),
              "use_arbitrageur: pool pool_a must be named univ3_weth_usdc_500 to be arbitraged");
}

// A USDC pool of fee tier 500 as a factory hands it back, run by the protocol `name`.
ArbitragePool usdc_pool(std::string_view name, std::string_view token0) {
    // Decimals are 18 for token0 and 6 for USDC.
    return {
        core::IdentifierOrAddr::create(name).value(),
        generators::UniswapV3Pool{simulator::address_from_name(name), 500, core::TokenSymbol::create(token0).value(),
                                  core::TokenSymbol::create("USDC").value(), 18, 6, std::nullopt, std::nullopt}};
}

// The arbitrager trades what the factories say they built, whatever their protocols are.
TEST(Conversion, UseArbitrageurTradesThePoolsTheFactoriesHandBack) {
    // Converts with use_arbitrageur and runs the one protocol step directly against the builder's
    // time and shared state, without a full set-up.
    const auto protocol_step = [](std::vector<ArbitragePool> pools) {
        auto factory = std::make_shared<CountingFactory>("count", std::move(pools));
        auto builder = convert(config_text(std::string(kBlocks1000To1500) + "\n  use_arbitrageur: true"), {factory});
        EXPECT_TRUE(builder.ok()) << builder.error().full_chain();
        return builder->protocol_steps.at(0)(builder->time, builder->shared_state);
    };
    const auto parts =
        protocol_step({usdc_pool("univ3_weth_usdc_500", "WETH"), usdc_pool("univ3_wbtc_usdc_500", "WBTC")});
    ASSERT_TRUE(parts.ok()) << parts.error().full_chain();
    // CountingFactory builds no protocol, so the step adds only the arbitrager, whose pools are
    // the factory's, in order.
    EXPECT_TRUE(parts->protocols.empty());
    ASSERT_EQ(parts->generators.size(), 1u);
    const auto& arbitrager = dynamic_cast<const generators::UniswapV3Arbitrager&>(*parts->generators[0]);
    ASSERT_EQ(arbitrager.settings().pools.size(), 2u);
    EXPECT_EQ(arbitrager.settings().pools[0].address, simulator::address_from_name("univ3_weth_usdc_500"));
    EXPECT_EQ(arbitrager.settings().pools[1].address, simulator::address_from_name("univ3_wbtc_usdc_500"));

    // The second pool's name is checked against the one formed from its own tokens, WBTC and USDC
    // at 500.
    const auto misnamed = protocol_step({usdc_pool("univ3_weth_usdc_500", "WETH"), usdc_pool("pool_b", "WBTC")});
    ASSERT_FALSE(misnamed.ok());
    EXPECT_EQ(misnamed.error().message(),
              "use_arbitrageur: pool pool_b must be named univ3_wbtc_usdc_500 to be arbitraged");
}

// Dropping symbol_token0 leaves conversion untouched, since protocol configuration is read only at
// set-up, which fails with a general message whose chain names the missing field.
TEST(Conversion, TheNativeFactoryChecksItsConfigurationBeforeBuilding) {
    std::string text = native_pool_text("univ3_weth_usdc_500");
    const std::string token0 = "              symbol_token0: WETH\n";
    text.erase(text.find(token0), token0.size());
    auto builder = convert(text, {std::make_shared<NativeProtocolFactory>()});
    ASSERT_TRUE(builder.ok()) << builder.error().full_chain();
    auto simulator = simulator::Simulator::setup(std::move(*builder));
    ASSERT_FALSE(simulator.ok());
    EXPECT_EQ(simulator.error().message(), "Protocol provided an invalid config for uniswap_v3");
    EXPECT_NE(simulator.error().full_chain().find("symbol_token0"), std::string::npos)
        << simulator.error().full_chain();
}

TEST(Conversion, TheNativeFactoryWarnsOfItsSettingsWithoutEffect) {
    std::string text = native_pool_text("univ3_weth_usdc_500");
    const std::string pools = "      initial_state:\n";
    // Inserted into the uniswap_v3 section just before initial_state, so the native factory reads
    // it.
    text.insert(text.find(pools),
                "      random_generation_params: {pools: [{pool_name: univ3_weth_usdc_500, swap: {tick_spacing: 10, "
                "frequency: {poisson: {nb_of_users_to_simulate: 3}}}}]}\n");
    auto& logs = test_support::LogCapture::instance();
    logs.take();
    auto builder = convert(text, {std::make_shared<NativeProtocolFactory>()});
    ASSERT_TRUE(builder.ok()) << builder.error().full_chain();
    auto simulator = simulator::Simulator::setup(std::move(*builder));
    ASSERT_TRUE(simulator.ok()) << simulator.error().full_chain();
    // The configuration has no actor: its arbitrageur is warned of too.
    std::vector<std::string> warnings;
    // Filtered by prefix so the arbitrageur's warning on the same target is left out.
    for (const auto& line : logs.take())
        if (line.target == "simulator_config::conversion" && line.message.starts_with("configuration setting"))
            warnings.push_back(line.message);
    EXPECT_EQ(warnings,
              std::vector<std::string>{"configuration setting `random_generation_params` is read but has no effect"});
}

}  // namespace
}  // namespace ombrelix::config
