#include "ombrelix/data/exchange_rate_points.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace ombrelix::data {
namespace {

// The nearest double of a big-endian unsigned integer: its top 64 bits, with any lower bit that is set kept
// as the lowest of them (far below the 53 bits a double holds, so it only breaks ties), scaled.
double to_nearest_double(std::span<const std::uint8_t> bytes) {
    std::size_t first = 0;
    while (first < bytes.size() && bytes[first] == 0) ++first;
    bytes = bytes.subspan(first);
    if (bytes.size() <= 8) {
        std::uint64_t value = 0;
        for (const std::uint8_t b : bytes) value = value << 8 | b;
        return static_cast<double>(value);
    }
    const int leading_zeros = __builtin_clz(static_cast<unsigned>(bytes[0])) - 24;
    const std::size_t bits = bytes.size() * 8 - static_cast<std::size_t>(leading_zeros);
    if (bits > 1024) return std::numeric_limits<double>::infinity();
    // The 9 leading bytes hold the top 64 bits.
    unsigned __int128 head = 0;
    for (std::size_t i = 0; i < 9; ++i) head = head << 8 | bytes[i];
    const int drop = 8 - leading_zeros;
    std::uint64_t top = static_cast<std::uint64_t>(head >> drop);
    bool sticky = (head & ((static_cast<unsigned __int128>(1) << drop) - 1)) != 0;
    for (std::size_t i = 9; i < bytes.size() && !sticky; ++i) sticky = bytes[i] != 0;
    if (sticky) top |= 1;
    return std::ldexp(static_cast<double>(top), static_cast<int>(bits) - 64);
}

}  // namespace

double sqrt_price_bytes_to_exchange_rate(std::span<const std::uint8_t> bytes, double scale, double factor) {
    const double r = to_nearest_double(bytes) / scale;
    return factor * (r * r);
}

std::vector<ExchangeRatePoint> exchange_rate_points(std::vector<UniswapV3PoolExchangeRateRowData> rows) {
    std::vector<ExchangeRatePoint> points;
    points.reserve(rows.size());
    for (const auto& row : rows) points.push_back({row.block_number, row.timestamp, row.exchange_rate});
    std::stable_sort(points.begin(), points.end(), [](const ExchangeRatePoint& a, const ExchangeRatePoint& b) {
        return a.block_number < b.block_number;
    });
    const auto last = std::unique(
        points.begin(), points.end(),
        [](const ExchangeRatePoint& a, const ExchangeRatePoint& b) { return a.block_number == b.block_number; });
    points.erase(last, points.end());
    return points;
}

std::vector<double> rates_at_instants(std::span<const UniswapV3PoolExchangeRateRowData> rows,
                                      std::span<const record::UtcDateTime> instants) {
    if (rows.empty()) return std::vector<double>(instants.size(), std::numeric_limits<double>::quiet_NaN());
    std::vector<record::UtcDateTime> times(rows.size());
    std::vector<double> rates(rows.size());
    const auto in_order = [&](std::size_t i, std::size_t j) { return rows[i].timestamp < rows[j].timestamp; };
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    if (!std::is_sorted(order.begin(), order.end(), in_order)) std::stable_sort(order.begin(), order.end(), in_order);
    for (std::size_t k = 0; k < order.size(); ++k) {
        times[k] = rows[order[k]].timestamp;
        rates[k] = rows[order[k]].exchange_rate;
    }
    std::vector<double> out;
    out.reserve(instants.size());
    for (const record::UtcDateTime& t : instants) {
        // The first time after t; the point before it is the last at or before t (the first point when none).
        const auto after = std::upper_bound(times.begin(), times.end(), t);
        const std::size_t p = after == times.begin() ? 0 : static_cast<std::size_t>(after - times.begin()) - 1;
        out.push_back(rates[p]);
    }
    return out;
}

}  // namespace ombrelix::data
