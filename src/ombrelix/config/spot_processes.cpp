/*
 * Turns a configuration's spot list into the spot-oracle builder's process entries, one entry at a
 * time in list order. For each stochastic entry, the decimal parameters go to f64 together with
 * the entry's seed, and a builder method chosen by the entry's kind adds the process. Custom
 * series go through their converted form, and historical entries go through the historical lookup.
 * The result is the builder's collected processes; the first entry that fails returns its error.
 */
#include "ombrelix/config/spot_processes.hpp"

#include "ombrelix/base/overloaded.hpp"
#include "ombrelix/config/config_validation.hpp"
#include "ombrelix/config/conversions.hpp"

namespace ombrelix::config {
namespace {

using AddProcess = Result<void, simulator::SimulatorError> (simulator::SpotOracleBuilder::*)(
    const simulator::SimulationTime&, core::TokenSymbolPair, const simulator::ProcessParameters&,
    const simulator::SpotPoolLookup&);

// Lifts a simulator result into the config error type: success stays empty, and a failure becomes
// its error through into_error.
Result<void, Error> engine(Result<void, simulator::SimulatorError> added) {
    if (!added.ok()) return err(std::move(added).error().into_error());
    return {};
}

// A series that fails to convert returns its error before anything is added. Every price goes in
// as a present value.
Result<void, Error> add_custom(simulator::SpotOracleBuilder& builder, const CustomSpotEntry& entry) {
    const CustomSpot series = OMBRELIX_TRY(to_custom_spot(entry.custom));
    std::vector<std::optional<num::Decimal>> values(series.path.begin(), series.path.end());
    return engine(builder.add_custom_process(entry.name, series.timestamps, values));
}

}  // namespace

Result<std::vector<simulator::SpotProcessEntry>, Error> spot_list_to_processes(const std::vector<Spot>& entries,
                                                                               const simulator::SimulationTime& time,
                                                                               std::uint64_t seed,
                                                                               const SpotPoolLookups& pools) {
    // The builder only collects the entries: its numeraire takes no part in making them.
    simulator::SpotOracleBuilder builder(core::TokenSymbol::create("USD").value());
    const simulator::SpotPoolLookup& history = pools.historical;
    // Incremented after every entry, custom and historical ones included, so entry i gets seed + i
    // whatever its kind.
    std::uint64_t entry_seed = seed;
    for (const Spot& entry : entries) {
        const auto add = [&](AddProcess process, const core::TokenSymbolPair& pair, const num::Decimal& s0,
                             const num::Decimal& mean, const num::Decimal& vol,
                             bool not_negative) -> Result<void, Error> {
            const simulator::ProcessParameters p{entry_seed, s0.to_f64(), mean.to_f64(), vol.to_f64()};
            // The sign check runs on the f64 values. A GBM entry with mu -0.05 is refused, and so
            // is a noise entry with a negative mean, but an Ornstein-Uhlenbeck entry passes false
            // and may hold negative values.
            if (not_negative && (p.s0 < 0 || p.mean < 0 || p.vol < 0)) {
                return err(Error("InitializationError: negative values"));
            }
            // Calls the chosen builder member on the shared builder; the pair's pool is found
            // through the stochastic lookup.
            return engine((builder.*process)(time, pair, p, pools.stochastic));
        };
        OMBRELIX_TRY(std::visit(
            Overloaded{
                [&](const WgnSpot& s) -> Result<void, Error> {
                    const auto* given = std::get_if<SpotMeanProps>(&s.wgn);
                    // A configuration has no price history to calibrate on (validation refuses the form too).
                    if (given == nullptr) return err(Error(std::string(kCalibratedNoiseRefused)));
                    return add(&simulator::SpotOracleBuilder::add_wgn_process, s.name, given->s0, given->mean,
                               given->vol, true);
                },
                [&](const GbmSpot& s) {
                    return add(&simulator::SpotOracleBuilder::add_gbm_process, s.name, s.gbm.s0, s.gbm.mu, s.gbm.vol,
                               true);
                },
                [&](const OuSpot& s) {
                    return add(&simulator::SpotOracleBuilder::add_ou_process, s.name, s.ou.s0, s.ou.mean, s.ou.vol,
                               false);
                },
                [&](const CustomSpotEntry& s) { return add_custom(builder, s); },
                [&](const HistoricalSpotEntry& s) { return engine(builder.add_historical(time, s.name, history)); },
            },
            entry));
        ++entry_seed;  // wraps at 2^64
    }
    // The builder is dropped on return, so its list is moved out rather than copied.
    return std::move(builder.processes);
}

}  // namespace ombrelix::config
