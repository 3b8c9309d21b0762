// Every pool scenario computed by the compiled core contracts, replayed through the native pool protocol:
// each operation is a raw action executed by the shared state for an owner with a wallet, at a block
// whose time is the operation's. After each operation the pool equals the chain's (with the exceptions of
// pool_scenarios_test.cpp, which hold here too), and the wallet moved exactly the chain's amounts: a mint
// and a swap take what the chain was paid, a swap and a collect credit what it paid out, a burn moves
// nothing. Before each operation the wallet holds 2^95 of each token; an operation whose amounts reach
// 2^95 ends the scenario, since a wallet's balance cannot hold twice that. After a swap the protocol
// refreshes the owner's positions it moved (a zero-liquidity burn), which the chain never does: each
// refresh rounds the fees down once, so a position's tokens owed (settled at today's fee growth) and a
// collect may fall short of the chain's by one unit per refresh of that position.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ombrelix/fields/empty_field_parser.hpp"
#include "ombrelix/protocols/uniswap_v3/uniswap_v3_native.hpp"
#include "ombrelix/simulator/shared_state.hpp"
#include "ombrelix/uniswap_v3/actions/raw_uniswap_v3_action.hpp"
#include "ombrelix/uniswap_v3/pool/pool_state.hpp"
#include "ombrelix/uniswap_v3/pool/ticks_map.hpp"
#include "oracle_files.hpp"
#include "pool_scenarios.hpp"
#include "scenario_owner.hpp"
#include "simulator/engine_fixture.hpp"

namespace ombrelix::protocols {
namespace {

using nlohmann::json;
using oracle::to_i64;
using oracle::to_int;
using oracle::to_uint;
using uniswap_v3::RawUniswapV3Action;
using uniswap_v3::UniswapV3State;

core::TokenSymbol symbol(const char* text) { return core::TokenSymbol::create(text).value(); }
const core::TokenSymbol kToken0 = symbol("T0");
const core::TokenSymbol kToken1 = symbol("T1");

const core::IdentifierOrAddr kPoolId = core::IdentifierOrAddr::create("pool").value();

// The owner "lp", an actor of the run.
simulator::AddressBook book_of_owner() {
    const core::Identifier lp = core::Identifier::create("lp").value();
    simulator::AddressBook book;
    EXPECT_TRUE(book.create_wallet(lp, simulator::Wallet{.actor_name = lp}).ok());
    return book;
}

// A shared state with the scenario's pool "pool" and the owner's wallet, and blocks timed as its ops.
class ScenarioRun {
public:
    explicit ScenarioRun(const json& scenario)
        : shared_(simulator::SharedState::Parts{
              .address_book = book_of_owner(),
              .registry = fields::SimulatorRegistry(std::make_unique<fields::EmptyFieldParser>()),
              .spot_oracle = simulator::SpotOracle{kToken1, simulator::ExecutionMode::Simulation, {kToken1}, {}, {}},
          }),
          owner_(*shared_.address_book().address_of(core::Identifier::create("lp").value())) {
        simulator::DalvorinBlockProvider blocks;
        blocks.cache.emplace_back(0, record::UtcDateTime{to_i64(scenario.at("start_timestamp")), 0});
        for (const json& op : scenario.at("ops")) {
            blocks.cache.emplace_back(blocks.cache.size(), record::UtcDateTime{to_i64(op.at("timestamp")), 0});
        }
        time_.block_provider = std::move(blocks);
        // Changes of the pool that are no actions of it, each a transaction of its own.
        shared_.add_protocol(std::make_unique<simulator::testing::ScriptedProtocol>(
            "admin", [this](const auto&, simulator::SharedStateCtx& ctx, simulator::TxRequest&&) {
                auto pool = ctx.get_protocol_mut<UniswapV3State>(kPoolId);
                pool_change_(pool);
                return Result<void, Error>();
            }));
    }

    Result<void, Error> add_pool(const json& scenario) {
        UniswapV3 pool{core::IdentifierOrAddr::create("pool").value(),
                       {kToken0, kToken1},
                       {18, 18},
                       num::Uint<24>(std::uint32_t(to_i64(scenario.at("fee")))),
                       std::int32_t(to_i64(scenario.at("tick_spacing"))),
                       {},
                       oracle::initialized_pool(scenario)};
        UniswapV3State& state = pool.initial_state;
        state.metrics_collector = uniswap_v3::UniswapV3MetricsCollector::create({
            .id = "pool",
            .tokens = {kToken0, kToken1},
            .token_decimals = {18, 18},
            .fee = std::uint32_t(to_i64(scenario.at("fee"))),
            .tick_spacing = pool.tick_spacing,
            .tick = state.slot0.tick,
            .liquidity = state.liquidity,
            .sqrt_price_x96 = state.slot0.sqrt_price_x96,
            .ticks_liquidity_net = {},
            .start_block = 0,
        });
        pool.max_liquidity_per_tick = uniswap_v3::max_liquidity_per_tick(pool.tick_spacing);
        shared_.add_protocol(OMBRELIX_TRY(UniswapV3Native::create(std::move(pool))));
        return {};
    }

