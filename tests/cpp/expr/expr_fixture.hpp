#pragma once
// What the expression tests share: the field registry a simulator's set-up leaves (fields tests), the
// parameters sealed at the synthetic chain's first block, fields by name, and synthetic simulation times.
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "fields/registry_fixture.hpp"
#include "ombrelix/expr/condition.hpp"
#include "ombrelix/expr/parameters.hpp"
#include "ombrelix/fields/simulation_field.hpp"
#include "ombrelix/simulator/simulation_block_provider.hpp"

namespace ombrelix::expr::testing {

inline const fields::SimulatorRegistry& registry() {
    static const fields::MetricRegistry metrics = fields::testing::test_registry();
    return metrics.registry();
}

inline SealedParameters sealed(CustomFunctions functions = {},
                               record::UtcDateTime start = simulator::kSyntheticGenesisTime) {
    return SealedParameters::seal(std::move(functions), registry(), start);
}

inline fields::SimulationField field(std::string_view name) {
    return fields::SimulationField::parse(registry(), name).value();
}

inline num::Decimal dec(std::string_view text) { return num::Decimal::from_str(text).value(); }

// The condition checked against `parameters`, or the test fails.
inline Condition condition(std::string_view text, const SealedParameters& parameters) {
    auto made = Condition::create(text, parameters);
    EXPECT_TRUE(made) << text << ": " << made.error().text();
    return std::move(made).value();
}

inline std::string error_text(std::string_view text, const SealedParameters& parameters) {
    auto made = Condition::create(text, parameters);
    return made ? "checked" : made.error().text();
}

}  // namespace ombrelix::expr::testing
