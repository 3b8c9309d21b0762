// Read time of a whole configuration text: 1,000 actors, each with a wallet and 10 continuous events of 3
// actions (a condition, a payload name and arguments), about 5 MB, as JSON and as YAML (block style). The time covers
// the text's buffering and the reading of every record from the buffer.
#include <benchmark/benchmark.h>

#include <string>

#include <fmt/format.h>

#include "ombrelix/config/config_file.hpp"

namespace {

using ombrelix::config::config_from_json;
using ombrelix::config::config_from_yaml;

// These multiply: 1,000 actors with 10 events of 3 actions each give 30,000 action records in each
// text.
constexpr int kActors = 1000;
constexpr int kEvents = 10;
constexpr int kActions = 3;

std::string json_text() {
    // The header spells block_number_end as text with underscores and WETH's wallet amount as a
    // quoted string, so the read text holds both spellings of a number.
    std::string out = R"({"version": "1.0.0",
 "common": {"block_number_start": 16000000, "block_number_end": "16_100_000", "numeraire": "USDC"},
 "simulation_environment": {"seed": 7, "tokens_info": {"USDC": {"decimals": 6}, "WETH": {"decimals": 18}}},
 "actors": [)";
    for (int a = 0; a < kActors; ++a) {
        // A comma and a newline go before every actor except the first, which keeps the array
        // valid JSON.
        out += fmt::format(
            R"({}{{"name": "actor_{}", "wallet": {{"USDC": 1000000, "WETH": "2.5"}}, "strategy": {{"continuous_events": [)",
            a ? ",\n  " : "\n  ", a);
        for (int e = 0; e < kEvents; ++e) {
            out += fmt::format(R"({}{{"block_number": {}, "name": "event_{}", "frequency": 50, "actions": [)",
                               e ? ", " : "", 16000000 + e, e);
            for (int k = 0; k < kActions; ++k) {
                // Doubled braces are literal braces in fmt. Each action's condition depends on k
                // and its limit on e, so no two actions in an actor are the same.
                out += fmt::format(
                    R"({}{{"action_name": "swap_{}", "protocol_id": "pool_{}", "condition": "price > {}.5", )"
                    R"("name": "swap", "args": {{"amount0_in": "1.5", "limit": {}}}}})",
                    k ? ", " : "", k, k, 1000 + k, 100 + e);
            }
            out += "]}";
        }
        // This closes the action list, the events list and the strategy, then adds a benchmarks
        // entry and closes the actor object.
        out += R"(]}, "benchmarks": [{"strategy_name": "hodl"}]})";
    }
    out += "\n]}\n";
    return out;
}

// This builds the same records as json_text in YAML block style. WETH's amount is quoted so it
// stays text, and args is written as a flow mapping.
std::string yaml_text() {
    std::string out = R"(version: 1.0.0
common:
  block_number_start: 16000000
  block_number_end: 16_100_000
  numeraire: USDC
simulation_environment:
  seed: 7
  tokens_info:
    USDC: {decimals: 6}
    WETH: {decimals: 18}
actors:
)";
    for (int a = 0; a < kActors; ++a) {
        out += fmt::format(
            "- name: actor_{}\n  wallet:\n    USDC: 1000000\n    WETH: '2.5'\n  strategy:\n    continuous_events:\n",
            a);
        for (int e = 0; e < kEvents; ++e) {
            out += fmt::format("    - block_number: {}\n      name: event_{}\n      frequency: 50\n      actions:\n",
                               16000000 + e, e);
            for (int k = 0; k < kActions; ++k) {
                out += fmt::format(
                    "      - action_name: swap_{}\n        protocol_id: pool_{}\n        condition: price > {}.5\n"
                    "        name: swap\n        args: {{amount0_in: '1.5', limit: {}}}\n",
                    k, k, 1000 + k, 100 + e);
            }
        }
        // benchmarks sits at the actor's own indentation, after the strategy's events.
        out += "  benchmarks:\n  - strategy_name: hodl\n";
    }
    return out;
}

template <class Read>
void read_config(benchmark::State& state, const std::string& text, Read read) {
    for (auto _ : state) {
        auto config = read(text);
        // A failed read ends the benchmark with the reader's message, so errors are never timed as
        // successful reads.
        if (!config.ok()) {
            state.SkipWithError(config.error().text().c_str());
            return;
        }
        benchmark::DoNotOptimize(config);
    }
    // Each iteration counts the whole text once, so the reported rate is the text's throughput.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
    state.counters["text_MB"] = static_cast<double>(text.size()) / 1e6;
}

void ReadConfigJson(benchmark::State& state) {
    // The text is built once per process, outside timing.
    static const std::string text = json_text();
    read_config(state, text, [](const std::string& t) { return config_from_json(t); });
}
BENCHMARK(ReadConfigJson)->Unit(benchmark::kMillisecond);

void ReadConfigYaml(benchmark::State& state) {
    static const std::string text = yaml_text();
    read_config(state, text, [](const std::string& t) { return config_from_yaml(t); });
}
BENCHMARK(ReadConfigYaml)->Unit(benchmark::kMillisecond);

}  // namespace
