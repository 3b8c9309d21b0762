// The written forms of the pool state, its records and Pair, in JSON and MessagePack.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "ombrelix/record/record.hpp"
#include "ombrelix/uniswap_v3/math/tick_math.hpp"
#include "ombrelix/uniswap_v3/pool/pool_state_form.hpp"
#include "pool_fixture.hpp"

namespace ombrelix::uniswap_v3 {
namespace {

using record::Bytes;
using testing::fresh_pool;
using testing::kAlice;

// Gives "no error" for a successful read, so a missing refusal shows as a readable mismatch.
template <class T>
std::string read_error_json(std::string_view json) {
    auto r = record::from_json<T>(json);
    return r ? "no error" : r.error().text();
}

// The last n bytes; n must not exceed the size.
Bytes tail(const Bytes& bytes, std::size_t n) { return Bytes(bytes.end() - std::ptrdiff_t(n), bytes.end()); }

// Unsigned values are written as lowercase 0x hex in JSON and as fixed-width binary in
// MessagePack. Reading JSON takes decimal text, a bare number, or either hex prefix.
TEST(PoolRecords, UnsignedValues) {
    EXPECT_EQ(record::to_json(U128()).value(), "\"0x0\"");
    EXPECT_EQ(record::to_json(U128(1000000u)).value(), "\"0xf4240\"");
    EXPECT_EQ(record::to_msgpack(U128()), (Bytes{0xc4, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(record::to_json(Q96.truncate<160>()).value(), "\"0x1000000000000000000000000\"");
    for (const char* json : {"\"1000000\"", "1000000", "\"0xf4240\"", "\"0XF4240\""}) {
        EXPECT_EQ(*record::from_json<U128>(json), U128(1000000u)) << json;
    }
    EXPECT_EQ(read_error_json<U128>("-1"),
              "invalid value: integer `-1`, expected a 16 byte hex string at line 1 column 2");
    // Forty-one hex digits exceed the 20 bytes of a U160.
    EXPECT_EQ(read_error_json<U160>("\"0x10000000000000000000000000000000000000000\""),
              "invalid value: string \"0x10000000000000000000000000000000000000000\", expected a 20 byte hex string "
              "at line 1 column 45");
    // MessagePack binary must have exactly the type's byte width: 2 bytes are refused for 20.
    EXPECT_EQ(record::from_msgpack<U160>(Bytes{0xc4, 2, 1, 2}).error().message,
              "invalid length 2, expected 160 bits of binary data in big endian order");
}

// Signed values are decimal text in both formats. Reading takes bare numbers and signed hex too,
// so "+0x10" is 16.
TEST(PoolRecords, SignedValuesAreDecimalTextEverywhere) {
    const TickRange range{-887272, 60};
    EXPECT_EQ(record::to_json(range).value(), R"({"lower":"-887272","upper":"60"})");
    const Bytes packed = record::to_msgpack(range);
    EXPECT_EQ(packed, (Bytes{0x92, 0xa7, '-', '8', '8', '7', '2', '7', '2', 0xa2, '6', '0'}));
    EXPECT_EQ(*record::from_msgpack<TickRange>(packed), range);
    EXPECT_EQ(*record::from_json<TickRange>(R"({"lower":-5,"upper":"+0x10"})"), (TickRange{-5, 16}));
    // 8388608 is 2^23, one past the largest 24-bit signed value.
    EXPECT_EQ(read_error_json<TickRange>(R"({"lower":"8388608","upper":"0"})"),
              "invalid value: string \"8388608\", expected a 24 bit signed integer at line 1 column 18");
}

TEST(PoolRecords, TickFields) {
    Tick tick;
    tick.liquidity_net = I128(-5);
    tick.seconds_outside = 16;
    const std::string json = record::to_json(tick).value();
    EXPECT_NE(json.find(R"("liquidity_net":"-5")"), std::string::npos) << json;
    // seconds_outside is unsigned, so it is hex: 16 is "0x10".
    EXPECT_NE(json.find(R"("seconds_outside":"0x10")"), std::string::npos) << json;
    // MessagePack: ..., seconds_outside as four bytes, initialized.
    EXPECT_EQ(tail(record::to_msgpack(tick), 7), (Bytes{0xc4, 4, 0, 0, 0, 16, 0xc2}));
    EXPECT_EQ(*record::from_json<Tick>(json), tick);
}

// Ticks inserted as 60, -120, 0 come out sorted by numeric value, not in insertion order.
TEST(PoolRecords, TicksAreWrittenInAscendingOrder) {
    TicksMap ticks;
    for (std::int32_t t : {60, -120, 0}) ticks[t] = Tick{};
    const std::string json = record::to_json(ticks).value();
    const auto a = json.find("\"-120\""), b = json.find("\"0\""), c = json.find("\"60\"");
    EXPECT_TRUE(a < b && b < c) << json;
    EXPECT_EQ(*record::from_json<TicksMap>(json), ticks);
    // A map wrapper also reads from a sequence holding its map.
    EXPECT_EQ(*record::from_json<TicksMap>("[" + json + "]"), ticks);
    // The sequence form must hold exactly the one map.
    EXPECT_EQ(read_error_json<TicksMap>("[]"),
              "invalid length 0, expected tuple struct TicksMap with 1 element at line 1 column 2");
}

TEST(PoolRecords, ALaterObservationKeyWins) {
    const std::string first =
        R"({"block_timestamp":"0x1","tick_cumulative":"0","seconds_per_liquidity_cumulative_x128":"0x0","initialized":true})";
    const std::string second =
        R"({"block_timestamp":"0x2","tick_cumulative":"0","seconds_per_liquidity_cumulative_x128":"0x0","initialized":true})";
    // Key "3" appears twice, and the second object, at time 0x2, replaces the first rather than
    // being refused.
    const auto observations = *record::from_json<ObservationArray>("{\"3\":" + first + ",\"3\":" + second + "}");
    ASSERT_EQ(observations.size(), 1u);
    EXPECT_EQ(observations.get(3).block_timestamp, 2u);
}

// A hand-built state with liquidity, one initialized tick, a bitmap word and one owner's position,
// so every map in the state is non-empty.
UniswapV3State state_with_a_position() {
    UniswapV3State state = fresh_pool();
    state.liquidity = U128(1000000u);
    state.ticks[-60] = Tick{U128(5u), I128(5), {}, {}, {}, 0, true};
    state.tick_bitmap[-1] = U256(1u) << 255;
    state.positions[kAlice][TickRange{-60, 60}] = Position{U128(5u), {}, {U128(1u), U128(2u)}};
    return state;
}

TEST(PoolRecords, StateRoundTripsWithPositionsInBothFormats) {
    const UniswapV3State state = state_with_a_position();
    EXPECT_EQ(*record::from_msgpack<UniswapV3State>(record::to_msgpack(state)), state);
    const std::string json = record::to_json(state).value();
    // Each owner's positions are written as a list of [range, position] pairs, not as a map keyed
    // by range.
    EXPECT_NE(json.find(R"([[{"lower":"-60","upper":"60"},{"liquidity":"0x5",)"), std::string::npos) << json;
    EXPECT_EQ(*record::from_json<UniswapV3State>(json), state);
    // An owner without positions is an empty list; a map of ranges is read too.
    UniswapV3State empty_owner = fresh_pool();
    // operator[] alone creates the owner with no positions.
    empty_owner.positions[kAlice];
    EXPECT_NE(record::to_json(empty_owner).value().find("\":[]}"), std::string::npos);
    const std::string alice = core::EthAddr(kAlice).lower_hex();
    const auto from_map = record::from_msgpack<Positions>(record::to_msgpack(state.positions));
    EXPECT_EQ(*from_map, state.positions);
}

// Leaving out metrics_collector, the last field, is refused, while an unknown key such as
// "comment" is skipped.
TEST(PoolRecords, StateReadingRules) {
    const std::string json = record::to_json(fresh_pool()).value();
    const std::string without_collector = json.substr(0, json.find(",\"metrics_collector\"")) + "}";
    // Only the first 33 characters, the message without its location, are compared.
    EXPECT_EQ(read_error_json<UniswapV3State>(without_collector).substr(0, 33), "missing field `metrics_collector`");
    EXPECT_TRUE(record::from_json<UniswapV3State>("{\"comment\":1," + json.substr(1)).ok());
    const UniswapV3State s = fresh_pool();
    // Eight positional values without metrics_collector are refused, since the array form needs
    // all nine fields. The 64 characters compared are the message without its location.
    const std::string eight_values = fmt::format(
        "[{},{},{},{},{},{},{},{}]", record::to_json(s.liquidity).value(),
        record::to_json(s.fee_growth_global_x128).value(), record::to_json(s.protocol_fees).value(),
        record::to_json(s.positions).value(), record::to_json(s.ticks).value(), record::to_json(s.tick_bitmap).value(),
        record::to_json(s.observations).value(), record::to_json(s.slot0).value());
    EXPECT_EQ(read_error_json<UniswapV3State>(eight_values).substr(0, 64),
              "invalid length 8, expected struct UniswapV3State with 9 elements");
}

// The state is written without complaint, and each rule is enforced when it is read back:
// cardinality at least 1 and at most next, index below cardinality, and price in [MIN_SQRT_RATIO,
// MAX_SQRT_RATIO).
TEST(PoolRecords, InconsistentStatesAreRefused) {
    struct Case {
        std::uint16_t index, cardinality, next;
        U160 price;
        const char* rule;
    };
    const U160 one = Q96.truncate<160>();
    const Case cases[] = {
        {0, 0, 0, one, "observation_cardinality 0 < 1"},
        {0, 2, 1, one, "observation_cardinality 2 > observation_cardinality_next 1"},
        {5, 3, 3, one, "observation_index 5 >= observation_cardinality 3"},
        {0, 1, 1, MIN_SQRT_RATIO - U160(1u), "sqrt_price_x96 4295128738 < MIN_SQRT_RATIO 4295128739"},
        {0, 1, 1, MAX_SQRT_RATIO,
         "sqrt_price_x96 1461446703485210103287273052203988822378723970342 >= MAX_SQRT_RATIO "
         "1461446703485210103287273052203988822378723970342"},
    };
    for (const Case& c : cases) {
        UniswapV3State state = fresh_pool();
        state.slot0.observation_index = c.index;
        state.slot0.observation_cardinality = c.cardinality;
        state.slot0.observation_cardinality_next = c.next;
        state.slot0.sqrt_price_x96 = c.price;
        auto read = record::from_msgpack<UniswapV3State>(record::to_msgpack(state));
        ASSERT_FALSE(read.ok()) << c.rule;
        EXPECT_EQ(read.error().message, std::string("Invalid pool state: ") + c.rule);
    }
}

// On reading, the stored tick must be the price's floor tick, or the tick below it when the price
// sits exactly on a tick boundary.
TEST(PoolRecords, TickMustFitThePrice) {
    const U160 one = Q96.truncate<160>();
    const U160 at_60 = get_sqrt_ratio_at_tick(60).value();
    const auto read_tick = [](const U160& price, std::int32_t tick) {
        return record::from_msgpack<UniswapV3State>(record::to_msgpack(fresh_pool(price, tick)));
    };
    struct Fits {
        U160 price;
        std::int32_t tick;
    };
    // The price's tick, or the tick below when the price lies exactly on a boundary.
    for (const Fits& c : {Fits{one, 0}, Fits{one, -1}, Fits{at_60, 60}, Fits{at_60, 59}, Fits{at_60 + U160(1u), 60},
                          Fits{MIN_SQRT_RATIO, MIN_TICK}, Fits{MAX_SQRT_RATIO - U160(1u), MAX_TICK - 1}}) {
        EXPECT_TRUE(read_tick(c.price, c.tick).ok()) << c.price.to_string() << " " << c.tick;
    }
    struct Refused {
        U160 price;
        std::int32_t tick;
        const char* text;
    };
    // 2^96 + 1 is past the boundary of tick 0, so -1 no longer fits. At the extremes, MIN_TICK - 1
    // and MAX_TICK are refused for the prices that map to MIN_TICK and MAX_TICK - 1.
    const Refused refused[] = {
        {one, 5000, "tick 5000 does not match sqrt_price_x96 79228162514264337593543950336 (tick 0)"},
        {one, -2, "tick -2 does not match sqrt_price_x96 79228162514264337593543950336 (tick 0)"},
        {one + U160(1u), -1, "tick -1 does not match sqrt_price_x96 79228162514264337593543950337 (tick 0)"},
        {MIN_SQRT_RATIO, MIN_TICK - 1, "tick -887273 does not match sqrt_price_x96 4295128739 (tick -887272)"},
        {MAX_SQRT_RATIO - U160(1u), MAX_TICK,
         "tick 887272 does not match sqrt_price_x96 1461446703485210103287273052203988822378723970341 (tick 887271)"},
    };
    for (const Refused& c : refused) {
        auto read = read_tick(c.price, c.tick);
        ASSERT_FALSE(read.ok()) << c.text;
        EXPECT_EQ(read.error().message, std::string("Invalid pool state: ") + c.text);
    }
}

// Debug text shows big values in decimal and Pair as Pair(a, b).
TEST(PoolRecords, DebugForms) {
    EXPECT_EQ((TickRange{-60, 60}).debug_text(), "TickRange { lower: -60, upper: 60 }");
    EXPECT_EQ((Position{U128(5u), {}, {U128(1u), U128(2u)}}).debug_text(),
              "Position { liquidity: 5, fee_growth_inside_last_x128: Pair(0, 0), tokens_owed: Pair(1, 2) }");
    const std::string state = state_with_a_position().debug_text();
    EXPECT_EQ(state.substr(0, 108),
              "UniswapV3State { liquidity: 1000000, fee_growth_global_x128: Pair(0, 0), protocol_fees: Pair(0, 0), "
              "position");
    EXPECT_NE(state.find("ticks: TicksMap({-60: Tick { liquidity_gross: 5, liquidity_net: 5,"), std::string::npos);
    // The bitmap word is 2^255, the value set in state_with_a_position, shown in decimal.
    EXPECT_NE(state.find("tick_bitmap: TickBitmap({-1: "
                         "57896044618658097711785492504343953926634992332820282019728792003956564819968})"),
              std::string::npos);
}

// Pair is a two-element array in both formats, and the reader takes exactly two values.
TEST(PairRecord, FormAndErrors) {
    using P = core::Pair<std::uint8_t>;
    EXPECT_EQ(*record::from_json<P>("[1,2]"), (P{1, 2}));
    EXPECT_EQ(record::to_json(P{1, 2}).value(), "[1,2]");
    EXPECT_EQ(record::to_msgpack(P{1, 2}), (Bytes{0x92, 1, 2}));
    EXPECT_EQ(read_error_json<P>("[]"),
              "invalid length 0, expected tuple struct Pair with 2 elements at line 1 column 2");
    EXPECT_EQ(read_error_json<P>("[1]"),
              "invalid length 1, expected tuple struct Pair with 2 elements at line 1 column 3");
    // Reading stops after two elements, so the third is reported as trailing text.
    EXPECT_EQ(read_error_json<P>("[1,2,3]"), "trailing characters at line 1 column 6");
    // A map with index keys is refused by type.
    EXPECT_EQ(read_error_json<P>(R"({"0":1,"1":2})"),
              "invalid type: map, expected tuple struct Pair at line 1 column 0");
}

}  // namespace
}  // namespace ombrelix::uniswap_v3
