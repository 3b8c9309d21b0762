#include "ombrelix/simulator/spot/historical_spot_oracle.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "ombrelix/simulator/float_texts.hpp"

namespace ombrelix::simulator {

std::string HistoricalFetcher::debug_text() const {
    return "HistoricalFetcher { data_source: " + data_source.debug_text() + ", pool_address: " +
           pool_address.debug_text() + " }";
}

std::string ExchangeRates::debug_text() const {
    std::string out = "ExchangeRates([";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& [block, time, rate] = entries[i];
        if (i > 0) out += ", ";
        out += fmt::format("({}, {}, {})", block, record::format_rfc3339(time), debug_f64(rate));
    }
    return out + "])";
}

Result<double, SimulatorError> HistoricalSpotOracle::value_at(std::uint64_t block) const {
    const auto& entries = rates.entries;
    const auto after = std::upper_bound(entries.begin(), entries.end(), block,
                                        [](std::uint64_t b, const ExchangeRate& e) { return b < std::get<0>(e); });
    if (after == entries.begin()) {
        return err(SimulatorError::Spot{SpotOracleError::NoDataSourceForThisPair{info.tokens}});
    }
    return std::get<2>(*std::prev(after));
}

std::string HistoricalSpotOracle::debug_text() const {
    return "HistoricalSpotOracle { cache: " + cache.debug_text() + ", rates: " + rates.debug_text() +
           ", info: " + info.debug_text() + ", runtime: " + runtime.debug_text() + " }";
}

}  // namespace ombrelix::simulator
