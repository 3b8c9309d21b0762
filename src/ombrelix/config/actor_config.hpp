#pragma once
// An actor of a configuration: a named wallet with starting amounts of whole tokens, a strategy and
// benchmarks. Two actors may share a name here; the validation refuses it.
#include <vector>

#include "ombrelix/config/benchmark.hpp"
#include "ombrelix/config/strategy.hpp"
#include "ombrelix/core/identifier.hpp"
#include "ombrelix/core/token_symbol.hpp"
#include "ombrelix/num/decimal.hpp"
#include "ombrelix/record/ordered_map.hpp"

namespace ombrelix::config {

// Amounts of whole tokens by symbol, in the order of first occurrence (a symbol given again takes the later
// amount in its first place).
using WalletConfig = record::OrderedMap<core::TokenSymbol, num::Decimal>;

struct ActorConfig {
    core::Identifier name;
    WalletConfig wallet;
    StrategyConfig strategy;
    std::vector<BenchmarkConfig> benchmarks;

    void write_debug(core::DebugFormatter& f) const;
    friend bool operator==(const ActorConfig&, const ActorConfig&) = default;
};
const record::RecordDesc& describe(record::Tag<ActorConfig>);

}  // namespace ombrelix::config
