/*
 * Provides the fixture that the native pool protocol tests derive from. test_pool wraps a pool
 * state in a UniswapV3 with fixed tokens, decimals, fee and spacing, and gives it a metrics
 * collector seeded from that state. PoolProtocol registers that pool in a shared state whose
 * wallets come from book_of_actors and whose spot oracle prices WETH. The raw_* helpers build
 * actions, and run, run_generic and run_payload send each one as a single transaction. state,
 * balance and snapshot then read the outcome back, and tests compare snapshots taken before and
 * after a transaction to see what it changed.
 */
#pragma once
// A shared state holding the native pool "pool_a" (USDC/WETH, 6 and 18 decimals, fee 3000, spacing 60,
// price 1.0 at tick 0) and the wallets of the actors alice and bob, with helpers to run pool actions through
// the executor.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include <gtest/gtest.h>

#include "ombrelix/protocols/uniswap_v3/uniswap_v3_native.hpp"
#include "ombrelix/record/record.hpp"
#include "ombrelix/simulator/address_from_name.hpp"
#include "ombrelix/simulator/generic_payload.hpp"
#include "ombrelix/simulator/spot/spot_oracle_builder.hpp"
#include "ombrelix/simulator/wallet_form.hpp"
#include "ombrelix/uniswap_v3/actions/user_uniswap_v3_action.hpp"
#include "ombrelix/uniswap_v3/pool/pool_state.hpp"
#include "ombrelix/uniswap_v3/pool/pool_state_form.hpp"
#include "ombrelix/uniswap_v3/pool/ticks_map.hpp"
#include "simulator/engine_fixture.hpp"
#include "uniswap_v3/pool_fixture.hpp"

namespace ombrelix::protocols::testing {

using simulator::testing::dec;
using simulator::testing::ident;
using simulator::testing::LogCapture;
using simulator::testing::make_shared_state;
using simulator::testing::protocol_id;
using simulator::testing::token;
using uniswap_v3::RawUniswapV3Action;
using uniswap_v3::TickRange;
using uniswap_v3::UniswapV3State;
using uniswap_v3::testing::u128;

// The collector is created from the state before the state is moved into the pool, so its tick,
// liquidity and sqrt price always match the state that was passed in. For example, a state at sqrt
// price 2^140 gives a collector at that price. `id` names both the collector and the protocol.
inline UniswapV3 test_pool(std::string_view id = "pool_a", UniswapV3State state = uniswap_v3::testing::fresh_pool()) {
    state.metrics_collector = uniswap_v3::UniswapV3MetricsCollector::create({
        .id = id,
        .tokens = {token("USDC"), token("WETH")},
        .token_decimals = {6, 18},
        .fee = 3000,
        .tick_spacing = 60,
        .tick = state.slot0.tick,
        .liquidity = state.liquidity,
        .sqrt_price_x96 = state.slot0.sqrt_price_x96,
        .ticks_liquidity_net = {},
        .start_block = 0,
    });
    // The per-tick liquidity cap is derived from the same spacing of 60 that the collector is
    // given.
    return UniswapV3{protocol_id(id),
                     {token("USDC"), token("WETH")},
                     {6, 18},
                     num::Uint<24>(3000u),
                     60,
                     uniswap_v3::max_liquidity_per_tick(60),
                     std::move(state)};
}

// Raw actions, `from` absent unless given.
inline RawUniswapV3Action raw_mint(std::int32_t lower, std::int32_t upper, const char* amount,
                                   std::optional<core::EthAddr> from = std::nullopt) {
    // The range and amount are passed on as given, with the amount text turned into a value by
    // u128; the last field is left empty.
    return uniswap_v3::RawMint{from, {lower, upper}, {u128(amount)}, std::nullopt};
}
inline RawUniswapV3Action raw_burn(std::int32_t lower, std::int32_t upper, const char* amount,
                                   std::optional<core::EthAddr> from = std::nullopt) {
    return uniswap_v3::RawBurn{from, {lower, upper}, {u128(amount)}};
}
// amount_specified is parsed as a signed 256-bit value, and a sqrt price limit is set only when
// `limit` is given.
inline RawUniswapV3Action raw_swap(bool zero_for_one, const char* amount_specified,
                                   std::optional<num::U160> limit = std::nullopt,
                                   std::optional<core::EthAddr> from = std::nullopt) {
    std::optional<uniswap_v3::SimUint160Config> sqrt_limit;
    if (limit) sqrt_limit = uniswap_v3::SimUint160Config{*limit};
    return uniswap_v3::RawSwap{from, zero_for_one, {*num::I256::parse(amount_specified)}, sqrt_limit};
}
inline RawUniswapV3Action raw_collect(std::int32_t lower, std::int32_t upper, const char* amount0, const char* amount1,
                                      std::optional<core::EthAddr> from = std::nullopt) {
    // The pair asks the range for amount0 of token0 and amount1 of token1.
    return uniswap_v3::RawCollect{from, {lower, upper}, {{u128(amount0)}, {u128(amount1)}}};
}

// A shared state whose spot oracle (numeraire USDC) prices WETH at 2000 USDC: owned mints and burns read
// token1's numeraire price. Its wallets are those of `book`.
inline simulator::SharedState priced_shared_state(simulator::AddressBook book = {}) {
    // USDC is the numeraire, and WETH/USDC gets a single custom point of 2000 at a default
    // UtcDateTime. EXPECT is used rather than ASSERT because gtest's ASSERT cannot be used in a
    // function that returns a value.
    simulator::SpotOracleBuilder builder(token("USDC"));
    EXPECT_TRUE(builder
                    .add_custom_process(core::TokenSymbolPair::parse("WETH/USDC").value(), {record::UtcDateTime{}},
                                        {num::Decimal::from_i64(2000)})
                    .ok());
    return simulator::SharedState(simulator::SharedState::Parts{
        .address_book = std::move(book),
        .registry = fields::SimulatorRegistry(std::make_unique<fields::EmptyFieldParser>()),
        .spot_oracle = builder.build().value(),
    });
}

class PoolProtocol : public ::testing::Test {
protected:
    // The log capture is drained after the pool is added, so lines written during set-up never
    // reach a test that inspects logs.
    void SetUp() override {
        add_pool(test_pool());
        LogCapture::instance().take();
    }

