// The arbitrager through the simulator's generator and consumer interfaces: the fields it resolves, the swaps
// it asks for from observed values, and its stored form under the generators' registry.
#include <gtest/gtest.h>

#include <limits>

#include "ombrelix/base/saturating.hpp"
#include "ombrelix/fields/metric_registry.hpp"
#include "ombrelix/generators/uniswap_v3_arbitrager.hpp"
#include "ombrelix/num/decimal_math.hpp"
#include "ombrelix/record/json_reader.hpp"
#include "ombrelix/record/json_writer.hpp"
#include "ombrelix/record/msgpack_reader.hpp"
#include "ombrelix/record/msgpack_writer.hpp"
#include "ombrelix/simulator/open_families.hpp"
#include "support/tagged_generator_json.hpp"
#include "uniswap_v3_protocol/protocol_fixture.hpp"

namespace ombrelix::generators {
namespace {

using num::Decimal;
using protocols::testing::dec;
using protocols::testing::LogCapture;
using protocols::testing::token;

// The largest interval. It also stands as the next block of a generator that was never
// initialised, and as the point where schedule arithmetic saturates.
constexpr std::uint64_t kLast = std::numeric_limits<std::uint64_t>::max();
// Blocks 0 to 1000, the span every clock in `next` is built on.
const simulator::SimulationTime kTime = simulator::SimulationTime::make(0, 1000);

// Defaults to the WETH/USDC decimals 18/6 at the zero address, with no block number and no initial
// balance.
UniswapV3Pool pool(std::uint32_t fee_tier, std::string_view token0 = "WETH", std::string_view token1 = "USDC",
                   std::uint8_t decimals0 = 18, std::uint8_t decimals1 = 6) {
    return UniswapV3Pool{core::EthAddr{}, fee_tier,  token(token0), token(token1),
                         decimals0,       decimals1, std::nullopt,  std::nullopt};
}

// Left uninitialised: its metric cache stays empty until `initialize` resolves fields.
UniswapV3Arbitrager arbitrager(std::vector<UniswapV3Pool> pools, std::uint64_t interval = 1) {
    return UniswapV3Arbitrager({core::Identifier::create("arb").value(), std::move(pools), interval});
}

// A native pool of WETH/USDC under `id`, registered with the registry as the set-up would.
protocols::UniswapV3 native_pool(std::string_view id) {
    protocols::UniswapV3 pool = protocols::testing::test_pool(id);
    // The tokens and the collector's tokens are set so the pool's registered observables carry
    // WETH/USDC.
    pool.token = {token("WETH"), token("USDC")};
    pool.initial_state.metrics_collector.tokens = {core::SharedStr("WETH"), core::SharedStr("USDC")};
    return pool;
}

class Arbitrager : public ::testing::Test {
protected:
    void SetUp() override {
        // Only fee tiers 500 and 3000 are registered. Tier 100 stays unknown, which the
        // initialisation-failure test relies on.
        for (const char* id : {"univ3_weth_usdc_500", "univ3_weth_usdc_3000"}) {
            const auto native = protocols::UniswapV3Native::create(native_pool(id)).value();
            ASSERT_TRUE(fields::apply_observable_registration(registry(), native->registration().value().value()).ok());
        }
        // Drops the log lines written during set-up, so each test reads only its own.
        LogCapture::instance().take();
    }

    fields::SimulatorRegistry& registry() { return metrics_.registry(); }

    fields::SimulationField field(std::string_view text) {
        return fields::SimulationField::parse(registry(), text).value();
    }

    UniswapV3Arbitrager initialized(std::vector<UniswapV3Pool> pools, std::uint64_t interval = 1) {
        UniswapV3Arbitrager g = arbitrager(std::move(pools), interval);
        // A failed initialisation is reported here, but the generator is still returned, so tests
        // can inspect a partial cache.
        const auto done = g.initialize(registry(), simulator::kSyntheticGenesisTime);
        EXPECT_TRUE(done.ok()) << (done.ok() ? "" : done.error().full_chain());
        return g;
    }

