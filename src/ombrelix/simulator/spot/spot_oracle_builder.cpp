/*
 * Each add_* method builds one SpotProcessEntry and appends it to processes only once every step
 * has succeeded, because each OMBRELIX_TRY returns before the push_back. The three stochastic
 * kinds share one path: pool_of, then refuse_negative for white noise and Brownian motion, then
 * stochastic_entry, which takes the shared runtime and a normal process seeded with the same seed.
 * build reads processes in insertion order. It rejects unpriced mandatory tokens and duplicate
 * pairs, copies each entry into the oracle keyed by its pair, and stores the routes that
 * spot_routes finds over the sorted token list.
 */
#include "ombrelix/simulator/spot/spot_oracle_builder.hpp"

#include <algorithm>
#include <set>

#include "ombrelix/simulator/spot/process_error.hpp"
#include "ombrelix/simulator/spot/spot_routes.hpp"

namespace ombrelix::simulator {
namespace {

// What a stochastic source records of its pair's pool: the historical pool, or the pair alone when no
// data source is configured.
Result<SpotDataSource, SimulatorError> pool_of(const core::TokenSymbolPair& pair, const SpotPoolLookup& pools) {
    // A lookup failure returns at once. A found pool is moved in, and an empty result falls back
    // to a custom pool holding only the pair, with both decimals zero.
    auto pool = OMBRELIX_TRY(pools.find_pool(pair));
    if (pool) return SpotDataSource(std::move(*pool));
    return SpotDataSource(CustomPoolInfo{pair, {0, 0}});
}

// Only the white-noise and Brownian-motion paths call this; OU parameters go through untested.
Result<void, SimulatorError> refuse_negative(const ProcessParameters& p, std::string_view prefix) {
    if (p.s0 < 0 || p.mean < 0 || p.vol < 0) {  // a NaN passes
        ProcessError negative = ProcessError::InitializationError{"negative values"};
        return err(SimulatorError::generic(std::string(prefix) + negative.text()));
    }
    return {};
}

template <ProcessKind K>
ProcessConfig<K> config_of(core::TokenSymbolPair pair, const ProcessParameters& p) {
    return ProcessConfig<K>{std::move(pair), p.s0, p.mean, p.vol};
}

// Builds the source from the pair's pool and the process, once the pool and the parameters are known.
Result<SpotProcessEntry, SimulatorError> stochastic_entry(core::TokenSymbolPair pair, SpotDataSource info,
                                                          StochasticProcessKind process, std::uint64_t seed) {
    // The runtime is fetched for each source. If that fails, only the message is kept, as a
    // generic simulator error, and no entry is made.
    auto runtime = StateRuntime::shared();
    if (!runtime.ok()) return err(SimulatorError::generic(runtime.error().message()));
    return SpotProcessEntry{std::move(pair), StochasticSpotOracle{std::move(info), std::move(runtime).value(),
                                                                  std::move(process), NormalProcess::seeded(seed)}};
}

}  // namespace

std::int64_t process_start_timestamp(const SimulationTime& time) {
    const std::uint64_t start = time.start_block.value;
    // The check for 0 keeps the unsigned start - 1 from wrapping: a start block of 100 reads block
    // 99's time, and a start of 0 reads block 0's.
    return time.timestamp_or_first(start == 0 ? 0 : start - 1).seconds;
}

namespace {

// White noise and Brownian motion: the parameter test, and a generator of their own from the seed.
template <ProcessKind K>
Result<SpotProcessEntry, SimulatorError> seeded_entry(const SimulationTime& time, core::TokenSymbolPair pair,
                                                      const ProcessParameters& parameters, const SpotPoolLookup& pools,
                                                      std::string_view refusal_prefix) {
    SpotDataSource info = OMBRELIX_TRY(pool_of(pair, pools));
    // The pool is looked up before the parameters are tested, so a lookup failure is reported even
    // when the parameters are also negative.
    OMBRELIX_TRY(refuse_negative(parameters, refusal_prefix));
    // The same seed feeds this generator and, in stochastic_entry, the normal process.
    SeededProcess<K> process{util::PcgRng::seed_from_u64(parameters.seed), config_of<K>(pair, parameters),
                             process_start_timestamp(time)};
    return stochastic_entry(std::move(pair), std::move(info), std::move(process), parameters.seed);
}

}  // namespace

Result<void, SimulatorError> SpotOracleBuilder::add_wgn_process(const SimulationTime& time, core::TokenSymbolPair pair,
                                                                const ProcessParameters& parameters,
                                                                const SpotPoolLookup& pools) {
    // The error prefix names the kind; nothing is pushed unless the whole entry was built.
    processes.push_back(OMBRELIX_TRY(seeded_entry<ProcessKind::Wgn>(time, std::move(pair), parameters, pools,
                                                                    "WGN process config calibrated error: ")));
    return {};
}

Result<void, SimulatorError> SpotOracleBuilder::add_gbm_process(const SimulationTime& time, core::TokenSymbolPair pair,
                                                                const ProcessParameters& parameters,
                                                                const SpotPoolLookup& pools) {
    processes.push_back(OMBRELIX_TRY(seeded_entry<ProcessKind::Gbm>(time, std::move(pair), parameters, pools,
                                                                    "GBM process config calibrated error: ")));
    return {};
}

Result<void, SimulatorError> SpotOracleBuilder::add_ou_process(const SimulationTime& time, core::TokenSymbolPair pair,
                                                               const ProcessParameters& parameters,
                                                               const SpotPoolLookup& pools) {
    SpotDataSource info = OMBRELIX_TRY(pool_of(pair, pools));
    // Unlike seeded_entry, there is no negative test and no generator of its own; the seed reaches
    // only the normal process.
    OUProcess process{config_of<ProcessKind::OU>(pair, parameters), process_start_timestamp(time)};
    processes.push_back(
        OMBRELIX_TRY(stochastic_entry(std::move(pair), std::move(info), std::move(process), parameters.seed)));
    return {};
}

Result<void, SimulatorError> SpotOracleBuilder::add_historical(const SimulationTime& time, core::TokenSymbolPair pair,
                                                               const SpotPoolLookup& pools) {
    std::optional<HistoricalPoolInfo> pool = OMBRELIX_TRY(pools.find_pool(pair));
    if (!pool) return err(SimulatorError::Spot{SpotOracleError::NoDataSourceForThisPair{pair}});
    // The client is fetched before the runtime, so a client failure is reported first; both become
    // generic errors carrying only the message.
    auto client = shared_data_library_client();
    if (!client.ok()) return err(SimulatorError::generic(client.error().message()));
    auto runtime = StateRuntime::shared();
    if (!runtime.ok()) return err(SimulatorError::generic(runtime.error().message()));
    HistoricalSpotOracle source = HistoricalSpotOracle::create(
        std::move(*pool), DalvorinDataSource{std::move(client).value()}, std::move(runtime).value(), time);
    processes.push_back(SpotProcessEntry{std::move(pair), std::move(source)});
    return {};
}

Result<void, SimulatorError> SpotOracleBuilder::add_custom_process(
    core::TokenSymbolPair pair, const std::vector<record::UtcDateTime>& times,
    const std::vector<std::optional<num::Decimal>>& values) {
    // A rejected series returns create's error and leaves processes unchanged.
    CustomSpotOracle series = OMBRELIX_TRY(CustomSpotOracle::create(pair, times, values));
    processes.push_back(SpotProcessEntry{std::move(pair), std::move(series)});
    return {};
}

Result<SpotOracle, SpotOracleError> SpotOracleBuilder::build() const {
    // The numeraire counts as priced even without a pair; any other token must appear as the base
    // or quote of some entry.
    const auto priced = [&](const core::TokenSymbol& token) {
        return token == numeraire || std::any_of(processes.begin(), processes.end(), [&](const SpotProcessEntry& e) {
                   return e.pair.base() == token || e.pair.quote() == token;
               });
    };
    for (const core::TokenSymbol& token : mandatory_tokens) {
        if (!priced(token)) return err(SpotOracleError::MissingMandatoryToken{token});
    }

    // occupied holds each registered pair and its reverse, so a pair clashes with an earlier one
    // in either direction. For example, entries A/B then B/A add B/A and then A/B to duplicates.
    // Every clash is gathered before the build fails.
    std::set<core::TokenSymbolPair, PairOrder> occupied;
    std::vector<core::TokenSymbolPair> duplicates;
    for (const SpotProcessEntry& entry : processes) {
        for (const core::TokenSymbolPair& way : {entry.pair, entry.pair.reversed()}) {
            if (occupied.contains(way)) duplicates.push_back(way);
        }
        occupied.insert(entry.pair);
        occupied.insert(entry.pair.reversed());
    }
    if (!duplicates.empty()) return err(SpotOracleError::DuplicateProcesses{std::move(duplicates)});

    // The token list starts with the numeraire, so it is kept even when no pair uses it.
    // Duplicates were rejected above, so emplace never meets a key already present; sources are
    // copied because build is const.
    SpotOracle oracle{numeraire, execution_mode, {numeraire}, {}, {}};
    std::vector<core::TokenSymbolPair> edges;
    for (const SpotProcessEntry& entry : processes) {
        oracle.tokens.push_back(entry.pair.base());
        oracle.tokens.push_back(entry.pair.quote());
        edges.push_back(entry.pair);
        oracle.processes.emplace(entry.pair, entry.source);
    }
    // Sorting and then removing adjacent repeats gives the sorted, unique list that the oracle and
    // the binary search below rely on.
    std::sort(oracle.tokens.begin(), oracle.tokens.end());
    oracle.tokens.erase(std::unique(oracle.tokens.begin(), oracle.tokens.end()), oracle.tokens.end());
    for (const core::TokenSymbolPair& edge : edges) {
        for (const core::TokenSymbol* token : {&edge.base(), &edge.quote()}) {
            if (!std::binary_search(oracle.tokens.begin(), oracle.tokens.end(), *token)) {
                return err(SpotOracleError::MissingTokenSymbol{*token});
            }
        }
    }

    // An empty result from spot_routes becomes BadGraph; otherwise its routes become the oracle's
    // paths.
    auto routes = spot_routes(oracle.tokens, edges);
    if (!routes) return err(SpotOracleError::BadGraph{});
    oracle.paths = std::move(*routes);
    return oracle;
}

}  // namespace ombrelix::simulator
