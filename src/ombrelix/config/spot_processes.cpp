#include "ombrelix/config/spot_processes.hpp"

#include "ombrelix/base/overloaded.hpp"
#include "ombrelix/config/conversions.hpp"

namespace ombrelix::config {
namespace {

simulator::ProcessParameters parameters(std::uint64_t seed, const num::Decimal& s0, const num::Decimal& mean,
                                        const num::Decimal& vol) {
    return {seed, s0.to_f64(), mean.to_f64(), vol.to_f64()};
}

Result<void, Error> engine(Result<void, simulator::SimulatorError> added) {
    if (!added.ok()) return err(std::move(added).error().into_error());
    return {};
}

Result<void, Error> add_custom(simulator::SpotOracleBuilder& builder, const CustomSpotEntry& entry) {
    const CustomSpot series = OMBRELIX_TRY(to_custom_spot(entry.custom));
    std::vector<std::optional<num::Decimal>> values(series.path.begin(), series.path.end());
    return engine(builder.add_custom_process(entry.name, series.timestamps, values));
}

}  // namespace

Result<std::vector<simulator::SpotProcessEntry>, Error> spot_list_to_processes(const std::vector<Spot>& entries,
                                                                               const simulator::SimulationTime& time,
                                                                               std::uint64_t seed,
                                                                               const simulator::SpotPoolLookup& pools) {
    // The builder only collects the entries: its numeraire takes no part in making them.
    simulator::SpotOracleBuilder builder(core::TokenSymbol::create("USD").value());
    std::uint64_t entry_seed = seed;
    for (const Spot& entry : entries) {
        OMBRELIX_TRY(
            std::visit(Overloaded{
                           [&](const WgnSpot& s) -> Result<void, Error> {
                               const auto* given = std::get_if<SpotMeanProps>(&s.wgn);
                               // Validation refuses the calibrated form: a configuration has no price history.
                               if (given == nullptr) return err(Error("White noise calibration needs a price history"));
                               return engine(builder.add_wgn_process(
                                   time, s.name, parameters(entry_seed, given->s0, given->mean, given->vol), pools));
                           },
                           [&](const GbmSpot& s) -> Result<void, Error> {
                               return engine(builder.add_gbm_process(
                                   time, s.name, parameters(entry_seed, s.gbm.s0, s.gbm.mu, s.gbm.vol), pools));
                           },
                           [&](const OuSpot& s) -> Result<void, Error> {
                               return engine(builder.add_ou_process(
                                   time, s.name, parameters(entry_seed, s.ou.s0, s.ou.mean, s.ou.vol), pools));
                           },
                           [&](const CustomSpotEntry& s) { return add_custom(builder, s); },
                           [&](const HistoricalSpotEntry&) -> Result<void, Error> {
                               return err(Error("Historical spot prices are not available from a configuration yet"));
                           },
                       },
                       entry));
        ++entry_seed;  // wraps at 2^64
    }
    return std::move(builder.processes);
}

}  // namespace ombrelix::config
