// Settlement of native pool actions with the owner's wallet: what mints take, what swaps pay and credit,
// what collects pay out, the depletion and limit texts, and that a failure leaves no trace.
#include <gtest/gtest.h>

#include "ombrelix/protocols/uniswap_v3/wallet_settlement.hpp"
#include "ombrelix/uniswap_v3/math/tick_math.hpp"
#include "ombrelix/uniswap_v3/pool/swap.hpp"
#include "ombrelix/util/eip55.hpp"
#include "protocol_fixture.hpp"

namespace ombrelix::protocols::testing {
namespace {

using num::U128;

// No test gives this address a wallet, so it stands for an owner without one.
const core::EthAddr kNobody{{0xee, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}};

class Settlement : public PoolProtocol {
protected:
    // Runs `f` with a transaction's view of the shared state (a transaction of the protocol "probe", which
    // then fails, so that whatever `f` recorded is undone).
    template <class F>
    auto in_transaction(F&& f) {
        // The result's type is whatever `f` returns for a context. It is filled inside the
        // callback and read after the transaction has failed.
        std::optional<decltype(f(std::declval<simulator::SharedStateCtx&>()))> result;
        // The scripted protocol runs `f` and then returns an error, so execute_transaction rolls
        // back everything `f` did through ctx. The final value() requires that the callback
        // actually ran.
        shared.add_protocol(std::make_unique<simulator::testing::ScriptedProtocol>(
            "probe", [&](const auto&, simulator::SharedStateCtx& ctx, simulator::TxRequest&&) -> Result<void, Error> {
                result.emplace(f(ctx));
                return err(Error("undone"));
            }));
        EXPECT_FALSE(shared.execute_transaction(time, 10, simulator::testing::request_for("probe", alice)).ok());
        return std::move(result).value();
    }
    const UniswapV3& pool() const {
        // The static_cast relies on pool_a having been registered by add_pool as a
        // UniswapV3Native.
        return static_cast<const UniswapV3Native&>(*shared.protocols().at(protocol_id("pool_a"))).pool();
    }

