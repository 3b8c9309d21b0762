/*
 * Walks a typed factory configuration and records each out-of-range or malformed field in a
 * ValidationReport under its path. Top-level paths start at index 0 of an empty path. Keyed maps
 * are checked through check_collected with an inner report, and each key's path is rebuilt from an
 * empty path. check_factory_config picks the simulation or back-test walk and turns a non-empty
 * report into an error carrying the report's text.
 */
#include "ombrelix/config/protocol_config_validation.hpp"

#include "ombrelix/base/overloaded.hpp"
#include "ombrelix/config/validation_rules.hpp"

namespace ombrelix::config {

namespace {

using core::ValidationPath;
using core::ValidationReport;
using namespace protocols;

// Lower bound 0 with no upper bound.
constexpr num::DecimalRange kNonNegative{0.0, std::nullopt};
// Pools that trade on ticks closer than this are not simulated.
constexpr std::uint64_t kMinTickSpacing = 10;

// Each pool of a list: its content under "data" (when `content` checks one), then its name.
template <class T, class Content>
void validate_pools(const Pools<T>& pools, const ValidationPath& path, ValidationReport& report, Content content) {
    // For each entry, the content is checked before its name, so a pool's data entries come before
    // its pool_name entry in the report.
    const ValidationPath list = path.field("pools");
    for (std::size_t i = 0; i < pools.pools.size(); ++i) {
        const ValidationPath pool = list.index(i);
        content(pools.pools[i].state, pool.field("data"));
        core::IdentifierOrAddr::validate(pools.pools[i].pool_name, pool.field("pool_name"), report);
    }
}

void validate_value_distribution(const ValueDistribution& distribution, const ValidationPath& path,
                                 ValidationReport& report) {
    // Distribution fields are reported under index 0 of the entry's path.
    const ValidationPath form = path.index(0);
    std::visit(Overloaded{[&](const UniformDistribution& d) {
                              // Each bound is checked against the other, so min 5 with max 3
                              // records an entry under both max and min.
                              check_range(d.max, {d.min.to_f64(), std::nullopt}, form.field("max"), report);
                              check_range(d.min, {std::nullopt, d.max.to_f64()}, form.field("min"), report);
                          },
                          [&](const NormalDistribution&) {},
                          [&](const Discrete& d) { check_weights(d.weights, form.field("weights"), report); }},
               distribution);
}

void validate_generation(const TransactionGeneration& generation, const ValidationPath& path,
                         ValidationReport& report) {
    // Each key's path starts from an empty path, so inner entries are relative to path.index(0),
    // where check_collected gathers them.
    check_collected(path.index(0), report, [&](ValidationReport& inner) {
        for (const auto& [key, params] : generation.entries) {
            const ValidationPath top;
            const ValidationPath entry = top.field(key.text());
            core::Identifier::validate(key, entry, inner);
            validate_generation_params(params, entry, inner);
        }
    });
}

}  // namespace

core::ValidationReport validate_protocol_config(const UniswapV3Protocol& config) {
    ValidationReport report;
    const ValidationPath top;
    const ValidationPath root = top.index(0);
    const ValidationPath initial = root.field("initial_state");
    const auto no_content = [](const auto&, const ValidationPath&) {};
    // Custom pools check their state's fields; historical pools get no_content, so only their
    // names are checked.
    if (config.initial_state.custom_state)
        validate_pools(*config.initial_state.custom_state, initial.field("custom_state"), report,
                       [&](const UniswapV3CustomState& state, const ValidationPath& data) {
                           validate_custom_state(state, data, report);
                       });
    if (config.initial_state.historical_state)
        validate_pools(*config.initial_state.historical_state, initial.field("historical_state"), report, no_content);
    // Generation pools are checked only when random_generation_params is present.
    if (config.random_generation_params)
        validate_pools(*config.random_generation_params, root.field("random_generation_params"), report,
                       [&](const TransactionGeneration& generation, const ValidationPath& data) {
                           validate_generation(generation, data, report);
                       });
    return report;
}

core::ValidationReport validate_backtest_config(const Pools<UniswapV3HistoricalState>& config) {
    ValidationReport report;
    const ValidationPath top;
    // A back-test is a bare historical pool list, so only pool names are checked, at index 0.
    validate_pools(config, top.index(0), report, [](const auto&, const ValidationPath&) {});
    return report;
}

Result<void, Error> check_factory_config(const UniswapV3FactoryConfig& config) {
    const ValidationReport report = std::visit(
        Overloaded{
            [](const UniswapV3Protocol& simulation) { return validate_protocol_config(simulation); },
            [](const Pools<UniswapV3HistoricalState>& backtest) { return validate_backtest_config(backtest); },
        },
        config);
    // All entries go into one error, whose text is the report's text.
    if (!report.empty()) return err(Error(report.text()));
    return {};
}

void validate_custom_state(const UniswapV3CustomState& state, const ValidationPath& path, ValidationReport& report) {
    // The fee tier and the starting amount must be non-negative; decimals0 and decimals1 are not
    // checked.
    check_range(state.fee_tier, kNonNegative, path.field("fee_tier"), report);
    const ValidationPath balance = path.field("initial_balance");
    check_range(state.initial_balance.amount, kNonNegative, balance.field("amount"), report);
    core::TokenSymbol::validate(state.symbol_token0, path.field("symbol_token0"), report);
    core::TokenSymbol::validate(state.symbol_token1, path.field("symbol_token1"), report);
}

void validate_generation_params(const TransactionGenerationParams& params, const ValidationPath& path,
                                ValidationReport& report) {
    const ValidationPath frequency = path.field("frequency");
    // The user count is read through the frequency variant and reported at index 0 under
    // "frequency", for poisson and linear alike.
    check_range(params.frequency.nb_of_users_to_simulate(), kNonNegative,
                frequency.index(0).field("nb_of_users_to_simulate"), report);
    // Only a given tick_spacing is checked: 5 is reported, while 10 is the smallest value that
    // passes.
    if (params.tick_spacing)
        check_at_least(params.tick_spacing->value, kMinTickSpacing, path.field("tick_spacing"), report);
    // Value keys must be identifiers, and each distribution is then checked under its key's path.
    check_collected(path.field("values"), report, [&](ValidationReport& inner) {
        for (const auto& [key, distribution] : params.values.entries) {
            const ValidationPath top;
            const ValidationPath value = top.field(key.text());
            core::Identifier::validate(key, value, inner);
            validate_value_distribution(distribution, value, inner);
        }
    });
}

}  // namespace ombrelix::config
