// Every pool scenario computed by the compiled core contracts, back-tested: the scenario's mint, burn, swap
// and collect operations become the recorded calls of a real pool of its fee tier, one per block, made from
// and for one owner. The pool's information, its positions (none) and the calls come from call-cache files
// laid down in a folder of the scenario's own and only read by the run; slot0 at the block before the run
// (the scenario's initial price) comes from the loopback node. The pool is loaded as a historical pool and
// its replay generator "backtest_pool" drives the simulator's step loop over blocks timed as the
// operations. After each block the owner's wallet moved the chain's amounts and the pool equals the
// chain's, with the exceptions of the native protocol's own replay of the scenarios
// (uniswap_v3_oracle/protocol_scenarios_test.cpp); an operation the chain reverted fails as the chain's
// did (the step's warning) and changes nothing.
// Recorded calls cannot set a protocol fee: a scenario ends at its first accepted non-zero one, and at its
// first amount of 2^95 or more, which the owner's wallet cannot hold.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "data/pool_peers_fixture.hpp"
#include "ombrelix/data/cache/cache_result.hpp"
#include "ombrelix/data/queries/pool_range_arguments.hpp"
#include "ombrelix/data/queries/uniswap_v3_pool_info.hpp"
#include "ombrelix/data/queries/uniswap_v3_pool_liquidity_positions.hpp"
#include "ombrelix/data/rows/uniswap_v3_pool_call.hpp"
#include "ombrelix/generators/dalvorin_pool_history.hpp"
#include "ombrelix/protocols/uniswap_v3/pool_factory.hpp"
#include "ombrelix/protocols/uniswap_v3/uniswap_v3_native.hpp"
#include "ombrelix/record/record.hpp"
#include "ombrelix/simulator/address_from_name.hpp"
#include "ombrelix/simulator/simulator.hpp"
#include "ombrelix/uniswap_v3/math/tick_math.hpp"
#include "simulator/simulator_fixture.hpp"
#include "uniswap_v3_oracle/oracle_files.hpp"
#include "uniswap_v3_oracle/pool_scenarios.hpp"
#include "uniswap_v3_oracle/scenario_owner.hpp"