    std::string delta(const std::string& before, const core::EthAddr& owner, std::string_view symbol) const {
        // Both texts are parsed with dec, so a debit shows as a negative difference and an
        // untouched balance as "0".
        return (dec(balance(owner, symbol)) - dec(before)).to_string();
    }
};

// At tick 0, a range above the price (60..120) holds only token0 (USDC), a range below it
// (-120..-60) only token1 (WETH), and a range spanning it both. Only which balances change is
// checked, not by how much.
TEST_F(Settlement, MintsTakeTheTokensTheirRangeNeeds) {
    struct Case {
        TickRange range;
        bool takes0, takes1;
    };
    for (const Case& c : {Case{{60, 120}, true, false}, Case{{-120, -60}, false, true}, Case{{-60, 60}, true, true}}) {
        const std::string usdc = balance(alice, "USDC"), weth = balance(alice, "WETH");
        ASSERT_TRUE(run(raw_mint(c.range.lower, c.range.upper, "1000000000")).ok());
        EXPECT_EQ(delta(usdc, alice, "USDC") != "0", c.takes0) << c.range.lower;
        EXPECT_EQ(delta(weth, alice, "WETH") != "0", c.takes1) << c.range.lower;
    }
}

TEST_F(Settlement, TakeFromWallet) {
    const core::EthAddr carol = add_wallet("carol", {{"USDC", "5"}});
    const core::EthAddr dave = add_wallet("dave", {{"USDC", "NaN"}, {"WETH", "NaN"}});
    // Alice's address is pinned as text because one expected message spells it out.
    ASSERT_EQ(util::eip55_text(alice), "0x1b1B569BC799682257848A97973a27aB021a4CA1");
    // 2^127 is one past the largest Int<128>, which produces the conversion error, while 2^96
    // converts and is then reported as depleted with NaN. In the 9/9 case USDC is checked first: 9
    // is asked, 5 is held, so 4 more are needed.
    const std::string two_127 = U128::power_of_two(127).to_string();
    const std::string two_96 = U128::power_of_two(96).to_string();
    struct Case {
        core::EthAddr owner;
        std::string amount0, amount1;
        std::string error;  // empty: passes
    };
    const std::string carol_text = util::eip55_text(carol);
    const Case cases[] = {
        {carol, "5", "0", ""},  // carol lacks WETH: a holding of 0 covers 0
        {carol, "7", "0", "Wallet " + carol_text + " (USDC) is depleted, needed 2 more !"},
        {carol, "0", "1", "Wallet " + carol_text + " (WETH) is depleted, needed 1 more !"},
        {carol, "9", "9", "Wallet " + carol_text + " (USDC) is depleted, needed 4 more !"},
        {dave, "0", "0", "Wallet " + util::eip55_text(dave) + " (USDC) is depleted, needed NaN more !"},
        {alice, two_96, "0", "Wallet 0x1b1B569BC799682257848A97973a27aB021a4CA1 (USDC) is depleted, needed NaN more !"},
        {alice, two_127, "0", "Uint conversion error: Value is too large for Int<128>"},
        {alice, "0", two_127, "Uint conversion error: Value is too large for Int<128>"},
        {kNobody, two_127, "0", ""},  // without a wallet nothing is paid
    };
    // Every case, passing or failing, is undone by in_transaction, so each one starts from the
    // same wallets and the snapshot must not change.
    for (const Case& c : cases) {
        const auto before = snapshot();
        const auto result = in_transaction([&](simulator::SharedStateCtx& ctx) {
            auto taken = take_from_wallet(ctx, pool(), c.owner, {u128(c.amount0.c_str()), u128(c.amount1.c_str())});
            // When carol's take succeeds, her WETH holding reads "0" from inside the transaction
            // even though she held none before.
            if (taken.ok() && c.owner == carol) {
                EXPECT_EQ(balance(carol, "WETH"), "0");
            }
            return taken;
        });
        // An empty expected error means the take must succeed.
        EXPECT_EQ(result.ok() ? std::string() : result.error().message(), c.error) << c.amount0 << " " << c.amount1;
        EXPECT_EQ(snapshot(), before);
    }
}

// Even alice's existing wallet refuses a token1 credit of 2^96, with a Uint<96> conversion error
// rather than a change in balance.
TEST_F(Settlement, CreditsAreRefusedWhereNoBalanceCanCarryThem) {
    const auto result = in_transaction([&](simulator::SharedStateCtx& ctx) {
        auto wallet = ctx.wallet_mut(alice);
        return do_collect_wallet(*wallet, pool(), {U128(3u), U128::power_of_two(96)});
    });
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message(), "Uint conversion error: Value is too large for Uint<96>");
}

// The large mint by alice gives the swap liquidity to trade against. The depletion is the root
// cause of the transaction's error, and rolling back undoes the USDC already paid out to erin.
TEST_F(Settlement, AFailingDebitUndoesTheCredit) {
    const core::EthAddr erin = add_wallet("erin", {{"USDC", "0"}});
    ASSERT_TRUE(run(raw_mint(-600, 600, "1000000000000")).ok());
    const auto before = snapshot();
    const auto result = run(raw_swap(false, "1000"), erin);  // USDC out first, then WETH in, which erin lacks
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().root_cause(),
              "Wallet " + util::eip55_text(erin) + " (WETH) is depleted, needed 1000 more !");
    EXPECT_EQ(snapshot(), before);
}

// The swap asks for 10^12 of USDC, but a limit at tick -30 stops it inside the -60..60 range, so
// only part of it fills. The same swap is replayed on a copy of the state with the same parameters
// and timestamp.
TEST_F(Settlement, APartialFillPaysWhatItUsed) {
    // Liquidity of an owner without a wallet: no tracked position for the swap to refresh.
    ASSERT_TRUE(run(raw_mint(-60, 60, "1000000000"), kNobody).ok());
    const num::U160 limit = uniswap_v3::get_sqrt_ratio_at_tick(-30).value();
    // What the pool itself does with the swap.
    UniswapV3State copy = state();
    uniswap_v3::testing::ChangeLog log;
    // The ChangeLog hands swap a reference to the copy, which leaves the shared state untouched.
    const auto outcome =
        uniswap_v3::swap(log.ref(copy), pool().parameters(), {true, *num::I256::parse("1000000000000"), limit},
                         time.timestamp_at(10)->seconds)
            .value();
    EXPECT_EQ(outcome.sqrt_price_x96, limit);
    const std::string usdc = balance(alice, "USDC"), weth = balance(alice, "WETH");
    ASSERT_TRUE(run(raw_swap(true, "1000000000000", limit)).ok());
    // The pool's amounts are signed from its own side, positive for what it receives, so alice's
    // balances move by their negation.
    EXPECT_EQ(delta(usdc, alice, "USDC"), (-outcome.amount0).to_string());
    EXPECT_EQ(delta(weth, alice, "WETH"), (-outcome.amount1).to_string());
    copy.metrics_collector = state().metrics_collector;  // the pool alone keeps no metrics
    EXPECT_EQ(state(), copy);
}

