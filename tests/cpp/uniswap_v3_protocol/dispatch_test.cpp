// Execution of native pool transactions: the payload forms a request may carry, the log line, the owner
// of an action, and raw ticks beyond the pool's 24-bit range.
#include <gtest/gtest.h>

#include "ombrelix/util/eip55.hpp"
#include "protocol_fixture.hpp"

namespace ombrelix::protocols::testing {
namespace {

class Dispatch : public PoolProtocol {
protected:
    // Each Dispatch test starts from this setup, with the pool holding liquidity and the log
    // capture emptied.
    void SetUp() override {
        PoolProtocol::SetUp();
        {
            // Liquidity of 1000000000000 between ticks -600 and 600 gives the swaps in these tests
            // a range to trade in.
            auto r = run(raw_mint(-600, 600, "1000000000000"));
            ASSERT_TRUE(r.ok()) << r.error().full_chain();
        }
        // Drains the capture, so the setup mint's own line never reaches pool_log.
        LogCapture::instance().take();
    }

    // The messages of the pool's own log target since the last call.
    static std::vector<std::string> pool_log() {
        std::vector<std::string> lines;
        for (const auto& line : LogCapture::instance().take()) {
            // Only lines of this target that start with "Execute " are kept, and each kept line
            // must be at Debug level or the test fails.
            if (line.target == "uniswap_v3_native::protocol" && line.message.starts_with("Execute ")) {
                EXPECT_EQ(line.level, log::Level::Debug);
                lines.push_back(line.message);
            }
        }
        return lines;
    }
};

TEST_F(Dispatch, ARawActionRunsAsGivenAndIsLogged) {
    const std::string usdc_before = balance(alice, "USDC");
    ASSERT_TRUE(run(raw_swap(true, "1000")).ok());
    // zero_for_one true with a positive amount is an exact input of token0, and alice's USDC falls
    // by exactly 1000, so USDC is token0 of this pool.
    EXPECT_EQ(dec(balance(alice, "USDC")), dec(usdc_before) - dec("1000"));
    const std::string sender = alice.debug_text();
    // The line is the request's debug text: the sender is alice's debug form, the order is 0.0 as
    // run builds it, and from stays None because the action names no owner.
    EXPECT_EQ(pool_log(), std::vector<std::string>{
                              "Execute TypedTxRequest { protocol: Identifier(Identifier(SharedStr(\"pool_a\"))), "
                              "source: SharedStr(\"gen\"), sender: " +
                              sender +
                              ", order: 0.0, payload: RawSwap { "
                              "from: None, zero_for_one: true, amount_specified: SimInt256Config(1000), "
                              "sqrt_price_limit_x96: None } }"});
}

TEST_F(Dispatch, GenericAndUserLevelSwaps) {
    const std::string weth_before = balance(alice, "WETH");
    ASSERT_TRUE(
        run_generic(R"({"name":"raw_swap","args":{"zero_for_one":false,"amount_specified":"5000"}})", alice).ok());
    // Amount1Out: token1 comes out, so token0 goes in, and the amount is an exact output (negative).
    ASSERT_TRUE(run_generic(R"({"name":"swap","args":{"amount1_out":"0.000000001"}})", alice).ok());
    // One line per executed action, in execution order, so index 0 is the raw swap and index 1 the
    // user-level one.
    const auto lines = pool_log();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("payload: RawSwap { from: None, zero_for_one: false, amount_specified: "
                            "SimInt256Config(5000), sqrt_price_limit_x96: None }"),
              std::string::npos);
    // The user-level amount 0.000000001 becomes 1000000000 raw units, a scale of 10^18, and is
    // negated to mark an exact output.
    EXPECT_NE(lines[1].find("payload: RawSwap { from: None, zero_for_one: true, amount_specified: "
                            "SimInt256Config(-1000000000), sqrt_price_limit_x96: None }"),
              std::string::npos);
    // Trace: alice pays 5000 WETH in the first swap and receives 1000000000 WETH as the exact
    // output of the second, WETH being token1.
    EXPECT_EQ(dec(balance(alice, "WETH")), dec(weth_before) - dec("5000") + dec("1000000000"));
}

TEST_F(Dispatch, AUserLevelPayloadRunsAsTheSameGenericOne) {
    using namespace uniswap_v3;
    const num::AmountConfig amount{dec("0.000000001")};
    ASSERT_TRUE(run_payload(simulator::make_payload(PyUniswapV3Action(
                                user_action::Swap{std::nullopt, swap_limit::None{}, swap_amount::Amount1Out{amount}})),
                            alice)
                    .ok());
    ASSERT_TRUE(run_generic(R"({"name":"swap","args":{"amount1_out":"0.000000001"}})", alice).ok());
    const auto lines = pool_log();
    ASSERT_EQ(lines.size(), 2u);
    // The typed user action and its JSON form resolve to the same raw swap, so their log lines
    // match character for character.
    EXPECT_EQ(lines[0], lines[1]);
    EXPECT_NE(lines[0].find("payload: RawSwap { from: None, zero_for_one: true, amount_specified: "
                            "SimInt256Config(-1000000000), sqrt_price_limit_x96: None }"),
              std::string::npos);
}

TEST_F(Dispatch, ARequestWithoutAPayloadIsRefused) {
    // A null payload fails before the pool runs anything: the root cause quotes the request with
    // "payload: None", and no Execute line is logged.
    const auto result = run_payload(nullptr, alice);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().root_cause(),
              "TxRequest { protocol: Identifier(Identifier(SharedStr(\"pool_a\"))), source: SharedStr(\"gen\"), "
              "sender: " +
                  alice.debug_text() + ", order: 0.0, payload: None } cannot be parsed for protocol pool_a");
    EXPECT_TRUE(pool_log().empty());
}