namespace ombrelix::generators {
namespace {

using data::test::data_service;
using nlohmann::json;
using oracle::to_i64;
using oracle::to_int;
using oracle::to_uint;
using test_support::LogCapture;

constexpr std::uint64_t kFirst = 15'000'001;
const core::IdentifierOrAddr kPool = core::IdentifierOrAddr::create("pool").value();

// A real pool of each fee tier, whose information (tokens, fee, tick spacing) is the embedded table's.
core::EthAddr pool_of_fee(std::int64_t fee) {
    const char* address = fee == 100    ? "0x01a0c571da329f4a2730d988911acf7a0bcfce35"
                          : fee == 500  ? "0x88e6a0c2ddd26feeb64f039a2c41296fcb3f5640"
                          : fee == 3000 ? "0x1d42064fc4beb5f8aaf85f4617ae8b3b5b8bd801"
                                        : "0x7bea39867e4169dbe237d55c8242a8f2fcdcc387";
    return core::EthAddr::parse(address).value();
}

const core::EthAddr& owner() {
    static const core::EthAddr address = simulator::address_from_name("lp");
    return address;
}

// The operations replayed as recorded calls, with their places in the scenario.
std::vector<std::pair<int, const json*>> replayed_ops(const json& scenario) {
    std::vector<std::pair<int, const json*>> out;
    int index = 0;
    for (const json& op : scenario.at("ops")) {
        const json& args = op.at("args");
        const bool protocol_fee = op.at("kind") == "fee_protocol" && !op.contains("revert") &&
                                  (to_i64(args.at("fee_protocol0")) != 0 || to_i64(args.at("fee_protocol1")) != 0);
        if (protocol_fee || oracle::beyond_a_wallet(op)) break;
        if (oracle::is_native_action(op)) out.emplace_back(index, &op);
        ++index;
    }
    return out;
}

// The call's arguments as the data library decodes them (decimal texts under the interface's names).
template <class Call>
record::Value arguments(const Call& call) {
    return record::to_value(call).value();
}

data::UniswapV3PoolCallsRowData recorded_call(const json& op, std::uint64_t block) {
    const std::string kind = op.at("kind");
    const json& args = op.at("args");
    data::UniswapV3PoolCallsRowData row;
    row.timestamp = record::UtcDateTime{to_i64(op.at("timestamp")), 0};
    row.block_number = block;
    row.call_name = kind;
    row.from = owner();
    if (kind == "swap") {
        row.data = arguments(data::SwapCall{owner(), to_int<256>(args.at("amount_specified")),
                                            args.at("zero_for_one").get<bool>(),
                                            to_uint<256>(args.at("sqrt_price_limit_x96"))});
        return row;
    }
    const uniswap_v3::TickRange range = oracle::range_of(args);
    if (kind == "mint") {
        row.data = arguments(data::MintCall{owner(), to_uint<128>(args.at("amount")), range.lower, range.upper});
    } else if (kind == "burn") {
        row.data = arguments(data::BurnCall{std::nullopt, to_uint<128>(args.at("amount")), range.lower, range.upper});
    } else {
        row.data = arguments(data::CollectCall{owner(), to_uint<128>(args.at("amount0_requested")),
                                               to_uint<128>(args.at("amount1_requested")), range.lower, range.upper});
    }
    return row;
}

// The transaction the step skipped, as its warning gives the failure; none when every one went through.
// Any other warning is a problem of its own.
Result<std::optional<std::string>, std::string> step_failure(std::vector<LogCapture::Line> lines) {
    std::optional<std::string> failure;
    for (auto& line : lines) {
        if (line.level != log::Level::Warn) continue;
        if (line.target != "simulator::simulator" || failure) return err("warning " + line.message);
        failure = std::move(line.message);
    }
    return failure;
}

// Before each block's operation, the owner's wallet holds 2^95 of each token again: a generator is asked
// before the block's requests run, and it gets the shared state as the step lends it.
class OwnerTopUp final : public simulator::TxGenerator {
public:
    explicit OwnerTopUp(core::Pair<core::TokenSymbol> tokens) : tokens_(std::move(tokens)) {}
    std::unique_ptr<TxGenerator> clone() const override { return std::make_unique<OwnerTopUp>(*this); }
    std::string debug_text() const override { return "OwnerTopUp"; }
    void write_record(record::Writer& w) const override { w.null(); }
    std::string_view type_tag() const override { return "OwnerTopUp"; }
    simulator::GeneratorId id() const override { return simulator::GeneratorId("top_up"); }
    Result<simulator::WithNextBlock<std::vector<simulator::TxRequest>>, simulator::SimulatorError> next(
        const simulator::SimulationClock&, simulator::SharedState& shared, std::span<const simulator::TxRequest>,
        const simulator::Metrics&) override {
        oracle::reset_owner_wallet(shared, owner(), tokens_);
        return simulator::WithNextBlock<std::vector<simulator::TxRequest>>{{}, simulator::NextBlock::never()};
    }

private:
    core::Pair<core::TokenSymbol> tokens_;
};

class BacktestScenarios : public data::test::PoolPeersTest {
protected:
    void SetUp() override {
        PoolPeersTest::SetUp();
        data_service().script("GetPoolPositions", R"({"messages": [{"fields": {}}]})");
        runtime_ = util::AsyncRuntime::build(2).value();
    }

    // A client of `folder` whose node answers slot0 with the scenario's initial price.
    std::shared_ptr<data::DalvorinClient> client(const std::filesystem::path& folder, data::CacheAction action,
                                                 const json& scenario) const {
        const num::U160 price = to_uint<160>(scenario.at("init_sqrt_price_x96"));
        const std::int32_t tick = uniswap_v3::get_tick_at_sqrt_ratio(price).value();
        data::CacheSettings settings;
        settings.cache_dir = folder.string();
        settings.action = action;
        data::DataSource source;
        source.grpc = data::EndpointDescriptor{data_service().url(), std::nullopt, false};
        source.eth_rpc = data::EndpointDescriptor{data::node::test::fake_node().url(data::node::test::unique(
                                                      "slot0/" + price.to_string() + "/" + std::to_string(tick))),
                                                  std::nullopt, false};
        return std::make_shared<data::DalvorinClient>(settings, std::make_shared<const data::DataSource>(source));
    }

    // The pool's information and its positions at the block before the run as the data library caches them
    // (the loopback service has none), and the recorded calls of the run's blocks.
    void lay_down(const data::DalvorinClient& client, const core::EthAddr& pool, data::PoolCallsList rows) const {
        const simulator::Asset contract{pool};
        ASSERT_TRUE(data::queries::uniswap_v3_pool_info(client, contract).ok());
        const auto positions =
            data::queries::uniswap_v3_pool_liquidity_positions_by_number(client, contract, kFirst - 1);
        ASSERT_TRUE(positions.ok() && positions->empty());
        const std::string range = data::queries::pool_range_arguments(contract, core::BlockNumber{kFirst},
                                                                      core::BlockNumber{kFirst + rows.size() - 1},
                                                                      std::nullopt, std::nullopt);
        ASSERT_TRUE(data::cache_result<data::PoolCallsList>(client.cache_settings, "uniswap_v3_pool_calls", range, [&] {
                        return Result<data::PoolCallsList, Error>(rows);
                    }).ok());
    }