// kNobody's mint adds liquidity but no tracked position. The swap lowers the sqrt price below Q96,
// which is a price of 1, and the collect succeeds without any wallet changing.
TEST_F(Settlement, AnOwnerWithoutAWalletMovesOnlyThePool) {
    const auto wallets = shared.address_book().wallets;
    ASSERT_TRUE(run(raw_mint(-60, 60, "1000000000"), kNobody).ok());
    EXPECT_EQ(state().liquidity, u128("1000000000"));
    EXPECT_TRUE(state().positions.empty());
    ASSERT_TRUE(run(raw_swap(true, "1000"), kNobody).ok());
    EXPECT_LT(state().slot0.sqrt_price_x96, uniswap_v3::Q96.truncate<160>());
    ASSERT_TRUE(run(raw_collect(-60, 60, "10", "10"), kNobody).ok());
    EXPECT_EQ(shared.address_book().wallets, wallets);
}

// Sqrt price 2^140 is a price of 2^88 token1 per token0. Both an owner with a wallet and one
// without get the same Uint<128> refusal, and neither attempt changes the snapshot.
TEST_F(Settlement, SwapAmountsBeyondOneHundredTwentyEightBitsAreRefused) {
    // A deep pool at a high price: selling token0 pays out more than 2^128 of token1.
    const num::U160 price = num::U160::power_of_two(140);
    UniswapV3State deep = uniswap_v3::testing::fresh_pool(price, uniswap_v3::get_tick_at_sqrt_ratio(price).value());
    deep.liquidity = U128::power_of_two(126);
    add_pool(test_pool("deep", std::move(deep)));
    for (const core::EthAddr& owner : {alice, kNobody}) {
        const auto before = snapshot();
        const auto result =
            run_payload(simulator::make_payload(raw_swap(true, "10000000000000000000000000")), owner, "deep");
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().root_cause(), "Uint conversion error: Value is too large for Uint<128>");
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_F(Settlement, CollectPaysWhatIsOwedAtMost) {
    // The swap earns fees, and burning all the liquidity moves the range's share into tokens_owed.
    ASSERT_TRUE(run(raw_mint(-60, 60, "1000000000")).ok());
    ASSERT_TRUE(run(raw_swap(true, "1000000")).ok());
    ASSERT_TRUE(run(raw_burn(-60, 60, "1000000000")).ok());
    const uniswap_v3::Position owed = *state().positions.find_position(alice, {-60, 60});
    ASSERT_GT(owed.tokens_owed.first, U128(3u));

    // Earlier log lines are dropped so that only the collect's lines are searched.
    LogCapture::instance().take();
    const std::string usdc = balance(alice, "USDC"), weth = balance(alice, "WETH");
    ASSERT_TRUE(run(raw_collect(-60, 60, "3", "0")).ok());
    EXPECT_EQ(delta(usdc, alice, "USDC"), "3");
    bool logged = false;
    for (const auto& line : LogCapture::instance().take()) {
        logged |= line.target == "uniswap_v3_native::protocol" &&
                  line.message == "UniswapV3::do_collect_wallet, amount: Pair(3, 0)";
    }
    EXPECT_TRUE(logged);

    // Asking for 2^128-1 of each token is capped at what is owed. Measured from before the first
    // collect, the two collects together pay exactly the owed amounts.
    ASSERT_TRUE(
        run(raw_collect(-60, 60, "340282366920938463463374607431768211455", "340282366920938463463374607431768211455"))
            .ok());
    EXPECT_EQ(delta(usdc, alice, "USDC"), owed.tokens_owed.first.to_string());
    EXPECT_EQ(delta(weth, alice, "WETH"), owed.tokens_owed.second.to_string());
    // The emptied position stays in the map, with zero owed.
    const uniswap_v3::Position* emptied = state().positions.find_position(alice, {-60, 60});
    ASSERT_NE(emptied, nullptr);
    EXPECT_EQ(emptied->tokens_owed, (core::Pair<U128>{}));
}

// frank starts without USDC. The collect of 0 and 0 succeeds and leaves the USDC holding that the
// mint created at 0.
TEST_F(Settlement, ACollectOfNothingStillCredits) {
    const core::EthAddr frank = add_wallet("frank", {{"WETH", "1000000000"}});
    ASSERT_TRUE(run(raw_mint(-120, -60, "1000000"), frank).ok());  // below the price: WETH only
    EXPECT_EQ(balance(frank, "USDC"), "0");                        // the mint's debit of 0 wrote it
    ASSERT_TRUE(run(raw_collect(-120, -60, "0", "0"), frank).ok());
    EXPECT_EQ(balance(frank, "USDC"), "0");
}

}  // namespace
}  // namespace ombrelix::protocols::testing
