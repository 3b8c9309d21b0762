// The pool's observables: requested fields with what they compute on the way, the tick argument, the
// token check, unknown actors and labels, absent values, and every field of every registered actor.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ombrelix/protocols/uniswap_v3/observation_context.hpp"
#include "ombrelix/protocols/uniswap_v3/pool_observables.hpp"
#include "ombrelix/simulator/simulation_clock.hpp"
#include "ombrelix/uniswap_v3/math/tick_math.hpp"
#include "ombrelix/uniswap_v3/metrics/pool_token_holdings.hpp"
#include "uniswap_v3_protocol/protocol_fixture.hpp"

namespace ombrelix::protocols::testing {
namespace {

using fields::FieldActorUniswapV3;
using fields::FieldUniswapV3;
using fields::WhitelistIndex;
using ActorKind = FieldActorUniswapV3::Kind;
using PoolKind = FieldUniswapV3::Kind;

// Builds a field of pool_a itself. `token` picks one of the pool's tokens, and leaving it out asks
// for the numeraire form or a field with no token. `tick` is the field's tick argument.
fields::SimulationField pool_field(PoolKind kind, std::optional<WhitelistIndex> token = std::nullopt,
                                   std::optional<const char*> tick = std::nullopt) {
    std::optional<core::SharedStr> text;
    // The tick stays raw text, so the tests can pass "1.5", "-0" or "+60" and see how the observer
    // parses it. Parse errors come back from the observation, not from this helper.
    if (tick) text = core::SharedStr(*tick);
    return fields::ProtocolField{fields::DynField::make(FieldUniswapV3{kind, {token, text}}), protocol_id("pool_a")};
}

// Builds a field of the named actor in pool_a. `position` is the label of one of the actor's
// positions; leaving it out asks for the value summed over all of the actor's positions.
fields::SimulationField actor_field(const char* actor, ActorKind kind,
                                    std::optional<const char*> position = std::nullopt,
                                    std::optional<WhitelistIndex> token = std::nullopt) {
    std::optional<core::SharedStr> label;
    if (position) label = core::SharedStr(*position);
    return fields::ActorProtocolField{fields::DynField::make(FieldActorUniswapV3{kind, {token, label}}),
                                      protocol_id("pool_a"), ident(actor)};
}

// A mint of `amount` liquidity over [lower, upper] that carries a label, so actor fields can name
// this one position. The first member is left empty.
RawUniswapV3Action labelled_mint(std::int32_t lower, std::int32_t upper, const char* amount, const char* label) {
    return uniswap_v3::RawMint{std::nullopt, {lower, upper}, {u128(amount)}, core::SharedStr(label)};
}

// Observes the fixture's test pool at block 10 of its clock, using the fixture's shared protocol
// state.
class Observables : public PoolProtocol {
protected:
    // The answer can hold more entries than were asked for, because values computed on the way
    // come back too. The tests below count entries for this reason.
    Result<simulator::ObservedValues, Error> observe(std::vector<fields::SimulationField> requested) const {
        return observe_pool(test_pool(), std::span<const fields::SimulationField>(requested), time, 10,
                            shared.as_ref());
    }
    // Passing no span asks for every pool field and every field of every registered actor.
    Result<simulator::ObservedValues, Error> observe_all() const {
        return observe_pool(test_pool(), std::nullopt, time, 10, shared.as_ref());
    }
    // Records a non-fatal failure naming the field when it has no entry. Returns NaN both for a
    // missing entry and for an entry with no value, so any EXPECT_EQ against a number then fails,
    // since NaN equals nothing.
    static double value(const simulator::ObservedValues& values, const fields::SimulationField& field) {
        const auto found = values.find(field);
        EXPECT_NE(found, values.end()) << field.debug_text();
        if (found == values.end() || !found->second) return std::nan("");
        return found->second->to_f64();
    }
    // Reduces an observation to "observed" on success or to the whole error chain, so tests can
    // compare complete messages.
    std::string failure(std::vector<fields::SimulationField> requested) const {
        const auto result = observe(std::move(requested));
        return result.ok() ? "observed" : result.error().full_chain();
    }
};

// Index 2 is past the pool's two tokens (0 and 1). Pool fields and actor fields are both refused,
// with the same message.
TEST_F(Observables, ATokenOutsideThePoolIsRefused) {
    EXPECT_EQ(failure({pool_field(PoolKind::TotalVolume, WhitelistIndex{2})}), "Token must be one of (USDC,WETH)");
    EXPECT_EQ(failure({actor_field("alice", ActorKind::TokenAmount, std::nullopt, WhitelistIndex{2})}),
              "Token must be one of (USDC,WETH)");
}

// The text is first parsed as a wider integer and then narrowed to 24 bits. 8388608 (2^23) and
// -8388609 (-2^23-1) parse but fall outside [-8388608, 8388607]. 4294967296 (2^32) already fails
// the parse, so its message is the parse error.
TEST_F(Observables, TheTickArgumentIsASigned24BitInteger) {
    // A single position over [-60, 60] with liquidity 1000 puts +1000 of net liquidity at tick -60
    // and -1000 at tick 60.
    ASSERT_TRUE(run(raw_mint(-60, 60, "1000")).ok());
    EXPECT_EQ(failure({pool_field(PoolKind::TickLiquidityNet, std::nullopt, "1.5")}),
              "Invalid tick index: invalid digit found in string");
    for (const char* tick : {"8388608", "-8388609", "4294967296"}) {
        const std::string expected = std::string(tick) == "4294967296"
                                         ? "Invalid tick index: number too large to fit in target type"
                                         : "Tick out of I24 range: output of range integer conversion attempted";
        EXPECT_EQ(failure({pool_field(PoolKind::TickLiquidityNet, std::nullopt, tick)}), expected) << tick;
    }
    // "-0" reads as tick 0, where no position starts, so its net is 0. "+60" is accepted with its
    // sign and reads as tick 60.
    const auto zero = pool_field(PoolKind::TickLiquidityNet, std::nullopt, "-0");
    const auto lower = pool_field(PoolKind::TickLiquidityNet, std::nullopt, "-60");
    const auto upper = pool_field(PoolKind::TickLiquidityNet, std::nullopt, "+60");
    const auto values = observe({zero, lower, upper}).value();
    EXPECT_EQ(value(values, zero), 0.0);
    EXPECT_EQ(value(values, lower), 1000.0);
    EXPECT_EQ(value(values, upper), -1000.0);
}

TEST_F(Observables, NumeraireValuesBringTheirTokenValues) {
    ASSERT_TRUE(run(raw_mint(-600, 600, "1000000000000")).ok());
    ASSERT_TRUE(run(raw_swap(true, "1000000")).ok());
    // Asking only for the numeraire fee also returns the two per-token fees it was computed from,
    // so there are 3 entries. A zero-for-one swap pays its fee only in token 0, which is why token
    // 1's fee is 0.
    const auto fees = observe({pool_field(PoolKind::TotalFees)}).value();
    EXPECT_EQ(fees.size(), 3u);
    EXPECT_NEAR(value(fees, pool_field(PoolKind::TotalFees, WhitelistIndex{0})), 0.003, 1e-12);
    EXPECT_EQ(value(fees, pool_field(PoolKind::TotalFees, WhitelistIndex{1})), 0.0);
    EXPECT_NEAR(value(fees, pool_field(PoolKind::TotalFees)), 0.003, 1e-12);  // USDC is the numeraire

    // Total value locked likewise brings the per-token holdings, and is their sum in the
    // numeraire: usdc plus weth times the price of 2000 used here.
    const auto locked = observe({pool_field(PoolKind::TotalValueLocked)}).value();
    EXPECT_EQ(locked.size(), 3u);
    const double usdc = value(locked, pool_field(PoolKind::TotalHoldings, WhitelistIndex{0}));
    const double weth = value(locked, pool_field(PoolKind::TotalHoldings, WhitelistIndex{1}));
    EXPECT_GT(usdc, 0.0);
    EXPECT_GT(weth, 0.0);
    EXPECT_NEAR(value(locked, pool_field(PoolKind::TotalValueLocked)), usdc + weth * 2000.0, 1e-9);
}

TEST_F(Observables, UnknownLabelsAreSkippedAndUnknownActorsFail) {
    ASSERT_TRUE(run(labelled_mint(-60, 60, "1000000000000", "p1")).ok());
    const auto liquidity = actor_field("alice", ActorKind::Liquidity, "p1");
    // Label p9 names none of alice's positions. That field is skipped and left out of the answer
    // instead of failing the observation, so only the liquidity entry remains.
    const auto values = observe({actor_field("alice", ActorKind::NetPosition, "p9"), liquidity}).value();
    EXPECT_EQ(values.size(), 1u);
    // Liquidity is reported scaled by 1e-12, so a raw 10^12 reads as 1.
    EXPECT_EQ(value(values, liquidity), 1000000000000.0 * 1e-12);
    // An actor missing from the registry fails the whole observation rather than being skipped.
    EXPECT_EQ(failure({actor_field("carol", ActorKind::ActiveLiquidity)}), "Unknown actor: carol");
}

TEST_F(Observables, SumsGoThroughTheLabelledPositions) {
    ASSERT_TRUE(run(labelled_mint(-60, 60, "1000000000000", "p1")).ok());
    // This unlabelled mint adds a second position of 2×10^12 for alice, so the actor-wide sum is 1
    // + 2 = 3 after scaling.
    ASSERT_TRUE(run(raw_mint(-120, 120, "2000000000000")).ok());
    const auto all = actor_field("alice", ActorKind::ActiveLiquidity);
    const auto p1 = actor_field("alice", ActorKind::ActiveLiquidity, "p1");
    // Asking only for the sum also returns p1's own value, giving 2 entries. The unlabelled
    // position counts in the sum but gets no entry of its own.
    const auto values = observe({all}).value();
    EXPECT_EQ(values.size(), 2u);
    EXPECT_DOUBLE_EQ(value(values, p1), 1.0);
    EXPECT_DOUBLE_EQ(value(values, all), 3.0);
}

// Once all its liquidity is burned, a position's bounds are entries with no value, while InRange
// still reads 0.
TEST_F(Observables, BoundsOfPositionsWithoutLiquidityAreAbsent) {
    ASSERT_TRUE(run(raw_mint(-60, 60, "1000")).ok());
    ASSERT_TRUE(run(raw_burn(-60, 60, "1000")).ok());
    const auto lower = actor_field("alice", ActorKind::LowerBoundPrice);
    const auto upper = actor_field("alice", ActorKind::UpperBoundPrice);
    const auto in_range = actor_field("alice", ActorKind::InRange);
    const auto values = observe({lower, upper, in_range}).value();
    // `at` is used here instead of `value`, because `value` would turn an entry with no value into
    // NaN.
    EXPECT_EQ(values.at(lower), std::nullopt);
    EXPECT_EQ(values.at(upper), std::nullopt);
    EXPECT_EQ(value(values, in_range), 0.0);
}

TEST_F(Observables, AllFieldsCoverEveryRegisteredActor) {
    // Bob is registered and given an empty wallet but never mints, so he has only the actor-wide
    // fields.
    ASSERT_TRUE(shared.registry().add_actor("alice").ok());
    ASSERT_TRUE(shared.registry().add_actor("bob").ok());
    add_wallet("bob", {});
    ASSERT_TRUE(run(labelled_mint(-60, 60, "1000000000000", "p1")).ok());
    const auto values = observe_all().value();
    // Counts the entries whose field belongs to the named actor.
    const auto of = [&](const char* actor) {
        std::size_t n = 0;
        for (const auto& [field, v] : values) n += field.actor() && field.actor()->text() == actor;
        return n;
    };
    // 13 actor-wide fields, fee values on the way (collected and owed: each in both tokens and in the
    // numeraire), and for alice's p1 its liquidity, bounds and values behind the sums.
    EXPECT_EQ(of("bob"), 13u + 6u);
    // Alice has more entries than bob because p1 brings entries of its own.
    EXPECT_GT(of("alice"), of("bob"));
    EXPECT_EQ(value(values, actor_field("bob", ActorKind::NetPosition)), 0.0);
    EXPECT_EQ(values.at(actor_field("bob", ActorKind::LowerBoundPrice)), std::nullopt);
    EXPECT_EQ(value(values, actor_field("alice", ActorKind::InRange)), 1.0);
    // Pool tick fields are also in the full answer. The tick net is unscaled, unlike the actor
    // liquidity checked above.
    EXPECT_EQ(value(values, pool_field(PoolKind::TickLiquidityNet, std::nullopt, "-60")), 1000000000000.0);
    // Minting does not move the price, so the current tick is still 0.
    EXPECT_EQ(value(values, pool_field(PoolKind::CurrentTick)), 0.0);
}

// Pool fields computed from the state alone come in the order asked (a field asked twice once), with the
// values of the full observation, and an answer observed into again keeps its fields and takes new values.
TEST_F(Observables, PoolFieldsAskedAloneMatchTheFullObservation) {
    ASSERT_TRUE(run(raw_mint(-600, 600, "1000000000000")).ok());
    ASSERT_TRUE(run(raw_swap(true, "1000000")).ok());
    // DexSpot is asked for twice. The answer keeps only its first place, which is why it has
    // asked.size() - 1 entries, in the order asked.
    const std::vector<fields::SimulationField> asked{pool_field(PoolKind::CurrentTick),
                                                     pool_field(PoolKind::DexSpot),
                                                     pool_field(PoolKind::Liquidity),
                                                     pool_field(PoolKind::TotalVolume, WhitelistIndex{0}),
                                                     pool_field(PoolKind::TotalHoldings, WhitelistIndex{1}),
                                                     pool_field(PoolKind::TotalFees, WhitelistIndex{0}),
                                                     pool_field(PoolKind::TickLiquidityNet, std::nullopt, "-600"),
                                                     pool_field(PoolKind::DexSpot)};
    // One answer object is reused over three rounds: no swap, then one-for-zero swaps of 1000000
    // and 3000000. Observing into it again must keep its fields and order and replace every value.
    simulator::ObservedValues answer;
    for (const char* swap : {"0", "1000000", "3000000"}) {
        if (std::string(swap) != "0") {
            ASSERT_TRUE(run(raw_swap(false, swap)).ok());
        }
        ASSERT_TRUE(observe_pool_into(test_pool(), std::span<const fields::SimulationField>(asked), time, 10,
                                      shared.as_ref(), answer)
                        .ok());
        const auto all = observe_all().value();
        ASSERT_EQ(answer.size(), asked.size() - 1);
        // Stops before the last asked field, the repeated DexSpot.
        for (std::size_t i = 0; i + 1 < asked.size(); ++i) {
            EXPECT_EQ(answer.entry(i).first, asked[i]) << i;
            const auto full = all.find(asked[i]);
            ASSERT_NE(full, all.end()) << asked[i].debug_text();
            // Compares the optional values themselves, so having or lacking a value must match the
            // full observation too.
            EXPECT_EQ(answer.entry(i).second, full->second) << asked[i].debug_text() << " after " << swap;
        }
    }
}

// A single tick entry bounds no range, so the holdings are zero. With the price at tick -600,
// below a range of [-60, 60], the range holds only token 0.
TEST(PoolTokenHoldings, NeedTwoTicksAndFollowThePrice) {
    const num::U160 one = uniswap_v3::get_sqrt_ratio_at_tick(0).value();
    const core::Pair<std::uint8_t> decimals{18, 18};
    EXPECT_EQ(uniswap_v3::pool_token_holdings(one, {{-60, num::I128(1000)}}, decimals), (core::Pair<double>{0.0, 0.0}));
    const num::U160 low = uniswap_v3::get_sqrt_ratio_at_tick(-600).value();
    const auto below = uniswap_v3::pool_token_holdings(
        low, {{-60, num::I128(1'000'000'000'000'000'000)}, {60, -num::I128(1'000'000'000'000'000'000)}}, decimals);
    EXPECT_GT(below.first, 0.0);
    EXPECT_EQ(below.second, 0.0);
}

// The conversion fails, and the error chain must name DAI, the first of the two tokens passed.
TEST_F(Observables, Token0sOracleErrorComesFirst) {
    const simulator::SimulationClock clock(time, 10);
    const auto ref = shared.as_ref();
    ObservationContext context(clock, 10, ref);
    const auto value = context.value_in_numeraire(1.0, 1.0, token("DAI"), token("WETH"));
    ASSERT_FALSE(value.ok());
    EXPECT_NE(value.error().full_chain().find("DAI"), std::string::npos) << value.error().full_chain();
}

}  // namespace
}  // namespace ombrelix::protocols::testing
