// Swap inspection of request payloads, the transformer's choice of swaps, and the pool's reading of the
// action a payload carries.
#include <gtest/gtest.h>

#include "action_formats.hpp"
#include "ombrelix/protocols/uniswap_v3/pool_action_payloads.hpp"
#include "ombrelix/protocols/uniswap_v3/swap_direction.hpp"
#include "ombrelix/simulator/generic_payload.hpp"
#include "ombrelix/uniswap_v3/pool/pool_state.hpp"

namespace ombrelix::uniswap_v3::testing {
namespace {

using protocols::SwapDirection;

// Builds a payload from a name/args JSON record through GenericPayload; the parsed record is
// dereferenced without a check, so every literal passed here must parse as that record.
std::unique_ptr<simulator::TxRequestPayload> generic(const char* json) {
    return simulator::make_payload(*record::from_json<simulator::GenericPayload>(json));
}

// An amount of 1, used wherever only the chosen alternative matters and not its value.
num::AmountConfig one() { return {num::Decimal::from_u64(1)}; }

// Wraps a user-level swap; the empty first field of user_action::Swap is its from address, shown
// as "from: None" in the debug texts of the forms test.
std::unique_ptr<simulator::TxRequestPayload> py_swap(PyUniswapV3SwapAmount amount, PyUniswapV3SwapLimit limit) {
    return simulator::make_payload(
        PyUniswapV3Action(user_action::Swap{std::nullopt, std::move(limit), std::move(amount)}));
}

// Builds a raw swap with an amount of 5 in the given direction; limited decides whether a sqrt
// price limit is set or left empty, and that is what the direction and applicability checks below
// key on.
std::unique_ptr<simulator::TxRequestPayload> raw_swap(bool zero_for_one, bool limited) {
    std::optional<SimUint160Config> limit;
    if (limited) limit = SimUint160Config{U160(4295128740u)};
    return simulator::make_payload(RawUniswapV3Action(RawSwap{std::nullopt, zero_for_one, {I256(5)}, limit}));
}

// Each case pairs a payload with its expected direction; the first member of SwapDirection matches
// zero_for_one, and the second is true only when a price limit is present.
TEST(SwapInspection, SwapDirection) {
    const std::optional<SwapDirection> none;
    std::vector<std::pair<std::unique_ptr<simulator::TxRequestPayload>, std::optional<SwapDirection>>> cases;
    // For user swaps the direction follows from the amount alternative: Amount1Out and Amount0In
    // give true, Amount0Out and Amount1In give false, and any limit other than None sets the
    // second member.
    cases.emplace_back(py_swap(swap_amount::Amount1Out{one()}, swap_limit::None{}), SwapDirection{true, false});
    cases.emplace_back(py_swap(swap_amount::Amount0In{one()}, swap_limit::PriceLimit{one()}),
                       SwapDirection{true, true});
    cases.emplace_back(py_swap(swap_amount::Amount0Out{one()}, swap_limit::None{}), SwapDirection{false, false});
    cases.emplace_back(py_swap(swap_amount::Amount1In{one()}, swap_limit::SqrtPriceLimitX96{{U160(1u)}}),
                       SwapDirection{false, true});
    // Actions that are not swaps give no direction, whether user-level or raw.
    cases.emplace_back(simulator::make_payload(PyUniswapV3Action(user_action::Burn{})), none);
    cases.emplace_back(raw_swap(true, true), SwapDirection{true, true});
    cases.emplace_back(raw_swap(false, false), SwapDirection{false, false});
    cases.emplace_back(simulator::make_payload(RawUniswapV3Action(RawMint{})), none);
    // Generic payloads are read only under the raw_swap name; a missing limit key gives false,
    // while a limit key that is present, even with null, gives true.
    cases.emplace_back(generic(R"({"name":"raw_swap","args":{"zero_for_one":false}})"), SwapDirection{false, false});
    cases.emplace_back(generic(R"({"name":"raw_swap","args":{"zero_for_one":true,"sqrt_price_limit_x96":null}})"),
                       SwapDirection{true, true});
    // A quoted "true", a missing zero_for_one, the raw_mint name or the user-level swap name all
    // give no direction rather than an error.
    cases.emplace_back(generic(R"({"name":"raw_swap","args":{"zero_for_one":"true"}})"), none);
    cases.emplace_back(generic(R"({"name":"raw_swap","args":{}})"), none);
    cases.emplace_back(generic(R"({"name":"raw_mint","args":{"zero_for_one":true}})"), none);
    cases.emplace_back(generic(R"({"name":"swap","args":{"zero_for_one":true}})"), none);
    // debug_text labels the failing case in the test output.
    for (const auto& [payload, expected] : cases)
        EXPECT_EQ(protocols::swap_direction(*payload), expected) << payload->debug_text();
}

TEST(SwapInspection, ApplicableSwap) {
    const auto pool = core::IdentifierOrAddr(*core::Identifier::create("pool"));
    const auto other = core::IdentifierOrAddr(*core::Identifier::create("other"));
    // "pool" is a native pool; "other" is a protocol of another kind.
    simulator::ProtocolStates prices;
    // Only the pool entry holds a UniswapV3State; the other protocol holds EmptyState, which lets
    // the test check requests aimed at a protocol that is not a pool.
    prices.emplace(pool, simulator::make_protocol_state(UniswapV3State{}));
    prices.emplace(other, simulator::make_protocol_state(core::EmptyState{}));
    const auto request = [](const core::IdentifierOrAddr& protocol,
                            std::unique_ptr<simulator::TxRequestPayload> payload) {
        // Only the protocol and the payload vary between requests; every other field is fixed.
        return simulator::TxRequest{protocol, core::SharedStr("gen"), core::EthAddr{}, 0.0, std::move(payload)};
    };
    const auto unprotected = request(pool, raw_swap(true, false));
    const auto protected_swap = request(pool, raw_swap(false, true));
    // A swap without a price limit reports true whichever flag is passed.
    EXPECT_EQ(protocols::applicable_swap(true, unprotected, prices), std::optional(true));
    EXPECT_EQ(protocols::applicable_swap(false, unprotected, prices), std::optional(true));
    // With a limit the result depends on the flag: true gives nullopt and false gives false.
    EXPECT_EQ(protocols::applicable_swap(true, protected_swap, prices), std::nullopt);
    EXPECT_EQ(protocols::applicable_swap(false, protected_swap, prices), std::optional(false));
    // A request to a protocol whose state is not a pool, or a payload that is not a swap, gives
    // nullopt.
    EXPECT_EQ(protocols::applicable_swap(false, request(other, raw_swap(true, false)), prices), std::nullopt);
    EXPECT_EQ(protocols::applicable_swap(false, request(pool, generic(R"({"name":"raw_mint","args":{}})")), prices),
              std::nullopt);
}

TEST(SwapInspection, PoolActionOfAPayload) {
    // read_pool_action consumes the payload by move; a typed raw swap comes back equal to the
    // action it was built from, with its limit still empty.
    const auto swap = protocols::read_pool_action(std::move(*raw_swap(true, false)));
    ASSERT_TRUE(swap.ok());
    EXPECT_EQ(std::get<RawUniswapV3Action>(*swap),
              RawUniswapV3Action(RawSwap{std::nullopt, true, {I256(5)}, std::nullopt}));
    const auto user =
        protocols::read_pool_action(std::move(*py_swap(swap_amount::Amount0In{one()}, swap_limit::None{})));
    ASSERT_TRUE(user.ok());
    EXPECT_TRUE(std::holds_alternative<PyUniswapV3Action>(*user));
    // Other payloads through their JSON value: the raw form first, then the user-level one.
    const auto raw_generic = protocols::read_pool_action(
        std::move(*generic(R"({"name":"raw_swap","args":{"zero_for_one":true,"amount_specified":"5"}})")));
    ASSERT_TRUE(raw_generic.ok()) << raw_generic.error().full_chain();
    // The string "5" under amount_specified reads to the same I256(5) as the typed swap, and the
    // absent limit is left empty.
    EXPECT_EQ(*raw_generic, *swap);
    const auto user_generic =
        protocols::read_pool_action(std::move(*generic(R"({"name":"swap","args":{"amount0_in":"1"}})")));
    ASSERT_TRUE(user_generic.ok()) << user_generic.error().full_chain();
    // A generic "amount0_in":"1" reads as the same user swap that one() built.
    EXPECT_EQ(*user_generic, *user);
    // Without amount_specified neither the raw form nor the user form matches; the error chain
    // puts the payload's JSON value before the untagged-enum message.
    EXPECT_EQ(protocols::read_pool_action(std::move(*generic(R"({"name":"raw_swap","args":{"zero_for_one":true}})")))
                  .error()
                  .full_chain(),
              R"(value: {"name":"raw_swap","args":{"zero_for_one":true}}: )"
              "data did not match any variant of untagged enum UserOrRaw");
}

// Only the typed actions are found where they lie; the transformer and the reader share that recognition.
TEST(SwapInspection, PoolActionInAPayload) {
    const auto raw = raw_swap(true, false);
    const auto found_raw = protocols::pool_action_in(*raw);
    ASSERT_TRUE(found_raw.has_value());
    // The result points into the payload itself, at the same address get_if returns, so it stays
    // valid only while the payload lives.
    EXPECT_EQ(std::get<const RawUniswapV3Action*>(*found_raw), raw->get_if<RawUniswapV3Action>());
    const auto user = py_swap(swap_amount::Amount0In{one()}, swap_limit::None{});
    const auto found_user = protocols::pool_action_in(*user);
    ASSERT_TRUE(found_user.has_value());
    EXPECT_EQ(std::get<const PyUniswapV3Action*>(*found_user), user->get_if<PyUniswapV3Action>());
    // A generic payload yields nothing here even under the raw_swap name, whereas read_pool_action
    // parses its JSON.
    EXPECT_EQ(protocols::pool_action_in(*generic(R"({"name":"raw_swap","args":{}})")), std::nullopt);
}

}  // namespace
}  // namespace ombrelix::uniswap_v3::testing