    const core::EthAddr& owner() const { return owner_; }
    const UniswapV3State& pool_state() const { return oracle::pool_state(shared_, kPoolId); }

    void reset_wallet() { oracle::reset_owner_wallet(shared_, owner_, {kToken0, kToken1}); }
    std::vector<std::string> wallet_moves() const { return oracle::owner_moves(shared_, owner_, {kToken0, kToken1}); }

    Result<void, Error> execute(std::uint64_t block, RawUniswapV3Action action) {
        return shared_.execute_transaction(time_, block,
                                           simulator::TxRequest{kPoolId, core::SharedStr("replay"), owner_, 0.0,
                                                                simulator::make_payload(std::move(action))});
    }
    // Applies `change` to the pool's state, recorded as a transaction's changes are.
    void change_pool(std::uint64_t block, std::function<void(uniswap_v3::UniswapV3StateRef&)> change) {
        pool_change_ = std::move(change);
        EXPECT_TRUE(shared_.execute_transaction(time_, block, simulator::testing::request_for("admin", owner_)).ok());
    }

private:
    simulator::SharedState shared_;
    simulator::SimulationTime time_;
    core::EthAddr owner_;
    std::function<void(uniswap_v3::UniswapV3StateRef&)> pool_change_;
};

uniswap_v3::PrefixTick ticks_of(const json& args) {
    const uniswap_v3::TickRange range = oracle::range_of(args);
    return {range.lower, range.upper};
}

// The raw action of an operation the protocol executes, or none for one it does not offer or treats as a
// successful no-op (the exceptions of the engine's replay).
std::optional<RawUniswapV3Action> action_of(const json& op) {
    if (!oracle::is_native_action(op)) return std::nullopt;
    const std::string kind = op.at("kind");
    const json& args = op.at("args");
    if (kind == "mint") {
        return uniswap_v3::RawMint{std::nullopt, ticks_of(args), {to_uint<128>(args.at("amount"))}, std::nullopt};
    }
    if (kind == "burn") return uniswap_v3::RawBurn{std::nullopt, ticks_of(args), {to_uint<128>(args.at("amount"))}};
    if (kind == "swap") {
        return uniswap_v3::RawSwap{std::nullopt,
                                   args.at("zero_for_one").get<bool>(),
                                   {to_int<256>(args.at("amount_specified"))},
                                   uniswap_v3::SimUint160Config{to_uint<160>(args.at("sqrt_price_limit_x96"))}};
    }
    return uniswap_v3::RawCollect{
        std::nullopt,
        ticks_of(args),
        {{to_uint<128>(args.at("amount0_requested"))}, {to_uint<128>(args.at("amount1_requested"))}}};
}

// The fee settings and protocol-fee collections are no pool actions: applied to the state outside the pool's
// protocol.
void apply_outside_the_protocol(ScenarioRun& run, std::uint64_t block, const json& op) {
    const std::string kind = op.at("kind");
    if (kind == "fee_protocol" && !op.contains("revert")) {
        const auto fee_protocol =
            std::uint8_t(to_i64(op.at("args").at("fee_protocol0")) + 16 * to_i64(op.at("args").at("fee_protocol1")));
        run.change_pool(block, [fee_protocol](uniswap_v3::UniswapV3StateRef& pool) {
            uniswap_v3::Slot0 slot0 = pool->slot0;
            slot0.fee_protocol = fee_protocol;
            pool.set_slot0(slot0);
        });
    } else if (kind == "collect_protocol") {
        const num::U128 collected0 = to_uint<128>(op.at("result")[0]);
        const num::U128 collected1 = to_uint<128>(op.at("result")[1]);
        run.change_pool(block, [collected0, collected1](uniswap_v3::UniswapV3StateRef& pool) {
            core::Pair<num::U128> fees = pool->protocol_fees;
            fees.first -= collected0;
            fees.second -= collected1;
            pool.set_protocol_fees(fees);
        });
    }
}

std::optional<std::string> replay(const json& scenario) {
    ScenarioRun run(scenario);
    if (auto added = run.add_pool(scenario); !added.ok()) return added.error().message();
    std::uint64_t block = 0;
    int index = 0;
    oracle::Refreshes refreshes;
    for (const json& op : scenario.at("ops")) {
        ++block;
        const std::string where = oracle::op_place(index++, op);
        if (oracle::beyond_a_wallet(op)) return std::nullopt;
        run.reset_wallet();
        if (auto action = action_of(op)) {
            const UniswapV3State before = run.pool_state();
            const auto result = run.execute(block, std::move(*action));
            const auto failure = result.ok() ? std::nullopt : std::optional(result.error().full_chain());
            if (auto problem = oracle::action_problem(where, op, failure, before, run.pool_state(), run.owner(),
                                                      run.wallet_moves(), refreshes)) {
                return problem;
            }
        } else {
            apply_outside_the_protocol(run, block, op);
        }
        if (auto problem = oracle::state_problem(where, op.at("state"), run.pool_state(), run.owner(), &refreshes)) {
            return problem;
        }
    }
    return std::nullopt;
}

TEST(ProtocolScenarios, EqualTheChain) { oracle::check_every_scenario(replay); }

}  // namespace
}  // namespace ombrelix::protocols
