// Exchange rates from square-root prices, the spot oracle's per-block series, and the rate in force at
// given moments.
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "ombrelix/data/exchange_rate_points.hpp"

namespace ombrelix::data {
namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr double kScale = 0x1p96;

Bytes price_bytes(std::uint8_t head, std::size_t zeros) {
    Bytes out(1 + zeros, 0);
    out[0] = head;
    return out;
}

TEST(ExchangeRate, FromSquareRootPriceBytes) {
    EXPECT_EQ(sqrt_price_bytes_to_exchange_rate(price_bytes(1, 12), kScale, 1e12), 1e12);  // 2^96, 18 / 6
    EXPECT_EQ(sqrt_price_bytes_to_exchange_rate(price_bytes(1, 12), kScale, std::pow(10.0, -12)), 1e-12);
    EXPECT_EQ(sqrt_price_bytes_to_exchange_rate(price_bytes(2, 12), kScale, 1e12), 4e12);
    EXPECT_EQ(sqrt_price_bytes_to_exchange_rate({}, kScale, 1e12), 0.0);
    EXPECT_EQ(sqrt_price_bytes_to_exchange_rate(Bytes(129, 0xff), 1.0, 1.0), std::numeric_limits<double>::infinity());
}

TEST(ExchangeRate, BigIntegersRoundToTheNearestDoubleTiesToEven) {
    const auto as_double = [](const Bytes& bytes) {
        return std::sqrt(sqrt_price_bytes_to_exchange_rate(bytes, 1.0, 1.0));
    };
    // 2^64 + 2^11 lies halfway between 2^64 and the next double, 2^64 + 2^12.
    EXPECT_EQ(as_double({1, 0, 0, 0, 0, 0, 0, 0x08, 0x00}), 0x1p64);
    EXPECT_EQ(as_double({1, 0, 0, 0, 0, 0, 0, 0x08, 0x01}), 0x1p64 + 0x1p12);
    EXPECT_EQ(as_double({1, 0, 0, 0, 0, 0, 0, 0x18, 0x00}), 0x1p64 + 0x1p13);  // odd below: up to even
    // A bit set far below the 64 leading bits still breaks the tie upwards.
    Bytes long_tie{1, 0, 0, 0, 0, 0, 0, 0x08, 0x00, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(as_double(long_tie), 0x1p128);
    long_tie.back() = 1;
    EXPECT_EQ(as_double(long_tie), 0x1p128 + 0x1p76);
    EXPECT_EQ(as_double({0, 0, 0, 5}), 5.0);  // leading zero bytes
}

UniswapV3PoolExchangeRateRowData row(std::uint64_t block, std::int64_t seconds, double rate) {
    return {record::UtcDateTime{seconds, 0}, block, rate};
}

TEST(ExchangeRate, PointsTakeTheFirstRowOfEachBlockInBlockOrder) {
    const auto points = exchange_rate_points({row(7, 1, 1.0), row(5, 2, 2.0), row(7, 3, 3.0), row(5, 4, 4.0)});
    EXPECT_EQ(points, (std::vector<ExchangeRatePoint>{{5, {2, 0}, 2.0}, {7, {1, 0}, 1.0}}));
    EXPECT_TRUE(exchange_rate_points({}).empty());
}

TEST(ExchangeRate, RatesAtInstants) {
    const std::vector<UniswapV3PoolExchangeRateRowData> rows{row(1, 10, 1.0), row(2, 20, 2.0), row(3, 20, 3.0),
                                                             row(4, 30, 4.0)};
    const std::vector<record::UtcDateTime> instants{{5, 0}, {10, 0}, {19, 0}, {20, 0}, {25, 0}, {99, 0}, {5, 0}};
    const std::vector<double> expected{1.0, 1.0, 1.0, 3.0, 3.0, 4.0, 1.0};
    EXPECT_EQ(rates_at_instants(rows, instants), expected);
    // Rows out of time order answer as if ordered, equal times keeping their row order.
    const std::vector<UniswapV3PoolExchangeRateRowData> shuffled{rows[3], rows[1], rows[0], rows[2]};
    EXPECT_EQ(rates_at_instants(shuffled, instants), expected);

    const auto none = rates_at_instants({}, instants);
    ASSERT_EQ(none.size(), instants.size());
    EXPECT_TRUE(std::isnan(none[0]));
    EXPECT_TRUE(rates_at_instants(rows, {}).empty());
}

}  // namespace
}  // namespace ombrelix::data
