/*
 * Derives period returns from a price series and hands rolling metrics either that derived series
 * or a series that already holds returns. fit_to_end validates the prices, divides each price by
 * the one before it, and stamps each result at the later price's timestamp.
 * ReturnSeries::to_returns picks between lending the series it points at and owning a freshly
 * derived one.
 */
#include "ombrelix/stats/return_series.hpp"

namespace ombrelix::stats {

Result<Timeseries, TimeseriesError> fit_to_end(const Timeseries& prices) {
    // Validation comes first, so both lists have equal length and the timestamps strictly
    // increase; the output below can then take exactly n - 1 timestamps for its n - 1 returns.
    OMBRELIX_TRY(prices.validate());
    const std::span<const double> p = prices.values();
    std::vector<double> out;
    // With zero or one price there are no returns, and the result is a valid empty series.
    if (p.size() > 1) {
        out.reserve(p.size() - 1);
        // Written exactly as the ratio minus one: a zero price gives an infinite or NaN return, not a gap.
        for (std::size_t i = 1; i < p.size(); ++i) out.push_back(p[i] / p[i - 1] - 1.0);
    }
    // Prices 100, 110, 99 at t0, t1, t2 give 0.1 at t1 and -0.1 at t2. Dropping the first
    // timestamp keeps a regular spacing regular, so the declared sampling still matches. An empty
    // list is kept as it is, because subspan(1) needs at least one element.
    const std::span<const Timestamp> ends =
        prices.timestamps().empty() ? prices.timestamps() : prices.timestamps().subspan(1);
    return Timeseries::from_timestamp_slice(ends, std::move(out), prices.sampling());
}

Result<void, TimeseriesError> check_sampling(const Timeseries& series, Duration sampling) {
    // A series that declares no sampling never equals a given Duration, so it fails here as well.
    if (series.sampling() != sampling) return err(TimeseriesError::incompatible_sampling());
    return {};
}

Result<LentOrOwnedSeries, TimeseriesError> ReturnSeries::to_returns() const {
    // The lent result points at the series this object refers to, so that series must outlive the
    // result.
    if (holds_returns_) return LentOrOwnedSeries::lent(*series_);
    auto derived = OMBRELIX_TRY(fit_to_end(*series_));
    return LentOrOwnedSeries::owned(std::move(derived));
}

}  // namespace ombrelix::stats