TEST_F(Dispatch, AnyOtherNameIsRefusedWithTheValue) {
    const auto before = snapshot();
    // "raw_deposit" fits neither the user-level nor the raw action forms, so parsing fails; the
    // error chain quotes the JSON value, and the state snapshot stays as it was.
    const auto result = run_generic(R"({"name":"raw_deposit","args":{"amount":1}})", alice);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().full_chain(),
              "Skipping transaction from " + util::eip55_text(alice) +
                  "@pool_a (state divergence): value: "
                  "{\"name\":\"raw_deposit\",\"args\":{\"amount\":1}}: data did not match any variant of untagged enum "
                  "UserOrRaw");
    EXPECT_TRUE(pool_log().empty());
    EXPECT_EQ(snapshot(), before);
}

TEST_F(Dispatch, AUserLevelActionThatCannotBeResolvedFailsTheTransaction) {
    // The name and shape parse, but resolving the user-level swap fails on the negative input, and
    // that is the reported root cause.
    const auto result = run_generic(R"({"name":"swap","args":{"amount0_in":"-1"}})", alice);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().root_cause(), "Negative amount");
}

TEST_F(Dispatch, FromOwnsWhateverTheSender) {
    const core::EthAddr bob = add_wallet("bob", {{"USDC", "1000000000000"}, {"WETH", "1000000000000"}});
    const std::string alice_usdc = balance(alice, "USDC");
    // Alice sends the request, but the mint names bob as owner: bob's USDC pays for it and the
    // position is keyed by bob, while alice's balance and positions stay untouched.
    ASSERT_TRUE(run(raw_mint(-60, 60, "1000000", bob), alice).ok());
    EXPECT_EQ(balance(alice, "USDC"), alice_usdc);
    EXPECT_NE(balance(bob, "USDC"), "1000000000000");
    EXPECT_NE(state().positions.find_position(bob, {-60, 60}), nullptr);
    EXPECT_EQ(state().positions.find_position(alice, {-60, 60}), nullptr);
}

