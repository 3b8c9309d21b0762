// Execution costs as swap price limits: the limit of a cost, and the transformer that writes it into the
// swaps of native pools.
#include <cmath>

#include <gtest/gtest.h>

#include "ombrelix/protocols/uniswap_v3/execution_cost.hpp"
#include "ombrelix/simulator/cost_estimators.hpp"
#include "ombrelix/uniswap_v3/pool/swap.hpp"
#include "protocol_fixture.hpp"

namespace ombrelix::protocols::testing {
namespace {

using num::U160;

// Q96 is 2^96, the sqrt price of 1.0 in the Q64.96 form, cut to the 160-bit type the limits use.
const U160 kOne = uniswap_v3::Q96.truncate<160>();  // price 1.0

TEST(ExecutionCost, PriceLimitOfACost) {
    struct Case {
        U160 price;
        double cost;
        bool zero_for_one;
        std::string limit;
    };
    // At the top sqrt price a buy's limit stays at MAX_SQRT_RATIO_MINUS_ONE whether the cost is
    // 0.5 or 0.
    const std::string max_minus_one = uniswap_v3::MAX_SQRT_RATIO_MINUS_ONE.to_string();
    // Selling token0 puts the limit below the current sqrt price and buying puts it above, so a
    // cost of 0.01 gives one value under kOne and one over. A NaN cost gets the same capped limit
    // as 5.0, and a zero cost returns the price itself. At 4295128800 a cost of 0.5 lowers the
    // limit only to 4295128740, so this low price is clamped rather than scaled by the cost.
    const Case cases[] = {
        {kOne, 0.01, true, "78831026366734653132768280576"},
        {kOne, 0.01, false, "79623317895830908422001262592"},
        {kOne, 5.0, true, "792281625142599686840909824"},  // capped at 0.9999
        {kOne, std::nan(""), true, "792281625142599686840909824"},
        {kOne, 0.0, true, kOne.to_string()},
        {U160(4295128800u), 0.5, true, "4295128740"},
        {uniswap_v3::MAX_SQRT_RATIO_MINUS_ONE, 0.5, false, max_minus_one},
        {uniswap_v3::MAX_SQRT_RATIO_MINUS_ONE, 0.0, false, max_minus_one},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(estimate_execution_cost(c.price, c.cost, c.zero_for_one).to_string(), c.limit) << c.cost;
    }
    // Only the size of the cost counts: -0.02 and 0.02 give equal limits in both directions.
    for (bool zero_for_one : {true, false}) {
        EXPECT_EQ(estimate_execution_cost(kOne, -0.02, zero_for_one),
                  estimate_execution_cost(kOne, 0.02, zero_for_one));
    }
}

class Transformer : public PoolProtocol {
protected:
    simulator::TxRequest request(std::unique_ptr<simulator::TxRequestPayload> payload,
                                 std::string_view pool = "pool_a") {
        // Order 2.5 differs from the 0.0 that run uses, so transformed can check that the
        // transform carries order and sender over.
        return simulator::TxRequest{protocol_id(pool), core::SharedStr("gen"), alice, 2.5, std::move(payload)};
    }
    static std::unique_ptr<simulator::TxRequestPayload> generic(const char* json) {
        return simulator::make_payload(record::from_json<simulator::GenericPayload>(json).value());
    }
    // Transforms with a cost of 0.01 against the current protocol states and returns the payload's
    // debug text, after checking that order and sender came through unchanged.
    std::string transformed(UniswapV3NativeTxTransformer transformer, std::unique_ptr<simulator::TxRequestPayload> p) {
        const simulator::TxRequest out = transformer.transform(request(std::move(p)), 0.01, shared.protocol_states());
        EXPECT_EQ(out.order, 2.5);
        EXPECT_EQ(out.sender, alice);
        return out.payload->debug_text();
    }

    // Equals the first PriceLimitOfACost case, which holds because pool_a's sqrt price in the
    // fixture is kOne.
    const std::string limit = "78831026366734653132768280576";  // 0.01, selling token0 at 1.0
};

TEST_F(Transformer, UnprotectedSwapsGetTheLimit) {
    const UniswapV3NativeTxTransformer transformer;
    EXPECT_EQ(transformed(transformer, simulator::make_payload(raw_swap(true, "5"))),
              "RawSwap { from: None, zero_for_one: true, amount_specified: SimInt256Config(5), sqrt_price_limit_x96: "
              "Some(SimUint160Config(" +
                  limit + ")) }");
    // For a generic swap the limit is appended to the args as a decimal string, and unknown args
    // such as "x" are kept in place.
    EXPECT_EQ(
        transformed(transformer, generic(R"({"name":"raw_swap","args":{"zero_for_one":true,"x":1}})")),
        R"(GenericPayload { name: Identifier(SharedStr("raw_swap")), args: {Identifier(SharedStr("zero_for_one")): )"
        R"(true, Identifier(SharedStr("x")): 1, Identifier(SharedStr("sqrt_price_limit_x96")): ")" +
            limit + R"("} })");
    // A user-level swap gains a SqrtPriceLimitX96 limit; only that marker is checked here, not its
    // value.
    const auto user = record::from_json<uniswap_v3::PyUniswapV3Action>(R"({"name":"swap","args":{"amount0_in":"1"}})");
    EXPECT_NE(transformed(transformer, simulator::make_payload(user.value())).find("SqrtPriceLimitX96"),
              std::string::npos);
}

