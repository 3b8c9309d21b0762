#pragma once
// What the rolling metrics read. A plain Timeseries holds a level (price) path: return metrics derive its
// returns with fit_to_end. A ReturnsTimeseries marks a series that already holds returns: it is lent as it
// is, never copied or derived again.
#include <optional>

#include "ombrelix/base/result.hpp"
#include "ombrelix/stats/timeseries.hpp"

namespace ombrelix::stats {

// Returns stamped at the end of their periods, as fit_to_end makes them: the first price's timestamp is
// dropped and return i takes the timestamp of price i.
Result<Timeseries, TimeseriesError> fit_to_end(const Timeseries& prices);

// Fails with "Incompatible sampling" unless the series declares exactly this sampling.
Result<void, TimeseriesError> check_sampling(const Timeseries& series, Duration sampling);

struct ReturnsTimeseries {
    const Timeseries& returns;
};

// A series that is either lent or owned, read the same way.
class LentOrOwnedSeries {
public:
    static LentOrOwnedSeries lent(const Timeseries& series) { return LentOrOwnedSeries(&series, std::nullopt); }
    static LentOrOwnedSeries owned(Timeseries series) { return LentOrOwnedSeries(nullptr, std::move(series)); }
    const Timeseries& get() const { return owned_ ? *owned_ : *lent_; }

private:
    LentOrOwnedSeries(const Timeseries* lent, std::optional<Timeseries> owned)
        : lent_(lent), owned_(std::move(owned)) {}

    const Timeseries* lent_ = nullptr;
    std::optional<Timeseries> owned_;
};

class ReturnSeries {
public:
    ReturnSeries(const Timeseries& prices) : series_(&prices), holds_returns_(false) {}  // NOLINT: implicit view
    ReturnSeries(ReturnsTimeseries returns) : series_(&returns.returns), holds_returns_(true) {}  // NOLINT

    const Timeseries& series() const { return *series_; }
    Result<LentOrOwnedSeries, TimeseriesError> to_returns() const;

private:
    const Timeseries* series_;
    bool holds_returns_;
};

}  // namespace ombrelix::stats
