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
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ombrelix/fields/empty_field_parser.hpp"
#include "ombrelix/protocols/uniswap_v3/uniswap_v3_native.hpp"
#include "ombrelix/simulator/shared_state.hpp"
#include "ombrelix/simulator/uniswap_v3_state_member.hpp"
#include "ombrelix/uniswap_v3/actions/raw_uniswap_v3_action.hpp"
#include "ombrelix/uniswap_v3/pool/ticks_map.hpp"
#include "oracle_files.hpp"
#include "pool_scenarios.hpp"
#include "scenario_owner.hpp"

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

// A shared state with the scenario's pool "pool" and the owner's wallet, and blocks timed as its ops.
class ScenarioRun {
public:
    explicit ScenarioRun(const json& scenario)
        : shared_(fields::SimulatorRegistry(std::make_unique<fields::EmptyFieldParser>()),
                  simulator::SpotOracle{kToken1, simulator::ExecutionMode::Simulation, {kToken1}, {}, {}}, nullptr,
                  nullptr) {
        simulator::DalvorinBlockProvider blocks;
        blocks.cache.emplace_back(0, record::UtcDateTime{to_i64(scenario.at("start_timestamp")), 0});
        for (const json& op : scenario.at("ops")) {
            blocks.cache.emplace_back(blocks.cache.size(), record::UtcDateTime{to_i64(op.at("timestamp")), 0});
        }
        time_.block_provider = std::move(blocks);
        owner_ = shared_.address_book
                     .create_wallet(core::Identifier::create("lp").value(),
                                    simulator::Wallet{.actor_name = core::Identifier::create("lp").value()})
                     .value();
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
    UniswapV3State& pool_state() { return oracle::pool_state(shared_, core::IdentifierOrAddr::create("pool").value()); }

    void reset_wallet() { oracle::reset_owner_wallet(shared_, owner_, {kToken0, kToken1}); }
    std::vector<std::string> wallet_moves() const { return oracle::owner_moves(shared_, owner_, {kToken0, kToken1}); }

    Result<void, Error> execute(std::uint64_t block, RawUniswapV3Action action) {
        return shared_.execute_transaction(
            time_, block,
            simulator::TxRequest{core::IdentifierOrAddr::create("pool").value(), core::SharedStr("replay"), owner_, 0.0,
                                 simulator::make_payload(std::move(action))});
    }

private:
    simulator::SharedState shared_;
    simulator::SimulationTime time_;
    core::EthAddr owner_;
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

// The fee settings and protocol-fee collections are no pool actions: applied to the state directly.
void apply_outside_the_protocol(ScenarioRun& run, const json& op) {
    const std::string kind = op.at("kind");
    UniswapV3State& state = run.pool_state();
    if (kind == "fee_protocol" && !op.contains("revert")) {
        state.slot0.fee_protocol =
            std::uint8_t(to_i64(op.at("args").at("fee_protocol0")) + 16 * to_i64(op.at("args").at("fee_protocol1")));
    } else if (kind == "collect_protocol") {
        state.protocol_fees.first -= to_uint<128>(op.at("result")[0]);
        state.protocol_fees.second -= to_uint<128>(op.at("result")[1]);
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
            apply_outside_the_protocol(run, op);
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