TEST_F(Transformer, ProtectedSwapsKeepTheirLimitUnlessAskedOtherwise) {
    const auto protected_swap = [] {
        return generic(R"({"name":"raw_swap","args":{"sqrt_price_limit_x96":"7","zero_for_one":true}})");
    };
    const auto with_limit = [](const std::string& value) {
        return R"(GenericPayload { name: Identifier(SharedStr("raw_swap")), )"
               R"(args: {Identifier(SharedStr("sqrt_price_limit_x96")): ")" +
               value + R"(", Identifier(SharedStr("zero_for_one")): true} })";
    };
    // With default settings a swap that already carries sqrt_price_limit_x96 keeps it, here "7",
    // and gets no cost limit.
    EXPECT_EQ(transformed(UniswapV3NativeTxTransformer{}, protected_swap()), with_limit("7"));
    // The limit takes the argument's place.
    EXPECT_EQ(transformed(UniswapV3NativeTxTransformer{false}, protected_swap()), with_limit(limit));
}

TEST_F(Transformer, WhatIsNotASwapOnANativePoolPassesUnchanged) {
    shared.add_protocol(std::make_unique<simulator::testing::ScriptedProtocol>(
        "scripted", [](const auto&, auto&, auto&&) -> Result<void, Error> { return {}; }));
    const UniswapV3NativeTxTransformer transformer{false};
    const auto unchanged = [&](std::unique_ptr<simulator::TxRequestPayload> payload, std::string_view pool) {
        const std::string before = payload->debug_text();
        // swap_direction must give nullopt for each of these, and transform must then return the
        // payload unchanged.
        EXPECT_EQ(transformer.swap_direction(request(payload->clone(), pool), shared.protocol_states()), std::nullopt);
        EXPECT_EQ(transformer.transform(request(std::move(payload), pool), 0.01, shared.protocol_states())
                      .payload->debug_text(),
                  before);
    };
    // A zero_for_one of 1 rather than a boolean is not read as a swap direction.
    unchanged(generic(R"({"name":"raw_swap","args":{"zero_for_one":1}})"), "pool_a");
    unchanged(simulator::make_payload(raw_mint(-60, 60, "5")), "pool_a");
    // The same raw swap sent to the scripted protocol is not a native pool swap, so it passes
    // through untouched.
    unchanged(simulator::make_payload(raw_swap(true, "5")), "scripted");
    // For a raw swap on a native pool the direction is the action's own zero_for_one.
    EXPECT_EQ(
        transformer.swap_direction(request(simulator::make_payload(raw_swap(false, "5"))), shared.protocol_states()),
        std::optional(false));
}

TEST_F(Transformer, AsACostModelWithAConstantDeviation) {
    // A constant deviation of -0.01 yields the same limit as a cost of 0.01, since the sign of the
    // cost is ignored.
    const simulator::ExecutionCostModel model(std::make_unique<simulator::ConstantDeviationEstimator>(-0.01),
                                              std::make_unique<NativeCostTransformer>(UniswapV3NativeTxTransformer{}));
    // Requests go through the copy, which must apply the estimator and transformer of the model it
    // was copied from.
    const simulator::ExecutionCostModel copy = model;
    const simulator::SimulationTime time = simulator::SimulationTime::make(0, 10);
    util::PcgRng rng = util::PcgRng::seed_from_u64(7);
    const simulator::TxRequest out =
        copy.apply(request(simulator::make_payload(raw_swap(true, "5"))), time, 1, shared, rng);
    EXPECT_NE(out.payload->debug_text().find("Some(SimUint160Config(" + limit + "))"), std::string::npos);
    const simulator::TxRequest mint =
        copy.apply(request(simulator::make_payload(raw_mint(-60, 60, "5"))), time, 1, shared, rng);
    // A mint passes through the cost model unchanged.
    EXPECT_EQ(mint.payload->debug_text(), simulator::make_payload(raw_mint(-60, 60, "5"))->debug_text());
}

}  // namespace
}  // namespace ombrelix::protocols::testing
