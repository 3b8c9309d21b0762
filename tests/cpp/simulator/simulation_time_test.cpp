/*
 * Checks how block numbers map to times and back. The synthetic provider places block 0 at
 * 2015-07-30T15:26:13Z and spaces blocks 12 seconds apart. The Dalvorin provider reads known
 * blocks from its cache and reaches blocks between or after them in 12-second steps.
 * SimulationTime pairs a start block, an optional stop block and one provider. SimulationClock
 * adds a current block and answers the current and elapsed time, the end of the run and the
 * previous observable block. The last tests write SimulationTime to JSON and msgpack and read it
 * back from its map and array forms.
 */
#include <gtest/gtest.h>

#include <limits>

#include "ombrelix/record/record.hpp"
#include "ombrelix/simulator/simulation_clock.hpp"
#include "ombrelix/simulator/simulation_time_form.hpp"

namespace ombrelix::simulator {
namespace {

// The largest block number, used to check saturation and the end of an open run.
constexpr std::uint64_t kMaxU64 = std::numeric_limits<std::uint64_t>::max();

// Parses RFC 3339 text into a UTC time; value() fails the test on text that does not parse.
record::UtcDateTime at(std::string_view text) { return record::parse_rfc3339(text).value(); }
std::string text(const record::UtcDateTime& t) { return record::format_rfc3339(t); }
// Shifts a time by whole seconds plus nanoseconds. The nanosecond sum goes through
// from_nanoseconds, so a negative part carries into the seconds; for example, plus(kT, 36, -1) is
// kT + 35 s + 999999999 ns.
record::UtcDateTime plus(record::UtcDateTime t, std::int64_t seconds, std::int64_t nanos = 0) {
    const auto d = core::SignedDuration::from_nanoseconds(static_cast<__int128>(t.nanos) + nanos);
    return record::UtcDateTime{t.seconds + seconds + d.seconds, d.nanos};
}

template <class T>
std::string error_debug(const Result<T, SimulatorError>& r) {
    // Returns the debug text of the error, or "no error" on success.
    return r.ok() ? "no error" : r.error().debug_text();
}

// Blocks 100 at T and 101 at T + 13 s.
const record::UtcDateTime kT = at("2023-01-01T00:00:00Z");
DalvorinBlockProvider two_blocks() { return DalvorinBlockProvider{{{100, kT}, {101, plus(kT, 13)}}}; }

TEST(SimulationTime, SyntheticTimeAtStartAndAfterTenBlocks) {
    const SimulationTime time = SimulationTime::make(0, 10);
    // Block 0 sits at 15:26:13, and at block 10 the clock reads 10 * 12 = 120 s later.
    EXPECT_EQ(text(time.start_time()), "2015-07-30T15:26:13Z");
    const SimulationClock clock(time, 10);
    EXPECT_EQ(text(clock.current_time()), "2015-07-30T15:28:13Z");
    EXPECT_EQ(clock.elapsed_time(), (core::SignedDuration{120, 0}));
    // Before the first block the elapsed time is negative.
    const SimulationTime later = SimulationTime::make(10, 20);
    // A clock at block 5 with a start at block 10 is five blocks early: -5 * 12 = -60 s.
    EXPECT_EQ(SimulationClock(later, 5).elapsed_time(), (core::SignedDuration{-60, 0}));
}

TEST(SimulationTime, SyntheticArithmetic) {
    EXPECT_EQ(text(SimulationBlockProvider::timestamp(1).value()), "2015-07-30T15:26:25Z");
    // 2'147'483'647 is the highest block the synthetic provider accepts; one more gives
    // BlockNotFound with that number.
    EXPECT_EQ(text(SimulationBlockProvider::timestamp(2'147'483'647).value()), "2832-03-10T06:15:37Z");
    EXPECT_EQ(error_debug(SimulationBlockProvider::timestamp(2'147'483'648)), "BlockNotFound(2147483648)");
    const struct {
        const char* time;
        std::uint64_t block;
    } blocks[] = {
        {"2015-07-30T15:26:12.999Z", 0}, {"2000-01-01T00:00:00Z", 0},     {"2015-07-30T15:26:24.999Z", 0},
        {"2015-07-30T15:26:25Z", 1},     {"2015-07-30T15:26:36.999Z", 1}, {"2015-07-30T15:26:37Z", 2},
    };
    // Each time maps to the block whose 12 s slot contains it. A block is reached exactly at its
    // own start, so 15:26:25 is block 1 while 15:26:24.999 is still block 0. Times before block 0,
    // even years earlier, give block 0.
    for (const auto& c : blocks) EXPECT_EQ(SimulationBlockProvider::block_at(at(c.time)), c.block) << c.time;
}

TEST(SimulationTime, EmptyFetchedListAnswersLikeSyntheticBlocks) {
    const BlockProvider empty = DalvorinBlockProvider{};
    // With an empty cache, the Dalvorin provider gives the synthetic answer for every block
    // checked, including the same upper limit, and it starts at block 0 at the synthetic start
    // time.
    for (std::uint64_t block : {0ull, 7ull, 2'147'483'647ull}) {
        EXPECT_EQ(empty.timestamp(block).value(), SimulationBlockProvider::timestamp(block).value());
    }
    EXPECT_EQ(error_debug(empty.timestamp(2'147'483'648)), "BlockNotFound(2147483648)");
    EXPECT_EQ(empty.block_at(at("2015-07-30T15:26:37Z")).value(), 2u);
    EXPECT_EQ(empty.first_block(), 0u);
    EXPECT_EQ(text(empty.first_timestamp()), "2015-07-30T15:26:13Z");
}

TEST(SimulationTime, FetchedBlockTimes) {
    const DalvorinBlockProvider provider = two_blocks();
    EXPECT_EQ(provider.timestamp(100).value(), kT);
    EXPECT_EQ(provider.timestamp(101).value(), plus(kT, 13));
    // Block 105 is four blocks after the last cached block 101: 13 + 4 * 12 = 61 s.
    EXPECT_EQ(provider.timestamp(105).value(), plus(kT, 61));
    EXPECT_EQ(error_debug(provider.timestamp(99)), "UnderRangeBlockRetrieve");
    // Counting from the last cached block, the offset may reach 2'147'483'647 blocks; one more is
    // refused with 101 + 2'147'483'648 = 2'147'483'749.
    EXPECT_EQ(error_debug(provider.timestamp(101 + 2'147'483'648ull)), "BlockNotFound(2147483749)");
    EXPECT_EQ(provider.timestamp(101 + 2'147'483'647ull).value(), plus(kT, 13 + 12 * 2'147'483'647ll));
}

TEST(SimulationTime, BlocksMissingInsideTheListComeAfterTheLowerBlockAndNotAfterTheNext) {
    const DalvorinBlockProvider provider{{{100, kT}, {105, plus(kT, 50)}, {108, plus(kT, 60)}}};
    // Block 102 is two steps after cached block 100: 2 * 12 = 24 s.
    EXPECT_EQ(provider.timestamp(102).value(), plus(kT, 24));
    EXPECT_EQ(provider.timestamp(107).value(), plus(kT, 60));  // 50 + 24 would pass block 108
    // Past the last cached block 108, two more steps give 60 + 24 = 84 s.
    EXPECT_EQ(provider.timestamp(110).value(), plus(kT, 84));
}

TEST(SimulationTime, FetchedBlockAtTime) {
    const DalvorinBlockProvider provider = two_blocks();
    // A time between two cached blocks gives the earlier block.
    EXPECT_EQ(provider.block_at(plus(kT, 5)).value(), 100u);
    EXPECT_EQ(provider.block_at(plus(kT, 13)).value(), 101u);
    // Past the last cached block only whole steps count. 38 - 13 = 25 s is two steps, so 101 + 2 =
    // 103. One nanosecond short of 36 s leaves 22.999999999 s, which is one step, so the block is
    // 102.
    EXPECT_EQ(provider.block_at(plus(kT, 38)).value(), 103u);
    EXPECT_EQ(provider.block_at(plus(kT, 36, -1)).value(), 102u);
    // One nanosecond before the first cached block is refused.
    EXPECT_EQ(error_debug(provider.block_at(plus(kT, 0, -1))), "UnderRangeBlockRetrieve");
    // Steps past the last block saturate at the largest block number.
    const DalvorinBlockProvider near_end{{{kMaxU64 - 2, kT}}};
    // One day later is 7200 steps, far more than the two blocks left, so the result stops at
    // kMaxU64 and does not wrap.
    EXPECT_EQ(near_end.block_at(plus(kT, 86'400)).value(), kMaxU64);
}

TEST(SimulationTime, FromTimestamps) {
    const auto synthetic = [](std::string_view start) {
        // Builds a synthetic time with a start and no stop.
        return SimulationTime::from_timestamps(at(start), std::nullopt, SimulationBlockProvider{}).value();
    };
    // A start time maps like block_at does, and a start before block 0 clamps to block 0.
    EXPECT_EQ(synthetic("2015-07-30T15:26:24.999Z").start_block.value, 0u);
    EXPECT_EQ(synthetic("2015-07-30T15:26:25Z").start_block.value, 1u);
    EXPECT_EQ(synthetic("2014-01-01T00:00:00Z").start_block.value, 0u);
    EXPECT_EQ(synthetic("2015-07-30T15:26:25Z").stop_block, std::nullopt);

    // A start 100 s before the first cached block is moved up to block 100, and a stop at 40 s
    // maps to 101 + floor(27 / 12) = 103.
    auto fetched = SimulationTime::from_timestamps(plus(kT, -100), plus(kT, 40), two_blocks()).value();
    EXPECT_EQ(fetched.start_block.value, 100u);
    EXPECT_EQ(fetched.stop_block, core::BlockNumber{103});

    // A stop before the first cached block is refused as a generic error, and its message wraps
    // the provider's reason.
    auto stop_too_early = SimulationTime::from_timestamps(kT, plus(kT, -1), two_blocks());
    ASSERT_FALSE(stop_too_early.ok());
    const auto* generic = stop_too_early.error().as<SimulatorError::Generic>();
    ASSERT_NE(generic, nullptr);
    EXPECT_EQ(generic->error.message(), "Cannot get the stop block: UnderRangeBlockRetrieve");
}

TEST(SimulationTime, ClockBeforeTheFirstFetchedBlockReadsItsTime) {
    const SimulationTime time{core::BlockNumber{100}, core::BlockNumber{200}, two_blocks()};
    const SimulationClock clock(time, 50);
    // Block 50 lies before the first cached block 100, yet the clock reports that block's time
    // instead of failing.
    EXPECT_EQ(clock.current_time(), kT);
    EXPECT_EQ(clock.start_time(), kT);
    // Through the interface the lower layers see, the engine's error stays reachable.
    const core::BlockClock& seen = clock;
    auto missing = seen.timestamp_at(50);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().message(), "Cannot retrieve block info before first known block");
    // from_error recovers the simulator error from the core error, so the specific kind can still
    // be tested.
    ASSERT_NE(SimulatorError::from_error(missing.error()), nullptr);
    EXPECT_NE(SimulatorError::from_error(missing.error())->as<SimulatorError::UnderRangeBlockRetrieve>(), nullptr);
    EXPECT_EQ(seen.timestamp_at(101).value(), plus(kT, 13));
    // A time before the list clamps to the first cached block.
    EXPECT_EQ(time.block_at_or_first(plus(kT, -5)), 100u);
}

TEST(SimulationTime, EndOfRunAndPreviousBlock) {
    const SimulationTime closed = SimulationTime::make(0, 10);
    // The stop block itself is still worked; the run ends only at the block after it.
    EXPECT_FALSE(SimulationClock(closed, 10).is_finished());
    EXPECT_TRUE(SimulationClock(closed, 11).is_finished());
    SimulationTime open = closed;
    open.stop_block.reset();
    // With no stop block, the run ends only at block kMaxU64.
    EXPECT_FALSE(SimulationClock(open, kMaxU64 - 1).is_finished());
    EXPECT_TRUE(SimulationClock(open, kMaxU64).is_finished());
    // Block 2^64 - 1 is never worked, not even as the stop block: such a run never ends.
    const SimulationTime last = SimulationTime::make(0, kMaxU64);
    EXPECT_FALSE(SimulationClock(last, kMaxU64 - 1).is_finished());
    EXPECT_TRUE(SimulationClock(last, kMaxU64).is_finished());

    // At block 0 the previous observable block stays 0 instead of going below zero; at any other
    // block it is the block before.
    EXPECT_EQ(SimulationClock(closed, 0).previous_observable_block(), 0u);
    EXPECT_EQ(SimulationClock(closed, 1).previous_observable_block(), 0u);
    EXPECT_EQ(SimulationClock(closed, 7).previous_observable_block(), 6u);
}

TEST(SimulationTime, DebugTexts) {
    // The debug text gives the stop block as Some or None and names the provider variant.
    EXPECT_EQ(SimulationTime::make(0, 10).debug_text(),
              "SimulationTime { start_block: BlockNumber(0), stop_block: Some(BlockNumber(10)), "
              "block_provider: Simulation(SimulationBlockProvider) }");
    const SimulationTime fetched{core::BlockNumber{100}, std::nullopt, two_blocks()};
    EXPECT_EQ(
        fetched.debug_text(),
        "SimulationTime { start_block: BlockNumber(100), stop_block: None, block_provider: "
        "Dalvorin(DalvorinBlockProvider { cache: [(100, 2023-01-01T00:00:00Z), (101, 2023-01-01T00:00:13Z)] }) }");
}

TEST(SimulationTimeForm, WritesTheDeclaredOrder) {
    // Fields are written in declared order, and the Simulation provider carries null.
    EXPECT_EQ(record::to_json(SimulationTime::make(0, 10)).value(),
              R"({"start_block":0,"stop_block":10,"block_provider":{"Simulation":null}})");
    const SimulationTime fetched{core::BlockNumber{5}, std::nullopt,
                                 DalvorinBlockProvider{{{5, at("2015-07-30T15:26:13.5Z")},
                                                        {6, at("2015-07-30T15:26:25.000001Z")},
                                                        {7, at("2015-07-30T15:26:37.123456789Z")}}}};
    EXPECT_EQ(
        record::to_json(fetched).value(),
        R"({"start_block":5,"stop_block":null,"block_provider":{"Dalvorin":{"cache":[[5,"2015-07-30T15:26:13.500Z"],)"
        R"([6,"2015-07-30T15:26:25.000001Z"],[7,"2015-07-30T15:26:37.123456789Z"]]}}})");
    // An empty cache is written as an empty array.
    EXPECT_EQ(record::to_json(BlockProvider(DalvorinBlockProvider{})).value(), R"({"Dalvorin":{"cache":[]}})");
    // Reading back the written JSON or msgpack gives an equal value.
    EXPECT_EQ(record::from_json<SimulationTime>(record::to_json(fetched).value()).value(), fetched);
    EXPECT_EQ(record::from_msgpack<SimulationTime>(record::to_msgpack(fetched)).value(), fetched);
}

TEST(SimulationTimeForm, Reads) {
    const SimulationTime fetched{core::BlockNumber{1}, core::BlockNumber{2},
                                 DalvorinBlockProvider{{{1, at("2015-07-30T15:26:13Z")}}}};
    // Keys may come in any order, and unknown keys at either level are skipped. A missing stop
    // block reads as none, and the array form is positional. In the array form the Dalvorin cache
    // is a nested list, and a time with a +01:00 offset reads as the same instant in UTC.
    const struct {
        const char* json;
        SimulationTime expected;
    } cases[] = {
        {R"({"block_provider":{"Simulation":null},"extra":[1],"stop_block":10,"start_block":0})",
         SimulationTime::make(0, 10)},
        {R"({"start_block":3,"block_provider":{"Simulation":null}})",
         SimulationTime{core::BlockNumber{3}, std::nullopt, {}}},
        {R"([0,10,{"Simulation":null}])", SimulationTime::make(0, 10)},
        {R"({"start_block":1,"stop_block":2,"block_provider":{"Dalvorin":{"x":0,"cache":[[1,"2015-07-30T15:26:13Z"]]}}})",
         fetched},
        {R"([1,2,{"Dalvorin":[[[1,"2015-07-30T16:26:13+01:00"]]]}])", fetched},
    };
    for (const auto& c : cases) {
        auto read = record::from_json<SimulationTime>(c.json);
        ASSERT_TRUE(read.ok()) << c.json << ": " << read.error().text();
        EXPECT_EQ(*read, c.expected) << c.json;
    }
}

TEST(SimulationTimeForm, Refuses) {
    // Each expected text is a fragment of the error message: wrong arity, trailing items,
    // duplicate or missing fields, and wrong or unknown provider variants.
    const struct {
        const char* json;
        const char* message;
    } cases[] = {
        {R"([0,10])", "invalid length 2, expected struct SimulationTime with 3 elements"},
        {R"([0,10,{"Simulation":null},1])", "trailing"},
        {R"({"start_block":0,"start_block":1,"block_provider":{"Simulation":null}})", "duplicate field `start_block`"},
        {R"({"start_block":0})", "missing field `block_provider`"},
        {R"({"block_provider":{"Simulation":null}})", "missing field `start_block`"},
        {R"({"start_block":0,"block_provider":"Simulation"})", "invalid type: unit variant, expected newtype variant"},
        {R"({"start_block":0,"block_provider":{"Synthetic":null}})",
         "unknown variant `Synthetic`, expected `Dalvorin` or `Simulation`"},
        {R"({"start_block":0,"block_provider":{"Simulation":1}})", "invalid type"},
        {R"({"start_block":0,"block_provider":{"Dalvorin":{}}})", "missing field `cache`"},
        {R"({"start_block":0,"block_provider":{"Dalvorin":{"cache":[],"cache":[]}}})", "duplicate field `cache`"},
    };
    for (const auto& c : cases) {
        auto read = record::from_json<SimulationTime>(c.json);
        ASSERT_FALSE(read.ok()) << c.json;
        // The fragment is searched for inside the full message, so the surrounding wording may
        // change.
        EXPECT_NE(read.error().text().find(c.message), std::string::npos) << c.json << ": " << read.error().text();
    }
}

}  // namespace
}  // namespace ombrelix::simulator
