// A configuration made into a simulator builder, and the simulator set up from it.
#include <gtest/gtest.h>

#include "ombrelix/config/simulator_builder_conversion.hpp"
#include "ombrelix/simulator/simulator.hpp"
#include "support/log_capture.hpp"

namespace ombrelix::config {
namespace {

// A factory that counts what it is asked and builds nothing.
class CountingFactory final : public ProtocolFactory {
public:
    explicit CountingFactory(std::string name) : name_(std::move(name)) {}
    mutable int names_asked = 0;
    mutable int created = 0;

    std::string name() const override {
        ++names_asked;
        return name_;
    }
    Result<simulator::DeferredParts, Error> create(const record::Value&, const simulator::SimulationTime&,
                                                   simulator::SharedStateBuilder&) const override {
        ++created;
        return simulator::DeferredParts{};
    }

private:
    std::string name_;
};

std::string config_text(std::string_view common, std::string_view rest = "") {
    return "version: 1.0.0\ncommon:\n  numeraire: USDC\n" + std::string(common) +
           "\nsimulation_environment:\n  seed: 7\n  protocols_to_simulate:\n    count: {}\n" + std::string(rest);
}

std::shared_ptr<const ConfigVersion> config(const std::string& text) {
    auto file = config_from_yaml(text);
    if (!file.ok()) ADD_FAILURE() << file.error().text();
    return std::make_shared<const ConfigVersion>(file.value().v1());
}

Result<simulator::SimulatorBuilder, Error> convert(const std::string& text,
                                                   std::vector<SharedProtocolFactory> factories = {}) {
    return build_simulator(config(text), factories);
}

constexpr std::string_view kBlocks1000To1500 = "  timestamp_start: 1438281973\n  timestamp_end: 1438287973";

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
        EXPECT_TRUE(builder->collect_all_observables);
        EXPECT_TRUE(builder->shared_state.spot_oracle.processes.empty());
    }
    auto not_all = convert(config_text(std::string(kBlocks1000To1500) + "\n  collect_all_observables: false"));
    EXPECT_FALSE(not_all->collect_all_observables);
}

TEST(Conversion, SpotProcessesAndMandatoryTokens) {
    auto builder =
        convert(config_text(std::string(kBlocks1000To1500) + "\n  mandatory_tokens: [WETH]",
                            "spot:\n  spot_list:\n    - name: WETH/USDC\n      gbm: {s0: 2000, mu: 0, vol: 0.8}\n"
                            "    - name: WBTC/USDC\n      ou: {s0: 30000, mean: 30000, vol: 0.1}\n"));
    ASSERT_TRUE(builder.ok()) << builder.error().full_chain();
    ASSERT_EQ(builder->shared_state.spot_oracle.processes.size(), 2u);
    EXPECT_EQ(builder->shared_state.spot_oracle.processes[0].pair.text(), "WETH/USDC");
    EXPECT_EQ(builder->shared_state.spot_oracle.mandatory_tokens.size(), 1u);
}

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

TEST(Conversion, ActorsJoinAtSetUp) {
    auto builder = convert(config_text(kBlocks1000To1500, "actors:\n  - name: alice\n"),
                           {std::make_shared<CountingFactory>("count")});
    ASSERT_TRUE(builder.ok()) << builder.error().full_chain();
    EXPECT_TRUE(builder->generators.empty());
    auto simulator = simulator::Simulator::setup(std::move(*builder));
    ASSERT_TRUE(simulator.ok()) << simulator.error().full_chain();
    ASSERT_EQ(simulator->generators.size(), 1u);
    EXPECT_EQ(simulator->generators[0]->type_tag(), "CoreObservables");
}

TEST(Conversion, SettingsWithoutEffectWarn) {
    auto& logs = test_support::LogCapture::instance();
    logs.take();
    auto builder = convert(config_text(std::string(kBlocks1000To1500) + "\n  gas_fee: 3\n  save_metrics: true"));
    ASSERT_TRUE(builder.ok()) << builder.error().full_chain();
    std::vector<std::string> warnings;
    for (const auto& line : logs.take())
        if (line.target == "simulator_config::conversion") warnings.push_back(line.message);
    EXPECT_EQ(warnings, (std::vector<std::string>{"configuration setting `save_metrics` is read but has no effect",
                                                  "configuration setting `gas_fee` is read but has no effect"}));
}

TEST(Conversion, BlocksThatCannotBeLoaded) {
    auto failed = convert(
        "version: 1.0.0\ncommon:\n  numeraire: USDC\n  block_number_start: 10\n  block_number_end: 20\n"
        "simulation_environment:\n  seed: 7\n  protocols_to_simulate: {}\n");
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().message(), "Cannot load the blocks of the simulation");
}

}  // namespace
}  // namespace ombrelix::config
