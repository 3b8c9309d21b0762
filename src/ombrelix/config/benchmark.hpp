#pragma once
// Benchmarks of an actor: a reference strategy ("hodl" or "long_token") with an optional token. Read,
// written and converted; nothing evaluates them. The token is an identifier (so "USDC.e" and "1INCH" are
// refused), not a token symbol.
#include <cstdint>
#include <optional>

#include "ombrelix/config/record_side.hpp"
#include "ombrelix/core/identifier.hpp"
#include "ombrelix/record/enum_desc.hpp"
#include "ombrelix/record/record_desc.hpp"

namespace ombrelix::core {
class DebugFormatter;
}

namespace ombrelix::config {

// The same enumeration on both sides (its name shows in no message).
enum class BenchmarkStrategy : std::uint8_t { Hodl, LongToken };
using BenchmarkStrategyConfig = BenchmarkStrategy;
const record::EnumDesc& describe(record::Tag<BenchmarkStrategy>);

template <class S>
struct BenchmarkParamsOf {
    core::Identifier token;

    void write_debug(core::DebugFormatter& f) const;
    friend bool operator==(const BenchmarkParamsOf&, const BenchmarkParamsOf&) = default;
};

template <class S>
struct BenchmarkOf {
    BenchmarkStrategy strategy_name = BenchmarkStrategy::Hodl;
    std::optional<BenchmarkParamsOf<S>> params;

    void write_debug(core::DebugFormatter& f) const;
    friend bool operator==(const BenchmarkOf&, const BenchmarkOf&) = default;
};

using BenchmarkParamsConfig = BenchmarkParamsOf<ConfigSide>;
using BenchmarkParams = BenchmarkParamsOf<ConvertedSide>;
using BenchmarkConfig = BenchmarkOf<ConfigSide>;
using Benchmark = BenchmarkOf<ConvertedSide>;

template <class S>
const record::RecordDesc& describe(record::Tag<BenchmarkParamsOf<S>>);
template <class S>
const record::RecordDesc& describe(record::Tag<BenchmarkOf<S>>);

}  // namespace ombrelix::config
