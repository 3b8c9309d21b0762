/*
 * Picks one pool row of a token pair. A scan keeps the row with the largest known dollar value
 * locked. Only when every value is NaN does it fall back to a fee-tier ranking and then the pool
 * address, and that fallback logs a warning. The rows are taken by value so that the chosen row
 * can be moved out and returned.
 */
#include "ombrelix/data/queries/pool_with_most_value_locked.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <tuple>

#include "ombrelix/util/log.hpp"

namespace ombrelix::data {
namespace {

// IEEE 754 total order on values that are not NaN: -0.0 lies below +0.0.
bool total_order_less(double a, double b) {
    // Equal values can differ only in the sign of zero, so this is true just for (-0.0, +0.0). Two
    // truly equal values are never less than each other.
    if (a == b) return std::signbit(a) && !std::signbit(b);
    return a < b;
}

std::size_t fee_tier_rank(std::uint32_t fee_tier) {
    // The rank is the tier's index in this list, so 500 gives 0 and 10000 gives 3. An unlisted
    // tier such as 2500 gets 4, which places it after every listed tier.
    constexpr std::array<std::uint32_t, 4> kPreferred{500, 3000, 100, 10000};
    return static_cast<std::size_t>(
        std::distance(kPreferred.begin(), std::find(kPreferred.begin(), kPreferred.end(), fee_tier)));
}

using Rows = std::vector<UniswapV3TokenPairPoolsRowData>;

Rows::iterator by_value_locked(Rows& rows) {
    auto chosen = rows.end();
    for (auto row = rows.begin(); row != rows.end(); ++row) {
        if (std::isnan(row->total_value_locked_usd)) continue;
        // A row replaces the chosen one unless it is strictly smaller. For values 5, 7, 7 the
        // third row wins, because 7 is not less than 7.
        if (chosen == rows.end() || !total_order_less(row->total_value_locked_usd, chosen->total_value_locked_usd))
            chosen = row;
    }
    return chosen;
}

Rows::iterator by_fee_tier(Rows& rows) {
    // Rows are compared by rank first and then by address. min_element returns the first of any
    // rows with equal keys.
    return std::min_element(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        return std::tuple(fee_tier_rank(a.fee_tier), a.pool_address) <
               std::tuple(fee_tier_rank(b.fee_tier), b.pool_address);
    });
}

}  // namespace

std::optional<UniswapV3TokenPairPoolsRowData> pool_with_most_value_locked(Rows rows, std::string_view pair) {
    if (rows.empty()) return std::nullopt;
    auto chosen = by_value_locked(rows);
    if (chosen == rows.end()) {
        // The rows are known to be non-empty here, so the fee-tier pick is never end() and can be
        // dereferenced.
        chosen = by_fee_tier(rows);
        OMBRELIX_WARN("data::pool_choice", "No TVL known for the pools of {}; chose {} by fee tier", pair,
                      chosen->pool_address.lower_hex());
    }
    return std::move(*chosen);
}

}  // namespace ombrelix::data