    // Tests call this again to register further pools under other ids.
    void add_pool(UniswapV3 pool) { shared.add_protocol(UniswapV3Native::create(std::move(pool)).value()); }

    using Holdings = std::initializer_list<std::pair<const char*, const char*>>;
    // A wallet of raw token amounts.
    static simulator::Wallet wallet_of(std::string_view actor, Holdings held) {
        simulator::Wallet wallet{.actor_name = ident(actor)};
        // insert_or_assign means that a symbol listed twice keeps its last amount.
        for (const auto& [symbol, amount] : held) wallet.holdings.insert_or_assign(token(symbol), amount_of(amount));
        return wallet;
    }
    // The actors of the run, their wallets created as set-up creates an actor's: alice, and bob with nothing.
    static simulator::AddressBook book_of_actors() {
        simulator::AddressBook book;
        // EXPECT rather than ASSERT, since a static helper that returns a value cannot use ASSERT.
        EXPECT_TRUE(book.create_wallet(ident("alice"),
                                       wallet_of("alice", {{"USDC", "1000000000000"}, {"WETH", "1000000000000"}}))
                        .ok());
        EXPECT_TRUE(book.create_wallet(ident("bob"), wallet_of("bob", {})).ok());
        return book;
    }
    // A wallet of `held` at the address of `name` (an actor's, or anyone's), replacing the one there.
    core::EthAddr add_wallet(std::string_view name, Holdings held) {
        // The address depends only on the name, so add_wallet("alice", ...) replaces alice's
        // wallet from the book.
        const core::EthAddr address = simulator::address_from_name(name);
        shared.insert_wallet(address, wallet_of(name, held));
        return address;
    }

    static simulator::Amount amount_of(std::string_view text) {
        // The literal text "NaN" yields a NaN decimal holding; any other text goes through dec.
        return text == "NaN" ? simulator::Amount{num::Decimal::nan()} : simulator::Amount{dec(text)};
    }

    Result<void, Error> run_payload(std::unique_ptr<simulator::TxRequestPayload> payload, const core::EthAddr& sender,
                                    std::string_view pool = "pool_a") {
        // Every transaction runs at the fixture's time with 10 as the second argument, and
        // settlement tests replay swaps at time.timestamp_at(10) to match it. The method name is
        // "gen".
        return shared.execute_transaction(
            time, 10, simulator::TxRequest{protocol_id(pool), core::SharedStr("gen"), sender, 0.0, std::move(payload)});
    }
    // Actions without a sender run as alice.
    Result<void, Error> run(RawUniswapV3Action action) { return run(std::move(action), alice); }
    Result<void, Error> run(RawUniswapV3Action action, const core::EthAddr& sender) {
        return run_payload(simulator::make_payload(std::move(action)), sender);
    }
    // A generic payload from its JSON text.
    Result<void, Error> run_generic(const char* json, const core::EthAddr& sender) {
        return run_payload(simulator::make_payload(record::from_json<simulator::GenericPayload>(json).value()), sender);
    }

    const UniswapV3State& state(std::string_view pool = "pool_a") const {
        return shared.as_ref().get_protocol<UniswapV3State>(protocol_id(pool));
    }
    // A balance as decimal text; "absent" for a token the wallet does not hold.
    std::string balance(const core::EthAddr& owner, std::string_view symbol) const {
        // Three outcomes are possible: "no wallet" when the address has none, "absent" when the
        // wallet lacks the token, and otherwise the amount's decimal text.
        const simulator::Wallet* wallet = shared.address_book().wallet(owner);
        if (wallet == nullptr) return "no wallet";
        const auto held = wallet->holdings.find(token(symbol));
        return held == wallet->holdings.end() ? "absent" : held->second.inner.to_string();
    }
    // The bytes of everything a transaction may change.
    std::map<std::string, record::Bytes> snapshot() const {
        // Only pool_a's state is included, under the key "pool", so a second pool such as "deep"
        // is not compared. Wallets are keyed by lowercase hex address, so an equal map before and
        // after a transaction means the transaction left no trace.
        std::map<std::string, record::Bytes> bytes{{"pool", record::to_msgpack(state())}};
        for (const auto& [address, wallet] : shared.address_book().wallets) {
            bytes.emplace(address.lower_hex(), record::to_msgpack(wallet));
        }
        return bytes;
    }

    // Members are initialised in declaration order before SetUp runs, so alice and bob exist
    // before pool_a is added.
    simulator::SharedState shared = priced_shared_state(book_of_actors());
    simulator::SimulationTime time = simulator::SimulationTime::make(0, 100);
    core::EthAddr alice = simulator::address_from_name("alice");
};

}  // namespace ombrelix::protocols::testing
