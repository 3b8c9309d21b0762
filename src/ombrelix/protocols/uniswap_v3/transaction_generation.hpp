#pragma once
// How simulated users trade on a pool: named generation entries, each with an optional tick spacing, a
// frequency distribution (how many users act) and named value distributions (what their transactions
// carry). Read from a pool configuration and checked; no generator samples them yet.
#include <optional>
#include <variant>
#include <vector>

#include "ombrelix/core/identifier.hpp"
#include "ombrelix/num/decimal.hpp"
#include "ombrelix/record/config_numbers.hpp"
#include "ombrelix/record/enum_desc.hpp"
#include "ombrelix/record/ordered_map.hpp"
#include "ombrelix/record/record_desc.hpp"

namespace ombrelix::protocols {

struct PoissonDistribution {
    num::Decimal nb_of_users_to_simulate;
    friend bool operator==(const PoissonDistribution&, const PoissonDistribution&) = default;
};

struct LinearDistribution {
    num::Decimal nb_of_users_to_simulate;
    friend bool operator==(const LinearDistribution&, const LinearDistribution&) = default;
};

struct FrequencyDistribution : std::variant<PoissonDistribution, LinearDistribution> {
    using variant::variant;
    const num::Decimal& nb_of_users_to_simulate() const {
        return std::visit([](const auto& d) -> const num::Decimal& { return d.nb_of_users_to_simulate; }, *this);
    }
};

struct UniformDistribution {
    num::Decimal min;
    num::Decimal max;
    friend bool operator==(const UniformDistribution&, const UniformDistribution&) = default;
};

struct NormalDistribution {
    num::Decimal mean;
    num::Decimal std;
    friend bool operator==(const NormalDistribution&, const NormalDistribution&) = default;
};

// Outcomes picked by weight; the weights add up to 1.
struct Discrete {
    std::vector<num::Decimal> weights;
    friend bool operator==(const Discrete&, const Discrete&) = default;
};

// "discrete" and "two_dim_discrete" hold the same record and stay apart (alternatives 2 and 3).
struct ValueDistribution : std::variant<UniformDistribution, NormalDistribution, Discrete, Discrete> {
    using variant::variant;
};

using ValueDistributions = record::OrderedMap<core::Identifier, ValueDistribution>;

struct TransactionGenerationParams {
    std::optional<record::UInt64Config> tick_spacing;
    FrequencyDistribution frequency;
    ValueDistributions values;
    friend bool operator==(const TransactionGenerationParams&, const TransactionGenerationParams&) = default;
};

// A pool's generation entries by name, in the order written (the pool entry's keys beside "pool_name").
using TransactionGeneration = record::OrderedMap<core::Identifier, TransactionGenerationParams>;

const record::RecordDesc& describe(record::Tag<PoissonDistribution>);
const record::RecordDesc& describe(record::Tag<LinearDistribution>);
const record::EnumDesc& describe(record::Tag<FrequencyDistribution>);
const record::RecordDesc& describe(record::Tag<UniformDistribution>);
const record::RecordDesc& describe(record::Tag<NormalDistribution>);
const record::RecordDesc& describe(record::Tag<Discrete>);
const record::EnumDesc& describe(record::Tag<ValueDistribution>);
const record::RecordDesc& describe(record::Tag<TransactionGenerationParams>);

}  // namespace ombrelix::protocols
