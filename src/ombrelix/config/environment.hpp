#pragma once
// Where a configuration runs: a simulated environment (a seed, the decimals of named tokens, and the
// protocols to simulate by protocol kind) or a back-test (token addresses by symbol, and the protocols
// whose recorded history is replayed). The protocols' configurations are held as JSON values, as written:
// the factory of each protocol kind reads its own when the simulator is built.
#include <cstdint>
#include <variant>

#include "ombrelix/core/eth_addr.hpp"
#include "ombrelix/core/identifier.hpp"
#include "ombrelix/core/shared_str.hpp"
#include "ombrelix/core/token_symbol.hpp"
#include "ombrelix/record/config_numbers.hpp"
#include "ombrelix/record/enum_desc.hpp"
#include "ombrelix/record/ordered_map.hpp"
#include "ombrelix/record/value.hpp"

namespace ombrelix::core {
class DebugFormatter;
}

namespace ombrelix::config {

// JSON values by protocol name or kind, in the order of first occurrence.
using ProtocolConfigs = record::OrderedMap<core::Identifier, record::Value>;

struct TokenDetail {
    record::UInt64Config decimals;

    void write_debug(core::DebugFormatter& f) const;
    friend bool operator==(const TokenDetail&, const TokenDetail&) = default;
};
const record::RecordDesc& describe(record::Tag<TokenDetail>);

struct SimulationEnv {
    std::uint64_t seed = 0;
    record::OrderedMap<core::SharedStr, TokenDetail> tokens_info;  // any text names a token here
    ProtocolConfigs protocols_to_simulate;                         // by protocol kind ("uniswap_v3")

    void write_debug(core::DebugFormatter& f) const;
    friend bool operator==(const SimulationEnv&, const SimulationEnv&) = default;
};
const record::RecordDesc& describe(record::Tag<SimulationEnv>);

struct BackTestEnv {
    record::OrderedMap<core::TokenSymbol, core::EthAddr> token_addresses;
    ProtocolConfigs protocols_to_replay;

    void write_debug(core::DebugFormatter& f) const;
    friend bool operator==(const BackTestEnv&, const BackTestEnv&) = default;
};
const record::RecordDesc& describe(record::Tag<BackTestEnv>);

struct SimulationOrBacktestEnvironment : std::variant<SimulationEnv, BackTestEnv> {
    using variant::variant;

    bool is_backtest() const { return index() == 1; }
    // Simulation(SimulationEnv { .. }) or Backtest(BackTestEnv { .. }).
    void write_debug(core::DebugFormatter& f) const;
};
const record::EnumDesc& describe(record::Tag<SimulationOrBacktestEnvironment>);

}  // namespace ombrelix::config
