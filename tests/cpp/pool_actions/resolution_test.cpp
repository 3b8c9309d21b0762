// Resolution of user-level actions against a pool: token amounts, liquidity, ticks, price limits, burn
// amounts and collect amounts, on pool states built by the pool engine.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "action_formats.hpp"
#include "ombrelix/base/internal_fault.hpp"
#include "ombrelix/uniswap_v3/actions/liquidity_amounts.hpp"
#include "ombrelix/uniswap_v3/actions/price_to_tick.hpp"
#include "ombrelix/uniswap_v3/actions/token_amounts.hpp"
#include "ombrelix/uniswap_v3/actions/user_uniswap_v3_action.hpp"
#include "ombrelix/uniswap_v3/math/tick_math.hpp"
#include "ombrelix/uniswap_v3/pool/collect.hpp"
#include "ombrelix/uniswap_v3/pool/modify_position.hpp"
#include "uniswap_v3/pool_fixture.hpp"

namespace ombrelix::uniswap_v3::testing {
namespace {

// The text must parse as a Decimal, since the result is dereferenced without a check.
num::Decimal dec(const char* text) { return *num::Decimal::from_str(text); }
num::AmountConfig amount(const char* text) { return {dec(text)}; }
AmountRatioConfig ratio(const char* text) { return {dec(text)}; }
// The tick must be in range; the value is dereferenced without a check.
U256 sqrt_at(std::int32_t tick) { return *get_sqrt_ratio_at_tick(tick); }

// Turns a success and a failure into one string, so each case checks its value or its error
// message with a single EXPECT_EQ.
template <class T>
std::string text_of(const Result<T, ActionError>& r) {
    if (!r.ok()) return r.error().text();
    // An int32 has no to_string member, so it goes through std::to_string.
    if constexpr (std::is_same_v<T, std::int32_t>)
        return std::to_string(*r);
    else
        return r->to_string();
}

// kBob holds no position in pool_with_positions, so anything measured against his position
// resolves to zero.
const core::EthAddr kBob{{0xb0, 0xb0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}};
const PoolParameters kPool = PoolParameters::make(3000, 60).value();

// A pool at price 1 (tick 0) where Alice holds liquidity 1001 over (-600, 600) and 3 over (-60, 60), and
// the tokens a burn of 500 over (-600, 600) left her owed.
UniswapV3State pool_with_positions() {
    // Minting 1501 and burning 500 leaves the 1001 that the comment above gives; the burn, not a
    // collect, is what makes tokens_owed nonzero, which ToRawAction relies on.
    UniswapV3State state = fresh_pool();
    ChangeLog log;
    // EXPECT rather than ASSERT, because ASSERT_* returns from the function and cannot be used in
    // one that returns a value.
    EXPECT_TRUE(mint(log.ref(state), kPool, kAlice, {-600, 600}, U128(1501u), kTime).ok());
    EXPECT_TRUE(burn(log.ref(state), kPool, kAlice, {-600, 600}, U128(500u), kTime).ok());
    EXPECT_TRUE(mint(log.ref(state), kPool, kAlice, {-60, 60}, U128(3u), kTime).ok());
    return state;
}

// The amount is scaled by 10^decimals and truncated: "1.0000005" at 6 decimals gives 1000000. "0"
// at 30 decimals still overflows, so the decimal count is checked apart from the value, and "-0"
// counts as negative.
TEST(Resolution, ParseTokenAmount) {
    const std::vector<std::tuple<const char*, std::uint8_t, std::string>> cases = {
        {"1.5", 6, "1500000"},
        {"1.0000005", 6, "1000000"},
        {"79228162514264337593543950335", 0, "79228162514264337593543950335"},
        {"0", 28, "0"},
        {"0", 30, "Amount with decimal overflow"},
        {"10000000000000000000000000000", 1, "Amount with decimal overflow"},
        {"-0.0000001", 6, "Negative amount"},
        {"-0", 0, "Negative amount"},
        {"NaN", 6, "Invalid amount"},
    };
    for (const auto& [value, decimals, expected] : cases)
        EXPECT_EQ(text_of(parse_token_amount(dec(value), decimals)), expected) << value << " @" << int(decimals);
    // The liquidity scale is half the summed decimals: (18 + 6) / 2 = 12, so 1.5 becomes
    // 1500000000000.
    EXPECT_EQ(text_of(parse_liquidity_amount(dec("1.5"), 18, 6)), "1500000000000");
    EXPECT_EQ(text_of(parse_liquidity_amount(dec("1"), 200, 100)), "10000000000000000000000");  // (300 mod 256) / 2
    // 6 + 9 = 15 is odd, and the case is refused rather than rounded.
    EXPECT_EQ(text_of(parse_liquidity_amount(dec("1"), 6, 9)), "Odd decimals is not supported yet");
}

// log base 1.0001 of 2 is about 6931.5 and of 0.5 about -6931.5; both become ±6900, so the grid
// rounds toward zero. Zero and infinity clamp to ±887220, the outermost multiples of 60. Negative
// and NaN prices give 0.
TEST(Resolution, PriceToTick) {
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<std::tuple<double, std::uint8_t, std::uint8_t, std::int32_t, std::int32_t>> cases = {
        {1.0, 18, 18, 60, 0},      {2.0, 18, 18, 60, 6900},  {0.5, 18, 18, 60, -6900},      {0.0, 18, 18, 60, -887220},
        {inf, 18, 18, 60, 887220}, {-1.0, 18, 18, 60, 0},    {std::nan(""), 18, 18, 60, 0}, {1.0, 6, 18, 1, 276324},
        {1.0, 6, 18, 60, 276300},  {1.0, 18, 6, 8388607, 0},
    };
    for (const auto& [price, d0, d1, spacing, tick] : cases)
        EXPECT_EQ(price_to_tick(price, d0, d1, spacing), tick)
            << price << " " << int(d0) << "/" << int(d1) << " " << spacing;
    // Spacing 0 and 1 << 23 throw, while 8388607, one below 1 << 23, is accepted above.
    EXPECT_THROW(price_to_tick(1.0, 18, 18, 0), InternalFault);
    EXPECT_THROW(price_to_tick(1.0, 18, 18, 1 << 23), InternalFault);
}

TEST(Resolution, RangesAndPriceLimits) {
    // Unlike price_to_tick, which maps negative and NaN prices to 0, the decimal path reports them
    // as errors; "-0" is treated as zero and gives the lowest grid tick.
    EXPECT_EQ(text_of(tick_of_decimal_price(dec("NaN"), 18, 18, 60)), "Invalid price");
    EXPECT_EQ(text_of(tick_of_decimal_price(dec("-0.5"), 18, 18, 60)), "Invalid price");
    EXPECT_EQ(text_of(tick_of_decimal_price(dec("-0"), 18, 18, 60)), "-887220");
    // Given ticks stay as they are; prices are not put in order.
    const auto given = decimal_price_to_tick(ticks::Tick{{7, -3}}, 18, 18, 60);
    // Given ticks are not snapped to the 60 grid and not reordered.
    EXPECT_EQ(*given, std::pair(7, -3));
    const auto prices = decimal_price_to_tick(ticks::Price{amount("2"), amount("0.5")}, 18, 18, 60);
    EXPECT_EQ(*prices, std::pair(6900, -6900));
    EXPECT_EQ(decimal_price_to_tick(ticks::Price{amount("1"), amount("nan")}, 18, 18, 60).error().text(),
              "Invalid price");

    const auto at_one = resolve_swap_price_limit(swap_limit::PriceLimit{amount("1")}, 60, 18, 18);
    // 79228162514264337593543950336 is 2^96, sqrt(1) in the X96 encoding.
    EXPECT_EQ(at_one->value().value.to_string(), "79228162514264337593543950336");
    EXPECT_EQ(resolve_swap_price_limit(swap_limit::PriceLimit{amount("-1")}, 60, 18, 18).error().text(),
              "Invalid price");
    // Without a limit the result is an empty optional, and the raw swap then carries no limit.
    EXPECT_FALSE(resolve_swap_price_limit(swap_limit::None{}, 60, 18, 18)->has_value());
    const SimUint160Config own{U160(12345u)};
    // A limit already given as an X96 square root passes through unchanged.
    EXPECT_EQ(resolve_swap_price_limit(swap_limit::SqrtPriceLimitX96{own}, 60, 18, 18)->value(), own);
}

TEST(Resolution, LiquidityOperations) {
    const U256 a = sqrt_at(-60);
    const U256 b = sqrt_at(60);
    // Equal bounds give zero liquidity or amount instead of a division error.
    EXPECT_EQ(*liquidity_for_amount0(a, a, U256(5u)), U256());
    EXPECT_EQ(*liquidity_for_amount1(b, b, U256(5u)), U256());
    EXPECT_EQ(*amount0_for_liquidity(a, a, U256(5u)), U256());
    // The maximum amount1 over a price gap of 1 overflows, and the message carries the function's
    // name.
    EXPECT_EQ(liquidity_for_amount1(U256(1u), U256(2u), U256::max()).error().text(),
              "Overflow in liquidity_for_amount1: ovewrflow");
    const U256 huge = U256::power_of_two(255);
    EXPECT_EQ(liquidity_for_amount0(huge, huge + U256(1u), U256(1u)).error().text(),
              "Overflow in liquidity_for_amount0: ovewrflow");
    // This overflow arrives without the function-name prefix that the huge-price case above shows.
    EXPECT_EQ(liquidity_for_amount0(U256(1u) << 96, U256(2u) << 96, U256::max()).error().text(), "ovewrflow");
    EXPECT_EQ(text_of(liquidity_u128(U256(U128::max()) + U256(1u))),
              "Uint conversion error: Value is too large for Uint<128>");
    // Reversed bounds are not an error result; they throw InternalFault, so the test catches it
    // and checks the assertion text.
    try {
        (void)liquidity_for_amount0(b, a, U256(1u));
        ADD_FAILURE() << "reversed prices were accepted";
    } catch (const InternalFault& fault) {
        EXPECT_NE(std::string(fault.what()).find("assertion failed: sqrt_ratio_x96_a <= sqrt_ratio_x96_b"),
                  std::string::npos);
    }
}

TEST(Resolution, MathErrorTexts) {
    const std::vector<std::tuple<MathError, std::string, std::string>> cases = {
        {MathError::division_by_zero(), "division by zero", "DivisionByZero"},
        {MathError::zero(), "zero", "Zero"},
        {MathError::overflow(), "ovewrflow", "Overflow"},
        {MathError::failed("x > 0 \"q\""), "failed condition: x > 0 \"q\"", R"(Custom("x > 0 \"q\""))"},
    };
    // text() is the display form and debug_text() the debug form; only the debug form escapes the
    // quotes inside `failed`.
    for (const auto& [error, display, debug] : cases) {
        EXPECT_EQ(error.text(), display);
        EXPECT_EQ(error.debug_text(), debug);
    }
}

// Resolves a mint amount over `range` with the pool's price at `price_tick`, tokens of 18 and 6 decimals.
std::string mint_liquidity(const PyUniswapV3MintAmount& amount, std::pair<std::int32_t, std::int32_t> range,
                           std::int32_t price_tick, std::uint8_t decimals1 = 6) {
    // Sqrt prices at the ticks used here fit in 160 bits, so truncate<160> keeps their value.
    return text_of(resolve_mint_liquidity(amount, 18, decimals1, range, sqrt_at(price_tick).truncate<160>()));
}

TEST(Resolution, MintLiquidity) {
    const std::pair range{-600, 600};
    const U256 a = sqrt_at(-600);
    const U256 b = sqrt_at(600);
    const U256 p = sqrt_at(-60);
    const U256 x0(1000000000000000000u);  // 1 token0
    const U256 x1(1000000u);              // 1 token1
    const mint_amount::Amount0 one0{amount("1")};
    const mint_amount::Amount1 one1{amount("1")};
    // A plain liquidity amount ignores the price: 1.5 scaled by (18 + 6) / 2 = 12 decimals.
    EXPECT_EQ(mint_liquidity(mint_amount::Amount{amount("1.5")}, range, 0), "1500000000000");
    // Amount0 alone funds the part of the range above the price: the whole range at its lower end,
    // from the price to b at -60, and nothing at or above the upper end.
    EXPECT_EQ(mint_liquidity(one0, range, -600), liquidity_for_amount0(a, b, x0)->to_string());
    EXPECT_EQ(mint_liquidity(one0, range, -60), liquidity_for_amount0(p, b, x0)->to_string());
    EXPECT_EQ(mint_liquidity(one0, range, 600), "Cannot mint with amount0 alone: the price is at or above the range");
    // Amount1 alone mirrors this: the part of the range below the price, and an error at or below
    // the lower end.
    EXPECT_EQ(mint_liquidity(one1, range, -600), "Cannot mint with amount1 alone: the price is at or below the range");
    EXPECT_EQ(mint_liquidity(one1, range, -60), liquidity_for_amount1(a, p, x1)->to_string());
    EXPECT_EQ(mint_liquidity(one1, range, 600), liquidity_for_amount1(a, b, x1)->to_string());
    // Token0's amount alone still fails once token1 has 30 decimals.
    EXPECT_EQ(mint_liquidity(one0, range, -60, 30),
              "Amount with decimal overflow");  // the other token's largest amount
    // Both amounts: the smaller liquidity in range; minimums the liquidity does not hold mint nothing.
    const auto desired = [](const char* min0, const char* min1) {
        // Offers 1 of each token, with the minimums as given.
        return mint_amount::AmountDesired{amount("1"), amount("1"), amount(min0), amount(min1)};
    };
    const U256 both = std::min(*liquidity_for_amount0(p, b, x0), *liquidity_for_amount1(a, p, x1));
    EXPECT_EQ(mint_liquidity(desired("0", "0"), range, -60), both.to_string());
    EXPECT_EQ(mint_liquidity(desired("0", "0.9"), range, -60), both.to_string());
    // A minimum above the 1 token1 offered resolves to zero liquidity, not to an error.
    EXPECT_EQ(mint_liquidity(desired("0", "1.000001"), range, -60), "0");
    EXPECT_EQ(mint_liquidity(desired("0.000000000000000001", "0"), range, 600), "0");  // above: no token0 held
    EXPECT_EQ(mint_liquidity(desired("-1", "0"), range, -60), "Negative amount");
    // An empty range (60, 60) resolves to zero for each amount kind.
    for (const PyUniswapV3MintAmount& sized :
         {PyUniswapV3MintAmount(one0), PyUniswapV3MintAmount(one1), PyUniswapV3MintAmount(desired("0", "0"))})
        EXPECT_EQ(mint_liquidity(sized, {60, 60}, 600), "0") << sized.debug_text();
    // A lower tick of -900000 lies outside the tick math's range, and its error text passes
    // through unchanged.
    EXPECT_EQ(mint_liquidity(one0, {-900000, 0}, 0), "T");
    const auto tick_error = resolve_mint_liquidity(one0, 18, 6, {-900000, 0}, U160(1u));
    ASSERT_NE(tick_error.error().as<PoolError>(), nullptr);  // the tick math's error, kept typed
    // At the upper bound, amount0 alone is reported as the typed OneTokenCannotFund error, so
    // callers can match it without comparing texts.
    EXPECT_TRUE(
        resolve_mint_liquidity(one0, 18, 6, range, b.truncate<160>()).error().is<ActionError::OneTokenCannotFund>());
    // A large amount0 over a narrow range near the top ticks needs liquidity above U128::max.
    EXPECT_EQ(mint_liquidity(mint_amount::Amount0{amount("79228162514")}, {886020, 886080}, 0),
              "Uint conversion error: Value is too large for Uint<128>");
    // The odd decimal sum is refused before the zero price is used.
    EXPECT_EQ(text_of(resolve_mint_liquidity(mint_amount::Amount{amount("1")}, 6, 9, range, U160())),
              "Odd decimals is not supported yet");
}

std::string burn_liquidity(const PyUniswapV3BurnAmount& amount, std::pair<std::int32_t, std::int32_t> range,
                           const UniswapV3State& state, const core::EthAddr& owner = kAlice) {
    // Token decimals 18 and 6; the position measured is owner's over range.
    return text_of(resolve_burn_amount(amount, 18, 6, state, owner, range));
}

TEST(Resolution, BurnAmount) {
    const UniswapV3State state = pool_with_positions();
    const std::pair wide{-600, 600};
    const std::pair narrow{-60, 60};
    // Half of the wide position's 1001 is 500.5, truncated to 500.
    EXPECT_EQ(burn_liquidity(burn_amount::AmountRatio{ratio("0.5")}, wide, state), "500");
    // 0.3333 × 3 = 0.9999, which truncates to 0.
    EXPECT_EQ(burn_liquidity(burn_amount::AmountRatio{ratio("0.3333")}, narrow, state), "0");
    // Ratios of 1 and above are capped at the whole position of 3.
    for (const char* all : {"1", "1.00", "7"})
        EXPECT_EQ(burn_liquidity(burn_amount::AmountRatio{ratio(all)}, narrow, state), "3") << all;
    for (const char* none : {"-0.5", "0"})
        EXPECT_EQ(burn_liquidity(burn_amount::AmountRatio{ratio(none)}, narrow, state), "0") << none;
    // The reversed range finds no position, so even the whole of it is 0.
    EXPECT_EQ(burn_liquidity(burn_amount::AmountRatio{ratio("1")}, {600, -600}, state), "0");
    EXPECT_EQ(burn_liquidity(burn_amount::AmountRatio{ratio("1")}, wide, state, kBob), "0");
    // The ratio is checked before the position is looked up: Bob, with no position, still gets the
    // error.
    EXPECT_EQ(burn_liquidity(burn_amount::AmountRatio{ratio("NaN")}, wide, state), "Invalid amount ratio");
    EXPECT_EQ(burn_liquidity(burn_amount::AmountRatio{ratio("NaN")}, wide, state, kBob), "Invalid amount ratio");
    // A plain amount is liquidity scaled by (18 + 6) / 2 = 12 decimals, without looking at the
    // position.
    EXPECT_EQ(burn_liquidity(burn_amount::Amount{amount("1.5")}, wide, state), "1500000000000");

    // Token amounts against the current price, at the range's ends.
    const U256 a = sqrt_at(-600);
    const U256 b = sqrt_at(600);
    const U256 x0(1000000000000000000u);
    const U256 x1(1000000u);
    // Copies with the price moved to the range's ends; the positions stay the same.
    UniswapV3State at_a = state;
    at_a.slot0.sqrt_price_x96 = a.truncate<160>();
    UniswapV3State at_b = state;
    at_b.slot0.sqrt_price_x96 = b.truncate<160>();
    const burn_amount::Amount0 one0{amount("1")};
    const burn_amount::Amount1 one1{amount("1")};
    // At the upper end the range holds no token0, so amount0 maps to no liquidity.
    EXPECT_EQ(burn_liquidity(one0, wide, at_b), "0");
    EXPECT_EQ(burn_liquidity(one0, wide, at_a), liquidity_for_amount0(a, b, x0)->to_string());
    // Unlike the ratio, token amounts do not look up the position: the reversed range gives the
    // same liquidity as the ordered one.
    EXPECT_EQ(burn_liquidity(one0, {600, -600}, at_a), liquidity_for_amount0(a, b, x0)->to_string());
    EXPECT_EQ(burn_liquidity(one0, wide, state), liquidity_for_amount0(sqrt_at(0), b, x0)->to_string());
    EXPECT_EQ(burn_liquidity(one1, wide, at_a), "0");
    EXPECT_EQ(burn_liquidity(one1, wide, at_b), liquidity_for_amount1(a, b, x1)->to_string());
    EXPECT_EQ(burn_liquidity(one1, wide, state), liquidity_for_amount1(a, sqrt_at(0), x1)->to_string());
    // An empty range gives 0 for either token.
    EXPECT_EQ(burn_liquidity(one0, {60, 60}, state), "0");
    EXPECT_EQ(burn_liquidity(one1, {60, 60}, state), "0");
    EXPECT_EQ(burn_liquidity(burn_amount::Amount0{amount("-1")}, wide, at_b), "Negative amount");
    EXPECT_EQ(burn_liquidity(burn_amount::Amount1{amount("NaN")}, wide, at_a), "Invalid amount");
}

TEST(Resolution, CollectAmounts) {
    const auto shares =
        resolve_collect_amounts(collect_amount::Ratio{ratio("0.5"), ratio("2")}, 18, 6, U128(7u), U128(9u));
    EXPECT_EQ(*shares, (AmountRequested{{U128(3u)}, {U128(9u)}}));
    EXPECT_EQ(
        resolve_collect_amounts(collect_amount::Ratio{ratio("NaN"), ratio("-1")}, 18, 6, U128(), U128()).error().text(),
        "Invalid amount_ratio");
    const auto fixed =
        resolve_collect_amounts(collect_amount::Normal{amount("1.5"), amount("2")}, 18, 6, U128(), U128());
    EXPECT_EQ(*fixed, (AmountRequested{{U128(1500000000000000000u)}, {U128(2000000u)}}));
    // Amount0 is checked first, so its sign error is reported rather than amount1's NaN.
    EXPECT_EQ(resolve_collect_amounts(collect_amount::Normal{amount("-1"), amount("NaN")}, 18, 6, U128(), U128())
                  .error()
                  .text(),
              "Negative amount");
}

TEST(Resolution, ToRawAction) {
    const UniswapV3State state = pool_with_positions();
    const Position* owed = state.positions.find_position(kAlice, {-600, 600});
    ASSERT_NE(owed, nullptr);
    // The two contexts differ only in sender, which burn and collect fall back on when `from` is
    // absent.
    const ActionContext as_bob{.decimals0 = 18, .decimals1 = 6, .tick_spacing = 60, .state = state, .sender = kBob};
    const ActionContext as_alice{.decimals0 = 18, .decimals1 = 6, .tick_spacing = 60, .state = state, .sender = kAlice};
    const auto raw = [](const PyUniswapV3Action& action, const ActionContext& pool) {
        auto resolved = action.to_raw_action(pool);
        return resolved.ok() ? resolved->debug_text() : resolved.error().text();
    };

    const user_action::Swap swap{std::nullopt, swap_limit::None{}, swap_amount::Amount1Out{amount("2.5")}};
    // An exact-output amount becomes negative: 2.5 token1 at 6 decimals is -2500000, with
    // zero_for_one true to take token1 out.
    EXPECT_EQ(*PyUniswapV3Action(swap).to_raw_action(as_bob),
              RawUniswapV3Action(RawSwap{std::nullopt, true, {I256(-2500000)}, std::nullopt}));
    // Price 1 of an 18-decimal token0 in a 6-decimal token1 is tick -276324.02, -276300 on the grid of 60.
    const user_action::Swap limited{kBob, swap_limit::PriceLimit{amount("1")}, swap_amount::Amount0In{amount("1")}};
    // Amount0 in is positive: 1 token0 at 18 decimals is 10^18.
    EXPECT_EQ(*PyUniswapV3Action(limited).to_raw_action(as_bob),
              RawUniswapV3Action(RawSwap{
                  kBob, true, {I256(1000000000000000000)}, SimUint160Config{sqrt_at(-276300).truncate<160>()}}));
    // The amount is resolved before the limit, so the negative amount is reported, not the NaN
    // price.
    EXPECT_EQ(raw(user_action::Swap{std::nullopt, swap_limit::PriceLimit{amount("NaN")},
                                    swap_amount::Amount0Out{amount("-1")}},
                  as_bob),
              "Negative amount");

    const user_action::Mint mint{kBob, ticks::Price{amount("0.5"), amount("2")}, mint_amount::Amount{amount("1")},
                                 core::SharedStr("lp")};
    // Prices 0.5 and 2 map to grid ticks -283200 and -269340; liquidity 1 scales by 12 decimals,
    // and `from` stays Bob's though Alice sends.
    EXPECT_EQ(*PyUniswapV3Action(mint).to_raw_action(as_alice),
              RawUniswapV3Action(RawMint{kBob, {-283200, -269340}, {U128(1000000000000u)}, core::SharedStr("lp")}));

    // Burn and collect measure the acting account's position: `from`, else the sender.
    const user_action::Burn burn_all{std::nullopt, ticks::Tick{{-600, 600}}, burn_amount::AmountRatio{ratio("1")}};
    // With no `from`, Alice as sender burns her whole 1001 and Bob burns 0, while the raw action
    // keeps `from` empty.
    EXPECT_EQ(*PyUniswapV3Action(burn_all).to_raw_action(as_alice),
              RawUniswapV3Action(RawBurn{std::nullopt, {-600, 600}, {U128(1001u)}}));
    EXPECT_EQ(*PyUniswapV3Action(burn_all).to_raw_action(as_bob),
              RawUniswapV3Action(RawBurn{std::nullopt, {-600, 600}, {U128()}}));
    user_action::Burn burn_for_alice = burn_all;
    burn_for_alice.from = kAlice;
    // With `from` set to Alice, Bob as sender burns Alice's whole position.
    EXPECT_EQ(*PyUniswapV3Action(burn_for_alice).to_raw_action(as_bob),
              RawUniswapV3Action(RawBurn{kAlice, {-600, 600}, {U128(1001u)}}));

    const user_action::Collect collect_all{kAlice, ticks::Tick{{-600, 600}},
                                           collect_amount::Ratio{ratio("1"), ratio("0.5")}};
    // The expected amounts come from the pool's own owed tokens; the second is halved with
    // truncation, like the ratio 0.5.
    const AmountRequested expected{{owed->tokens_owed.first}, {owed->tokens_owed.second / U128(2u)}};
    // A zero owed amount would let the check pass without testing anything.
    EXPECT_NE(owed->tokens_owed.first, U128());
    EXPECT_EQ(*PyUniswapV3Action(collect_all).to_raw_action(as_bob),
              RawUniswapV3Action(RawCollect{kAlice, {-600, 600}, expected}));
    const user_action::Collect collect_none{std::nullopt, ticks::Tick{{-600, 600}},
                                            collect_amount::Ratio{ratio("1"), ratio("1")}};
    // Bob is owed nothing, so both requested amounts resolve to zero.
    EXPECT_EQ(*PyUniswapV3Action(collect_none).to_raw_action(as_bob),
              RawUniswapV3Action(RawCollect{std::nullopt, {-600, 600}, {}}));
    // The negative range price fails before the collect ratios are used.
    EXPECT_EQ(raw(user_action::Collect{std::nullopt, ticks::Price{amount("-1"), amount("1")}, collect_amount::Ratio{}},
                  as_bob),
              "Invalid price");
}

}  // namespace
}  // namespace ombrelix::uniswap_v3::testing
