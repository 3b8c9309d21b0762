// A configured run saved part-way (the engine document) and read back goes on as the run that was never
// saved: the same observations at every later block, so the same requests at the same blocks, and the same
// final state. The run has what a saved run must bring back: an actor's event whose conditions compare the
// pool's price with its mean over the values read at earlier firings, and an arbitrageur that trades every
// seventh block.
#include <gtest/gtest.h>

#include <algorithm>

#include "ombrelix/config/native_protocol_factory.hpp"
#include "ombrelix/config/simulator_builder_conversion.hpp"
#include "ombrelix/record/record.hpp"
#include "ombrelix/simulator/simulator.hpp"
#include "ombrelix/simulator/simulator_form.hpp"

namespace ombrelix::config {
namespace {

// Blocks 0 to 200, observed at every block.
constexpr std::string_view kConfig = R"(version: 1.0.0
common:
  numeraire: USDC
  timestamp_start: 1438269973
  timestamp_end: 1438272373
  block_step_metrics: 1
  use_arbitrageur: true
  arbitrage_block_frequency: 7
actors:
  - name: alice
    wallet: {USDC: 1000000, WETH: 500}
    strategy:
      continuous_events:
        - block_number: 20
          name: trade
          frequency: 15
          actions:
            - action_name: buy
              protocol_id: univ3_weth_usdc_500
              condition: univ3_weth_usdc_500.dex_spot < mean of univ3_weth_usdc_500.dex_spot between t=t-hours(1) and t
              name: raw_swap
              args: {zero_for_one: false, amount_specified: "20000000000"}
            - action_name: sell
              protocol_id: univ3_weth_usdc_500
              condition: univ3_weth_usdc_500.dex_spot >= mean of univ3_weth_usdc_500.dex_spot between t=t-hours(1) and t
              name: raw_swap
              args: {zero_for_one: true, amount_specified: "10000000000000000000"}
simulation_environment:
  seed: 7
  protocols_to_simulate:
    uniswap_v3:
      initial_state:
        custom_state:
          pools:
            - pool_name: univ3_weth_usdc_500
              symbol_token0: WETH
              symbol_token1: USDC
              fee_tier: 0.0005
              decimals0: 18
              decimals1: 6
              initial_balance: {amount: 10000000, unit: token1}
spot:
  spot_list:
    - name: WETH/USDC
      gbm: {s0: 2000, mu: 0, vol: 0.8}
)";

simulator::Simulator configured_run() {
    auto file = config_from_yaml(std::string(kConfig));
    EXPECT_TRUE(file.ok()) << file.error().text();
    auto builder =
        build_simulator(std::make_shared<const ConfigVersion>(file->v1()), {std::make_shared<NativeProtocolFactory>()});
    EXPECT_TRUE(builder.ok()) << builder.error().full_chain();
    auto simulator = simulator::Simulator::setup(std::move(*builder));
    EXPECT_TRUE(simulator.ok()) << simulator.error().full_chain();
    return std::move(*simulator);
}

// One observed block as text: its number, then every field's value, sorted.
std::string step_text(const simulator::SingleStepObservables& step) {
    std::vector<std::string> lines;
    for (const auto& [field, value] : step.observables)
        lines.push_back(field.debug_text() + " = " + (value ? value->to_string() : "none"));
    std::sort(lines.begin(), lines.end());
    std::string out = "block " + std::to_string(step.block) + "\n";
    for (const std::string& line : lines) out += line + "\n";
    return out;
}

// Steps until the run is over or `blocks` steps (one block each) are done.
std::vector<std::string> steps(simulator::Simulator& simulator, std::size_t blocks = SIZE_MAX) {
    std::vector<std::string> out;
    while (out.size() < blocks) {
        auto step = simulator.step();
        EXPECT_TRUE(step.ok()) << step.error().full_chain();
        if (!step.ok() || !*step) break;
        out.push_back(step_text(**step));
    }
    return out;
}

// The document with object keys sorted and the lists that come from hash maps and sets sorted too: two runs
// in the same state may write those in different orders.
record::Value canonical(const record::Value& value, bool unordered = false) {
    if (value.is_seq()) {
        std::vector<std::pair<std::string, record::Value>> items;
        for (const auto& item : value.items()) {
            record::Value inner = canonical(item);
            items.emplace_back(record::to_json(inner).value(), std::move(inner));
        }
        if (unordered)
            std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        record::Value out = record::Value::seq();
        for (auto& item : items) out.push(std::move(item.second));
        return out;
    }
    if (!value.is_map()) return value;
    std::vector<std::pair<std::string, record::Value>> entries;
    for (std::size_t i = 0; i < value.map_size(); ++i) {
        const std::string key = value.key(i).text();
        const bool from_hash = key == "aggregations" || key == "expected_data" || key == "history";
        entries.emplace_back(key, canonical(value.value(i), from_hash));
    }
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    record::Value out = record::Value::map();
    for (auto& [key, item] : entries) out.push_entry(record::Value::str(key), std::move(item));
    return out;
}

std::string final_state(const simulator::Simulator& simulator) {
    const std::string document = simulator::simulator_to_json(simulator).value();
    return record::to_json(canonical(record::from_json<record::Value>(document).value())).value();
}

TEST(ResumedRun, GoesOnAsTheRunThatWasNeverSaved) {
    simulator::Simulator unsaved = configured_run();
    const std::vector<std::string> expected = steps(unsaved);
    ASSERT_EQ(expected.size(), 201u);
    const std::string expected_end = final_state(unsaved);

    for (const std::size_t saved_at : {0, 58, 137}) {
        simulator::Simulator first = configured_run();
        std::vector<std::string> observed = steps(first, saved_at);
        ASSERT_EQ(first.current_block(), saved_at);
        auto restored = simulator::simulator_from_json(simulator::simulator_to_json(first).value());
        ASSERT_TRUE(restored.ok()) << restored.error().full_chain();
        for (std::string& step : steps(*restored)) observed.push_back(std::move(step));
        ASSERT_EQ(observed.size(), expected.size()) << "saved at block " << saved_at;
        for (std::size_t block = 0; block < expected.size(); ++block)
            ASSERT_EQ(observed[block], expected[block]) << "saved at block " << saved_at;
        EXPECT_EQ(final_state(*restored), expected_end) << "saved at block " << saved_at;
    }
}

}  // namespace
}  // namespace ombrelix::config