TEST_F(Dispatch, AnActionActsForItsSenderUnlessItNamesAnotherAccount) {
    using namespace uniswap_v3;
    const core::EthAddr bob = simulator::address_from_name("bob");
    // Builds a request sent by alice with order 0.0 and asks the pool whether it acted for that
    // sender; the request's debug text must be the same before and after.
    const auto acts = [&](std::unique_ptr<simulator::TxRequestPayload> payload) {
        const simulator::TxRequest request{protocol_id("pool_a"), core::SharedStr("gen"), alice, 0.0,
                                           std::move(payload)};
        const std::string before = request.debug_text();
        const bool answer = shared.protocols().at(protocol_id("pool_a"))->acted_for_sender(request);
        EXPECT_EQ(request.debug_text(), before);  // the payload is left as it was
        return answer;
    };
    const auto generic = [](const char* json) {
        return simulator::make_payload(record::from_json<simulator::GenericPayload>(json).value());
    };
    const auto user_swap = [](std::optional<core::EthAddr> from) {
        return simulator::make_payload(PyUniswapV3Action(
            user_action::Swap{from, swap_limit::None{}, swap_amount::Amount1Out{num::AmountConfig{dec("1")}}}));
    };
    EXPECT_TRUE(acts(simulator::make_payload(raw_swap(true, "1000"))));
    // The last argument names bob as owner, so the pool does not act for alice.
    EXPECT_FALSE(acts(simulator::make_payload(raw_swap(true, "1000", std::nullopt, bob))));
    EXPECT_TRUE(acts(user_swap(std::nullopt)));
    EXPECT_FALSE(acts(user_swap(bob)));
    EXPECT_TRUE(acts(generic(R"({"name":"swap","args":{"amount1_out":"1"}})")));
    // A "from" inside the generic args counts like a typed owner and makes the answer false.
    EXPECT_FALSE(acts(
        generic(R"({"name":"swap","args":{"amount1_out":"1","from":"0x00000000000000000000000000000000000000aa"}})")));
    EXPECT_FALSE(acts(generic(R"({"name":"unknown","args":{}})")));  // no pool action: it never ran
    // Without a payload there is no action to resolve, so the answer is false, as for an unknown
    // name.
    EXPECT_FALSE(acts(nullptr));
}

TEST_F(Dispatch, TicksBeyondTheTwentyFourBitRange) {
    struct Case {
        RawUniswapV3Action action;
        const char* error;  // nullptr: succeeds without change
    };
    // -8388609 is one below -2^23 and 8388608 is 2^23, the first values outside the signed 24-bit
    // tick range; 16777211 fits in 32 bits but not in 24.
    const Case cases[] = {
        {raw_mint(16777211, 100, "1000"), "TLU"},  // lower >= upper on the 32-bit values
        {raw_burn(16777211, 100, "0"), "TLU"},           {raw_mint(-8388609, 0, "0"), nullptr},  // a mint of nothing
        {raw_mint(-8388609, 0, "1000"), "TLM"},          {raw_burn(-8388609, 0, "0"), "TLM"},
        {raw_mint(0, 8388608, "1000"), "TUM"},           {raw_burn(0, 8388608, "0"), "TUM"},
        {raw_mint(16777211, 16777300, "1000"), "TUM"},  // no truncation onto the range (-5, 84)
        {raw_collect(-8388609, 0, "10", "10"), nullptr}, {raw_collect(0, 8388608, "10", "10"), nullptr},
    };
    // Whether a case fails or succeeds, the snapshot afterwards must equal the one before, so
    // failed actions leave no partial change.
    for (const Case& c : cases) {
        const auto before = snapshot();
        const auto result = run(c.action);
        if (c.error == nullptr) {
            EXPECT_TRUE(result.ok()) << c.action.debug_text();
        } else {
            ASSERT_FALSE(result.ok()) << c.action.debug_text();
            // Only the root cause of the error chain is compared, so context added above it does
            // not matter.
            EXPECT_EQ(result.error().root_cause(), c.error);
        }
        EXPECT_EQ(snapshot(), before) << c.action.debug_text();
    }
}

}  // namespace
}  // namespace ombrelix::protocols::testing