    // Observed values of pool `index` at block 9: "-" leaves a field out, "none" observes it without a value.
    static simulator::Metrics observed(const UniswapV3Arbitrager& g, std::size_t index, std::string_view dex_spot,
                                       std::string_view market_spot, std::string_view liquidity) {
        simulator::Metrics metrics;
        // Entry `index` of the cache holds the fields of pool `index`, in the order the pools were
        // given.
        const ArbitragePoolFields& fields = g.metric_cache().at(index);
        const std::pair<const fields::SimulationField*, std::string_view> values[] = {
            {&fields.dex_spot, dex_spot}, {&fields.market_spot, market_spot}, {&fields.liquidity, liquidity}};
        for (const auto& [field, text] : values) {
            if (text == "-") continue;
            std::optional<Decimal> value;
            if (text != "none") value = dec(text);
            // The point at block 9 is the later one and gives the observed value. The `1` at block
            // 8 exists only to show that earlier points are ignored.
            metrics.series[*field] = {{8, dec("1")}, {9, value}};  // the last point counts
        }
        return metrics;
    }

    simulator::WithNextBlock<std::vector<simulator::TxRequest>> next(UniswapV3Arbitrager& g,
                                                                     const simulator::Metrics& metrics,
                                                                     std::uint64_t block = 10) {
        // Asked at block 10 by default with no other pending requests, so the interval-1 schedule
        // names block 11 next.
        return g.next(simulator::SimulationClock(kTime, block), shared_, {}, metrics).value();
    }

    // The shared state lent to `next`. Only the zero-amount test adds a protocol to it.
    simulator::SharedState shared_ = protocols::testing::priced_shared_state();

private:
    fields::MetricRegistry metrics_;
};

uniswap_v3::RawSwap swap_of(simulator::TxRequest request) {
    auto typed = std::move(request).payload_as<uniswap_v3::RawUniswapV3Action>();
    EXPECT_TRUE(typed.ok());
    // `std::get` throws if the action is not a swap, which fails the test.
    return std::get<uniswap_v3::RawSwap>(typed->payload);
}

// amount × 10^decimals truncated, recomputed here.
num::I256 smallest_units(const Decimal& amount, std::uint32_t decimals) {
    // The amount is scaled to smallest units, and `rescaled(0)` removes the fraction so it
    // compares against the swap's integer amount.
    const Decimal scaled = *amount.checked_mul(*Decimal::pow10(decimals));
    return *num::I256::parse(scaled.rescaled(0).to_string());
}

// ---- fields

TEST_F(Arbitrager, PoolIdentifierAndFields) {
    EXPECT_EQ(pool_identifier(pool(500)), "univ3_weth_usdc_500");
    // Token texts are lower-cased with Unicode rules: É becomes é, and İ becomes i followed by a
    // combining dot, U+0307 (bytes CC 87).
    EXPECT_EQ(pool_identifier(pool(3000, "WÉTH", "İx")), "univ3_wéth_i\xCC\x87x_3000");
    const UniswapV3Arbitrager g = initialized({pool(500)});
    ASSERT_EQ(g.metric_cache().size(), 1u);
    const ArbitragePoolFields& fields = g.metric_cache()[0];
    EXPECT_EQ(fields.protocol.text(), "univ3_weth_usdc_500");
    EXPECT_EQ(fields.dex_spot, field("univ3_weth_usdc_500.dex_spot"));
    // The market price is a shared common field labelled with the token0/token1 pair, while the
    // spot price and liquidity are the pool's own fields.
    EXPECT_EQ(fields.market_spot, field(R"(common.market_spot:{pair="WETH/USDC"})"));
    EXPECT_EQ(fields.liquidity, field("univ3_weth_usdc_500.liquidity"));
    std::string entry = "(";
    entry.append(fields.dex_spot.debug_text()).append(", ").append(fields.market_spot.debug_text());
    entry.append(", ").append(fields.liquidity.debug_text()).append(")");
    EXPECT_TRUE(g.debug_text().starts_with(R"(UniswapV3Arbitrager { id: )")) << g.debug_text();
    EXPECT_TRUE(g.debug_text().ends_with(", interval: 1, metric_cache: [" + entry + "] }")) << g.debug_text();

    // Every field it holds, and the block after the interval.
    UniswapV3Arbitrager copy = g;
    const auto wanted = copy.required_observables(registry(), simulator::SimulationClock(kTime, 7)).value();
    // At block 7 it wants all three fields at once, and with interval 1 its next block is 8.
    EXPECT_EQ(wanted.now, (simulator::FieldSet{fields.dex_spot, fields.market_spot, fields.liquidity}));
    EXPECT_EQ(wanted.next_block, simulator::NextBlock::at(8));
}

TEST_F(Arbitrager, InitializeBuildsOneTriplePerPool) {
    EXPECT_TRUE(initialized({}).metric_cache().empty());
    // The same pool given twice yields two equal triples. Initialising again rebuilds the cache
    // instead of appending, so the size stays 2.
    UniswapV3Arbitrager twice = initialized({pool(500), pool(500)});
    EXPECT_EQ(twice.metric_cache()[0], twice.metric_cache()[1]);
    ASSERT_TRUE(twice.initialize(registry(), simulator::kSyntheticGenesisTime).ok());
    EXPECT_EQ(twice.metric_cache().size(), 2u);
    const UniswapV3Arbitrager tiers = initialized({pool(500), pool(3000)});
    // Two fee tiers of one pair share the market field but keep separate spot and liquidity
    // fields.
    EXPECT_EQ(tiers.metric_cache()[0].market_spot, tiers.metric_cache()[1].market_spot);
    EXPECT_NE(tiers.metric_cache()[0].dex_spot, tiers.metric_cache()[1].dex_spot);
    EXPECT_NE(tiers.metric_cache()[0].liquidity, tiers.metric_cache()[1].liquidity);
}

TEST_F(Arbitrager, InitializeStopsAtTheFirstPoolItCannotName) {
    // An unregistered pool fails with its price field's parse error; the invalid name after it is not seen.
    UniswapV3Arbitrager g = arbitrager({pool(500), pool(100), pool(500, "WÉTH")});
    const auto failed = g.initialize(registry(), simulator::kSyntheticGenesisTime);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().full_chain(),
              fields::SimulationField::parse(registry(), "univ3_weth_usdc_100.dex_spot").error().full_chain());
    EXPECT_EQ(g.metric_cache().size(), 1u);

