/*
 * Checks Observation::transform and the ObservationArray ring it fills. Writes go through a
 * RevertibleRef from a Checkpoint change log, which records each change, while reads of results
 * use the array directly. The write cases pin how the returned RingUpdate carries the new index
 * and cardinality, when the ring grows and how it wraps. The observe cases pin the cumulative
 * values computed now and in the past, including on an empty ring and beyond the oldest slot.
 */
#include <gtest/gtest.h>

#include "ombrelix/uniswap_v3/pool/observation_array.hpp"
#include "pool_fixture.hpp"

namespace ombrelix::uniswap_v3 {
namespace {

using ChangeLog = testing::Checkpoint<ObservationArray>;

TEST(Observation, Transform) {
    const Observation start{1000, {}, {}, true};
    // Ten seconds at tick 5 add 50. Seconds per liquidity add 10 * 2^128 / 10 = 2^128.
    const Observation up = Observation::transform(start, 1010, 5, U128(10u));
    EXPECT_EQ(up.tick_cumulative, num::I56(50));
    EXPECT_EQ(up.seconds_per_liquidity_cumulative_x128.to_string(), "340282366920938463463374607431768211456");
    EXPECT_EQ(Observation::transform(start, 1010, -5, U128(10u)).tick_cumulative, num::I56(-50));
    // Zero liquidity counts as one, so ten seconds add 10 << 128.
    EXPECT_EQ(Observation::transform(start, 1010, 5, U128()).seconds_per_liquidity_cumulative_x128, (U160(10u) << 128));
}

TEST(ObservationArray, InitializeAndWrite) {
    ObservationArray observations;
    ChangeLog log;
    auto ref = log.ref(observations);
    // initialize stores an initialized observation in slot 0, and both cardinalities become 1.
    EXPECT_EQ(ref.initialize(1000), (RingUpdate{1, 1}));
    EXPECT_EQ(observations.get(0), (Observation{1000, {}, {}, true}));
    // One observation per block time.
    EXPECT_EQ(ref.write(0, 1000, 7, U128(1u), 1, 1), (RingUpdate{0, 1}));
    EXPECT_EQ(observations.get(0).tick_cumulative, num::I56());
    // A ring of one slot is overwritten in place.
    EXPECT_EQ(ref.write(0, 1010, 7, U128(1u), 1, 1), (RingUpdate{0, 1}));
    EXPECT_EQ(observations.get(0).tick_cumulative, num::I56(70));
    // The ring grows only from its last slot, and wraps.
    EXPECT_EQ(ref.write(4, 1020, 7, U128(1u), 5, 10), (RingUpdate{5, 10}));
    // Index 3 is not the last slot, so cardinality stays 5 and the write lands in slot 4.
    EXPECT_EQ(ref.write(3, 1030, 7, U128(1u), 5, 10), (RingUpdate{4, 5}));
    // (65534 + 1) mod 65535 = 0: the write wraps to slot 0.
    EXPECT_EQ(ref.write(65534, 1040, 7, U128(1u), 65535, 65535), (RingUpdate{0, 65535}));
}

TEST(ObservationArray, ObserveNowStoresTheRefreshOnce) {
    ObservationArray observations;
    ChangeLog log;
    auto ref = log.ref(observations);
    ref.initialize(1000);
    // Ten seconds at tick 3 give 30. The refreshed observation is also stored in slot 0.
    const Cumulatives now = *ref.observe(1010, 0, 3, 0, U128(2u), 1);
    EXPECT_EQ(now.tick_cumulative, num::I56(30));
    EXPECT_EQ(observations.get(0).block_timestamp, 1010u);
    const std::size_t records = log.size();
    EXPECT_EQ(*ref.observe(1010, 0, 3, 0, U128(2u), 1), now);
    // A repeated observe at the same time adds no change record.
    EXPECT_EQ(log.size(), records);
}

TEST(ObservationArray, ObserveOnAnEmptyRingTransformsZero) {
    ObservationArray observations;
    ChangeLog log;
    // Slot 3 starts as a zero observation at time 0: 100 seconds at tick -4 give -400, and 100 <<
    // 128 over liquidity 8. The result is then stored in slot 3.
    const Cumulatives c = *log.ref(observations).observe(100, 0, -4, 3, U128(8u), 1);
    EXPECT_EQ(c.tick_cumulative, num::I56(-400));
    EXPECT_EQ(c.seconds_per_liquidity_cumulative_x128, (U160(100u) << 128) / U160(8u));
    EXPECT_EQ(observations.get(3).block_timestamp, 100u);
}

TEST(ObservationArray, ObservePastInterpolatesAndRefusesTooOld) {
    ObservationArray observations;
    ChangeLog log;
    auto ref = log.ref(observations);
    ref.initialize(1000);
    ASSERT_EQ(ref.write(0, 1010, 10, U128(1u), 1, 3), (RingUpdate{1, 3}));  // grows: index 0 is the last slot
    ASSERT_EQ(ref.write(1, 1030, 20, U128(1u), 3, 3), (RingUpdate{2, 3}));
    // Between 1010 (100) and 1030 (100 + 20 * 20 = 500): at 1020 the cumulative is 300.
    EXPECT_EQ(observations.observe_past(1030, 10, 20, 2, U128(1u), 3)->tick_cumulative, num::I56(300));
    // 30 seconds back is 1000, exactly the oldest observation, whose cumulative is zero.
    EXPECT_EQ(observations.observe_past(1030, 30, 20, 2, U128(1u), 3)->tick_cumulative, num::I56());
    // 31 seconds back is 999, before the oldest observation in the ring, so it is refused.
    EXPECT_EQ(observations.observe_past(1030, 31, 20, 2, U128(1u), 3).error().text(), "OLD");
}

}  // namespace
}  // namespace ombrelix::uniswap_v3