    // The run: the historical pool and its replay generator, the owner's wallet, one observation per block.
    Result<simulator::Simulator, Error> run(std::shared_ptr<data::DalvorinClient> client, const core::EthAddr& pool,
                                            simulator::SimulationTime time, core::Pair<core::TokenSymbol>& tokens) {
        DalvorinPoolHistory history(std::move(client), runtime_);
        simulator::testing::NoTokenLookup no_tokens;
        const simulator::SpotOracleBuilder no_prices(
            simulator::testing::token("USDC"));  // a historical pool reads none
        protocols::PoolFactorySources sources{no_prices, no_tokens, &history};
        protocols::BuiltPools built = OMBRELIX_TRY(protocols::create_pool(
            kPool, time, sources, protocols::InitialState{protocols::UniswapV3HistoricalState{pool}}));
        tokens = built.protocols.at(0)->pool().token;
        // Token1 is the numeraire: the pool values what the owner pays and gets in it.
        simulator::SimulatorBuilder builder(
            std::move(time),
            OMBRELIX_TRY(simulator::SharedStateBuilder::create(simulator::SpotOracleBuilder(tokens.second))));
        builder.add_protocol(std::move(built.protocols.at(0)));
        builder.add_tx_generator(std::move(built.generators.at(0)));
        builder.add_tx_generator(std::make_unique<OwnerTopUp>(tokens));
        const core::Identifier lp = core::Identifier::create("lp").value();
        OMBRELIX_TRY(builder.shared_state.address_book.create_wallet(lp, simulator::Wallet{.actor_name = lp}));
        builder.observe_all_interval = 1;
        builder.collect_all_observables = false;
        return simulator::Simulator::setup(std::move(builder));
    }

    std::optional<std::string> replay(const json& scenario) {
        const std::vector<std::pair<int, const json*>> ops = replayed_ops(scenario);
        if (ops.empty()) return std::nullopt;
        const core::EthAddr pool = pool_of_fee(to_i64(scenario.at("fee")));
        const std::filesystem::path folder = dir_ / ("scenario" + std::to_string(++scenarios_));
        std::filesystem::create_directory(folder);
        data::PoolCallsList rows;
        simulator::DalvorinBlockProvider blocks;
        for (const auto& [index, op] : ops) {
            rows.push_back(recorded_call(*op, kFirst + rows.size()));
            blocks.cache.emplace_back(rows.back().block_number, rows.back().timestamp);
        }
        lay_down(*client(folder, data::CacheAction::Cache, scenario), pool, std::move(rows));
        if (HasFatalFailure()) return "the call cache could not be laid down";

        core::Pair<core::TokenSymbol> tokens{simulator::testing::token("A"), simulator::testing::token("B")};
        const std::uint64_t last = kFirst + ops.size() - 1;
        auto simulator = run(client(folder, data::CacheAction::Read, scenario), pool,
                             {core::BlockNumber{kFirst}, core::BlockNumber{last}, std::move(blocks)}, tokens);
        if (!simulator.ok()) return "the run could not be set up: " + simulator.error().full_chain();
        const simulator::SharedState& shared = simulator->shared_state();
        oracle::Refreshes refreshes;
        for (std::uint64_t block = kFirst; const auto& [index, op] : ops) {
            const std::string where = oracle::op_place(index, *op) + " at block " + std::to_string(block);
            const uniswap_v3::UniswapV3State before = oracle::pool_state(shared, kPool);
            LogCapture::instance().take();
            auto step = simulator->step();
            if (!step.ok()) return where + "\n  the step failed: " + step.error().full_chain();
            if (!*step || (*step)->block != block++) return where + "\n  the step worked another block";
            auto failure = step_failure(LogCapture::instance().take());
            if (!failure.ok()) return where + "\n  " + failure.error();
            if (auto problem =
                    oracle::action_problem(where, *op, *failure, before, oracle::pool_state(shared, kPool), owner(),
                                           oracle::owner_moves(shared, owner(), tokens), refreshes)) {
                return problem;
            }
            if (auto problem = oracle::state_problem(where, op->at("state"), oracle::pool_state(shared, kPool), owner(),
                                                     &refreshes)) {
                return problem;
            }
        }
        auto end = simulator->step();
        if (!end.ok() || *end) return "the run went on after block " + std::to_string(last);
        return std::nullopt;
    }

    std::shared_ptr<util::AsyncRuntime> runtime_;
    int scenarios_ = 0;
};

TEST_F(BacktestScenarios, ReplayedCallsEqualTheChain) {
    oracle::check_every_scenario([this](const json& scenario) { return replay(scenario); });
}

}  // namespace
}  // namespace ombrelix::generators