    UniswapV3Arbitrager invalid = arbitrager({pool(500, "WÉTH")});
    // "WÉTH" lower-cases to a non-ASCII name, which is refused as a protocol identifier. The error
    // names the pool's index and pair, and nothing is cached.
    EXPECT_EQ(invalid.initialize(registry(), simulator::kSyntheticGenesisTime).error().full_chain(),
              "Arbitrager pool 0 (WÉTH/USDC): univ3_wéth_usdc_500 is not a valid protocol identifier");
    EXPECT_TRUE(invalid.metric_cache().empty());
}

// ---- swaps

TEST_F(Arbitrager, DearPoolSellsToken0) {
    UniswapV3Arbitrager g = initialized({pool(3000)});
    // Fee 3000 gives a band of 100 × (1 ± 0.003) = 99.7 to 100.3. A pool at 110 lies above it, so
    // token0 is sold (zero_for_one).
    auto made = next(g, observed(g, 0, "110", "100", "1000"));
    ASSERT_EQ(made.now.size(), 1u);
    EXPECT_EQ(made.next_block, simulator::NextBlock::at(11));
    simulator::TxRequest& request = made.now[0];
    EXPECT_EQ(request.protocol.text(), "univ3_weth_usdc_3000");
    EXPECT_EQ(request.source.view(), "Arb");
    // The source name, order and sender are fixed values that every arbitrage request carries.
    EXPECT_EQ(request.order, 2.0);
    EXPECT_EQ(request.sender.lower_hex(), "0xaba8888888888888888888888888888888888888");
    const Decimal one = Decimal::from_f64(1.0);
    // The amount of token0 is L × (1/√market − 1/√pool) = 1000 × (0.1 − 0.0953462589) ≈
    // 4.6537410754.
    const Decimal amount = *dec("1000").checked_mul(
        *one.checked_div(*num::sqrt(dec("100")))->checked_sub(*one.checked_div(*num::sqrt(dec("110")))));
    EXPECT_NEAR(amount.to_f64(), 4.6537410754, 1e-9);
    const uniswap_v3::RawSwap swap = swap_of(std::move(request));
    EXPECT_FALSE(swap.from.has_value());
    EXPECT_TRUE(swap.zero_for_one);
    EXPECT_EQ(swap.amount_specified.value, smallest_units(amount, 18));
    ASSERT_TRUE(swap.sqrt_price_limit_x96.has_value());
    // The limit matches the market price in raw units: 100 × 10^(6−18) = 10^−10, whose square root
    // 10^−5 times 2^96 gives this floor.
    EXPECT_EQ(swap.sqrt_price_limit_x96->value.to_string(), "792281625142643375935439");  // floor(2^96 / 10^5)
}

TEST_F(Arbitrager, CheapPoolBuysToken0) {
    UniswapV3Arbitrager g = initialized({pool(500)});
    // The pool at 90 lies below 100 × (1 − 0.0005), so token1 is paid in. The amount is L ×
    // (√market − √pool) = 1000 × (10 − 9.4868) ≈ 513.2 USDC, scaled by decimals1 of 6.
    auto made = next(g, observed(g, 0, "90", "100", "1000"));
    ASSERT_EQ(made.now.size(), 1u);
    const Decimal amount = *dec("1000").checked_mul(*dec("10").checked_sub(*num::sqrt(dec("90"))));
    const uniswap_v3::RawSwap swap = swap_of(std::move(made.now[0]));
    EXPECT_FALSE(swap.zero_for_one);
    EXPECT_EQ(swap.amount_specified.value, smallest_units(amount, 6));
}

TEST_F(Arbitrager, AnAmountTruncatedToZeroIsAskedForAndRefused) {
    UniswapV3Arbitrager g = initialized({pool(500)});
    // Liquidity of 10^−18 gives 10^−18 × 0.04654 ≈ 4.65 × 10^−20 WETH, only 0.0465 of a smallest
    // unit, which truncates to 0.
    auto made = next(g, observed(g, 0, "110", "100", "0.000000000000000001"));
    ASSERT_EQ(made.now.size(), 1u);
    shared_.add_protocol(protocols::UniswapV3Native::create(native_pool("univ3_weth_usdc_500")).value());
    simulator::TxRequest request = std::move(made.now[0]);
    // Inspects a copy, so the original request can still be executed. The generator asks for the
    // zero swap anyway, and the pool refuses it.
    EXPECT_TRUE(swap_of(simulator::TxRequest(request)).amount_specified.value.is_zero());
    EXPECT_FALSE(shared_.execute_transaction(kTime, 10, std::move(request)).ok());
}

TEST_F(Arbitrager, NoRequest) {
    struct Case {
        const char* name;
        std::uint32_t fee_tier;
        const char* dex_spot;
        const char* market_spot;
        const char* liquidity;
    };
    // Prices exactly on the band edges count as inside. Missing, valueless or zero liquidity, a
    // missing price, or a zero or NaN market price also give no request. Every case still names
    // block 11 next.
    const Case cases[] = {
        {"ratio at the upper edge", 3000, "100.3", "100", "1000"},
        {"ratio at the lower edge", 3000, "99.7", "100", "1000"},
        {"inside the band", 500, "100.01", "100", "1000"},
        {"no liquidity", 500, "200", "100", "0"},
        {"liquidity without a value", 500, "200", "100", "none"},
        {"liquidity not observed", 500, "200", "100", "-"},
        {"price without a value", 500, "none", "100", "1000"},
        {"market price not observed", 500, "200", "-", "1000"},
        {"market price zero", 500, "200", "0", "1000"},
        {"market price NaN", 500, "200", "NaN", "1000"},
    };
    for (const Case& c : cases) {
        UniswapV3Arbitrager g = initialized({pool(c.fee_tier)});
        const auto made = next(g, observed(g, 0, c.dex_spot, c.market_spot, c.liquidity));
        EXPECT_TRUE(made.now.empty()) << c.name;
        EXPECT_EQ(made.next_block, simulator::NextBlock::at(11)) << c.name;
    }
}

TEST_F(Arbitrager, TradesThatCannotBeFormedAreSkippedWithALogLine) {
    struct Case {
        UniswapV3Pool pool;
        const char* dex_spot;
        const char* market_spot;
        const char* reason;
    };
    // −110/−100 has a ratio outside the band, but its square roots cannot be taken. Decimals of 30
    // or 40 need 10^30 or 10^40, beyond the decimal range.
    const Case cases[] = {
        {pool(500), "-110", "-100", "the swap amount cannot be computed"},  // √ of a negative price
        {pool(500, "WETH", "USDC", 30, 6), "110", "100", "in smallest units is beyond the decimal range"},  // 10^30
        {pool(500, "WETH", "USDC", 0, 40), "110", "100", "is beyond the decimal range"},                    // 10^40
    };
    for (const Case& c : cases) {
        UniswapV3Arbitrager g = initialized({c.pool});
        EXPECT_TRUE(next(g, observed(g, 0, c.dex_spot, c.market_spot, "1000")).now.empty()) << c.reason;
        // `take` clears the capture, so each case sees exactly its own single debug line.
        const auto lines = LogCapture::instance().take();
        ASSERT_EQ(lines.size(), 1u) << c.reason;
        EXPECT_EQ(lines[0].level, log::Level::Debug);
        EXPECT_EQ(lines[0].target, "generators::arbitrager");
        EXPECT_TRUE(lines[0].message.starts_with("Arbitrager arb: no swap on univ3_weth_usdc_500: "))
            << lines[0].message;
        EXPECT_NE(lines[0].message.find(c.reason), std::string::npos) << lines[0].message;
    }
}

TEST_F(Arbitrager, PoolsInOrderAndTheNextBlock) {
    // With interval 0, requests follow the order of the pools, and the next block is the current
    // one.
    UniswapV3Arbitrager g = initialized({pool(3000), pool(500)}, 0);
    simulator::Metrics metrics = observed(g, 0, "110", "100", "1000");
    // Both pools share one market field, so `merge` keeps the first entry. Both entries hold 100
    // anyway.
    metrics.series.merge(observed(g, 1, "90", "100", "1000").series);  // the market price is shared
    const auto made = next(g, metrics);
    ASSERT_EQ(made.now.size(), 2u);
    EXPECT_EQ(made.now[0].protocol.text(), "univ3_weth_usdc_3000");
    EXPECT_EQ(made.now[1].protocol.text(), "univ3_weth_usdc_500");
    EXPECT_EQ(made.next_block, simulator::NextBlock::at(10));  // interval 0: the current block again

    // With no observations there are no swaps, but the schedule still names block 10.
    const auto empty = next(g, simulator::Metrics{});
    EXPECT_TRUE(empty.now.empty());
    EXPECT_EQ(empty.next_block, simulator::NextBlock::at(10));

    // Never initialised, so its cache is empty and it asks for nothing. At block 5 the next block
    // is 5 + (kLast − 5) = kLast.
    UniswapV3Arbitrager read_only = arbitrager({pool(3000)}, kLast);  // read but not initialised
    const auto uninitialised = next(read_only, metrics, 5);
    EXPECT_TRUE(uninitialised.now.empty());
    EXPECT_EQ(uninitialised.next_block, simulator::NextBlock::at(kLast));
}

// Asked at every block, as it is when another generator has each block worked, it trades only at the run's
// start block and every interval blocks after it, and names the next such block.
TEST_F(Arbitrager, TradesOnItsOwnScheduleFromTheRunsStart) {
    struct Case {
        std::uint64_t start;
        std::uint64_t interval;
        std::vector<std::uint64_t> trading;  // among the blocks start .. start + 20
    };
    const Case cases[] = {
        {0, 7, {0, 7, 14}},
        {5, 7, {5, 12, 19}},
        {0, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
        {3, kLast, {3}},
    };
    for (const Case& c : cases) {
        const simulator::SimulationTime time = simulator::SimulationTime::make(c.start, c.start + 1000);
        UniswapV3Arbitrager g = initialized({pool(500)}, c.interval);
        const simulator::Metrics metrics = observed(g, 0, "90", "100", "1000");
        std::vector<std::uint64_t> traded;
        for (std::uint64_t block = c.start; block <= c.start + 20; ++block) {
            const simulator::SimulationClock clock(time, block);
            const auto made = g.next(clock, shared_, {}, metrics).value();
            if (!made.now.empty()) traded.push_back(block);
            const auto wanted = g.required_observables(registry(), clock).value();
            EXPECT_EQ(wanted.next_block, made.next_block);
            // The next block is block + interval − offset. For start 5, interval 7 at block 8:
            // offset 3, next 8 + 4 = 12. With interval kLast, every block after the start
            // saturates to kLast.
            const std::uint64_t offset = (block - c.start) % c.interval;
            EXPECT_EQ(made.next_block, simulator::NextBlock::at(saturating_add(block, c.interval - offset)))
                << "block " << block;
        }
        EXPECT_EQ(traded, c.trading) << "start " << c.start << ", interval " << c.interval;
    }
}

// ---- stored form

using test_support::read_tagged_json;
using test_support::tagged_json;

const UniswapV3Arbitrager& as_arbitrager(const std::unique_ptr<simulator::TxGenerator>& g) {
    // Throws `std::bad_cast` if the generator read back is of another type.
    return dynamic_cast<const UniswapV3Arbitrager&>(*g);
}

// Pool fields are written in declaration order, with a null block number and the balance amount as
// decimal text.
constexpr std::string_view kPoolJson =
    R"({"address":"0x0000000000000000000000000000000000000000","fee_tier":500,"token0":"WETH","token1":"USDC",)"
    R"("decimals0":18,"decimals1":6,"block_number":null,"initial_balance":{"amount":"1.5","unit":"token0"}})";

TEST_F(Arbitrager, WrittenUnderItsTagAndReadBack) {
    UniswapV3Pool with_balance = pool(500);
    with_balance.initial_balance = protocols::UniswapV3InitialBalance{dec("1.5"), protocols::BalanceUnit::Token0};
    const UniswapV3Arbitrager g = initialized({with_balance}, 7);
    const std::string text = tagged_json(g);
    // Only the settings are written. The metric cache is not stored, so a generator read back must
    // be initialised again.
    EXPECT_EQ(text, R"({"UniswapV3Arbitrager":{"id":"arb","pools":[)" + std::string(kPoolJson) + R"(],"interval":7}})");

    const auto back = read_tagged_json(text).value();
    EXPECT_EQ(back->type_tag(), "UniswapV3Arbitrager");
    EXPECT_EQ(back->id().view(), "arb");
    EXPECT_TRUE(as_arbitrager(back).metric_cache().empty());
    EXPECT_EQ(tagged_json(*back), text);

    // The keyed form accepts fields in any order and ignores the unknown "extra" field.
    const auto keyed =
        read_tagged_json(R"({"UniswapV3Arbitrager":{"interval":3,"extra":{"x":[1]},"pools":[],"id":"a"}})").value();
    EXPECT_EQ(as_arbitrager(keyed).settings().interval, 3u);
    // The positional form lists id, pools and interval. The maximum 64-bit interval reads back
    // exactly.
    const auto listed =
        read_tagged_json(R"({"UniswapV3Arbitrager":["a",[)" + std::string(kPoolJson) + R"(],18446744073709551615]})");
    EXPECT_EQ(as_arbitrager(listed.value()).settings().interval, kLast);
    EXPECT_EQ(as_arbitrager(listed.value()).settings().pools.size(), 1u);

    // MessagePack: written, read and written again gives the same bytes.
    record::Bytes bytes;
    record::MsgpackWriter w(bytes, {});
    simulator::TaggedTxGenerator::write(w, g.clone());
    record::MsgpackReader r(bytes);
    std::unique_ptr<simulator::TxGenerator> from_bytes;
    ASSERT_TRUE(simulator::TaggedTxGenerator::read(r, from_bytes).ok());
    record::Bytes again;
    record::MsgpackWriter w2(again, {});
    simulator::TaggedTxGenerator::write(w2, from_bytes);
    EXPECT_EQ(again, bytes);
}

TEST_F(Arbitrager, StoredFormRefusals) {
    const std::pair<std::string, std::string> cases[] = {
        {R"({"UniswapV3Arbitrager":["a",[]]})",
         "invalid length 2, expected struct UniswapV3Arbitrager with 3 elements"},
        {R"({"UniswapV3Arbitrager":{"id":"a","id":"b","pools":[],"interval":1}})", "duplicate field `id`"},
        {R"({"UniswapV3Arbitrager":{"id":"a","pools":[]}})", "missing field `interval`"},
        {R"({"UniswapV3Arbitrager":5})", "invalid type: integer `5`, expected struct UniswapV3Arbitrager"},
        {R"({"UniswapV3Arbitrager":{"id":"a","pools":[5],"interval":1}})",
         "invalid type: integer `5`, expected struct UniswapV3Pool"},
    };
    for (const auto& [json, message] : cases) {
        const auto result = read_tagged_json(json);
        ASSERT_FALSE(result.ok()) << json;
        // Only the start of each error is compared, since the reader may append location details.
        EXPECT_EQ(result.error().substr(0, message.size()), message) << json;
    }
}

}  // namespace
}  // namespace ombrelix::generators
