// The engine-state document: its shape, what it carries over, and what its readers refuse.
#include <gtest/gtest.h>

#include <algorithm>

#include "ombrelix/protocols/uniswap_v3/execution_cost.hpp"
#include "ombrelix/protocols/uniswap_v3/pool_factory.hpp"
#include "ombrelix/record/record.hpp"
#include "ombrelix/simulator/cost_estimators.hpp"
#include "ombrelix/simulator/fee_rules.hpp"
#include "ombrelix/simulator/pickle_reading.hpp"
#include "ombrelix/simulator/simulator_form.hpp"
#include "ombrelix/simulator/spot/spot_pool_lookup.hpp"
#include "simulator/document_value.hpp"
#include "simulator/simulator_fixture.hpp"
#include "uniswap_v3_protocol/protocol_fixture.hpp"

namespace ombrelix::simulator {
namespace {

using namespace testing;

// alice with 10 USDC and a required metric, and `extra` if given, interval 10, stepped to block 5: the
// observation at block 0, then one block per pause.
Simulator sample(std::unique_ptr<TxGenerator> extra = nullptr) {
    auto b = builder(0, 100);
    b.observe_all_interval = 10;
    NoTokenLookup lookup;
    EXPECT_TRUE(b.add_actor(actor("alice", {{"USDC", "10"}}, {"alice.all.net_position"}), lookup).ok());
    if (extra) b.add_tx_generator(std::move(extra));
    auto simulator = Simulator::setup(std::move(b)).value();
    EXPECT_EQ(simulator.step().value().value().block, 0u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(simulator.step([] { return true; }).value(), std::nullopt);
    EXPECT_EQ(simulator.current_block(), 5u);
    return simulator;
}

std::string written(const Simulator& simulator) { return simulator_to_json(simulator).value(); }

std::string read_error(std::string_view text) {
    auto read = simulator_from_json(text);
    return read.ok() ? "no error" : read.error().full_chain();
}

// The document with the first `from` replaced by `to`.
std::string edited(std::string text, std::string_view from, std::string_view to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

TEST(EngineDocument, Shape) {
    auto b = builder(0, 100);
    b.add_tx_generator(std::make_unique<CoreObservables>());
    auto simulator = Simulator::setup(std::move(b)).value();
    const std::string text = written(simulator);
    const record::Value doc = record::from_json<record::Value>(text).value();
    const std::vector<std::string> keys{"observe_all_interval",
                                        "collect_all_observables",
                                        "time",
                                        "generators",
                                        "mem_pool",
                                        "observable_mapping",
                                        "shared_state",
                                        "current_block",
                                        "aggregations",
                                        "rng"};
    const record::Value& inner = *doc.find("inner");
    ASSERT_EQ(inner.map_size(), keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(inner.key(i).text(), keys[i]);
    EXPECT_NE(text.find("\"generators\":[{\"CoreObservables\":{\"actors\":[]}}],\"mem_pool\":{\"tx\":[]},"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\"shared_state\":{\"address_book\":{\"actor_addrs\":{},\"wallets\":{}},\"protocol_states\":{},"
                        "\"protocols\":{},\"runtime\":\"StateRuntime\",\"dalvorin_client\":null,\"registry\":"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\"current_block\":0,\"aggregations\":[],\"rng\":{\"state\":"), std::string::npos) << text;
    EXPECT_TRUE(
        text.starts_with("{\"inner\":{\"observe_all_interval\":100,\"collect_all_observables\":true,\"time\":{"));
}

TEST(EngineDocument, WrittenReadAndWrittenAgainIsTheSame) {
    Simulator simulator = sample();
    const std::string first = written(simulator);
    Simulator restored = simulator_from_json(first).value();
    EXPECT_EQ(parsed(written(restored)), parsed(first));
    EXPECT_EQ(restored.current_block(), 5u);
    EXPECT_EQ(restored.rng(), simulator.rng());
    EXPECT_EQ(restored.shared_state().address_book(), simulator.shared_state().address_book());
    // The restored run goes on from block 5 to the next observation block.
    EXPECT_EQ(restored.step().value().value().block, 10u);
}

TEST(EngineDocument, RandomWordsAboveSixtyFourBitsAreExact) {
    util::PcgRng words;
    words.state = (static_cast<unsigned __int128>(0xFEDCBA9876543210ULL) << 64) | 0x0123456789ABCDEFULL;
    words.increment = ~static_cast<unsigned __int128>(0);
    const std::string words_text =
        "\"rng\":{\"state\":338770000845734292516042252062085074415,\"increment\":"
        "340282366920938463463374607431768211455}";
    // The random generator is the document's last part.
    std::string text = written(sample());
    text.replace(text.find("\"rng\":"), std::string::npos, words_text + "}}");
    const Simulator restored = simulator_from_json(text).value();
    EXPECT_EQ(restored.rng(), words);
    EXPECT_NE(written(restored).find(words_text), std::string::npos);
}

TEST(EngineDocument, ReaderFailures) {
    Simulator simulator = sample();
    const std::string text = written(simulator);

    const std::string runtime = edited(text, "\"runtime\":\"StateRuntime\"", "\"runtime\":5");
    const std::string runtime_error = read_error(runtime);
    EXPECT_TRUE(runtime_error.starts_with("invalid type: integer `5`, expected a string at line 1 column "))
        << runtime_error;

    EXPECT_EQ(read_error("{\"inner\":[1,true]}"),
              "invalid length 2, expected struct Simulator with 10 elements at line 1 column 17");
    EXPECT_EQ(read_error("{}"), "missing field `inner` at line 1 column 2");

    const std::string empty_pool = edited(text, "\"mem_pool\":{\"tx\":[]}", "\"mem_pool\":[]");
    EXPECT_TRUE(
        read_error(empty_pool)
            .starts_with("invalid length 0, expected struct LegacySimulatorMemPool with 1 element at line 1 column "));
    const std::string twice = edited(text, "\"mem_pool\":{\"tx\":[]}", "\"mem_pool\":{\"tx\":[],\"tx\":[]}");
    EXPECT_TRUE(read_error(twice).starts_with("duplicate field `tx` at line 1 column ")) << read_error(twice);

    // Extra keys are skipped, an array of one mem pool reads too, and so do empty maps of models.
    const std::string lenient =
        edited(edited(text, "\"mem_pool\":{\"tx\":[]}",
                      "\"mem_pool\":[[]],\"unknown_part\":{},\"execution_cost_models\":{},\"fee_models\":null"),
               "\"runtime\":\"StateRuntime\"", "\"runtime\":\"anything\"");
    EXPECT_EQ(read_error(lenient), "no error");
    EXPECT_EQ(read_error(text + "x"), "trailing characters at line 1 column " + std::to_string(text.size() + 1));
}

TEST(EngineDocument, PositionalSharedStateTakesSevenValues) {
    Simulator simulator = sample();
    const record::Value doc = record::from_json<record::Value>(written(simulator)).value();
    const record::Value& shared = *doc.find("inner")->find("shared_state");
    // Built by append: GCC 12 reports a false -Wrestrict on chained string concatenation.
    std::string values = "[";
    for (std::size_t i = 0; i < shared.map_size(); ++i) {
        if (i > 0) values.append(",");
        values.append(record::to_json(shared.value(i)).value());
    }
    const std::string object = record::to_json(shared).value();
    const std::string text = written(simulator);
    EXPECT_EQ(read_error(edited(text, object, values + "]")), "no error");
    EXPECT_TRUE(read_error(edited(text, object, values + ",1]")).starts_with("trailing characters"));
}

TEST(EngineDocument, ObserversMustNameWhatTheDocumentHolds) {
    const Simulator simulator = sample();
    const std::string text = written(simulator);
    // The document with `owner` the one observer of the protocol "pool".
    const auto observed_by = [&](const ObservableOwner& owner) {
        const std::string entry = "\"pool\":[" + record::to_json(owner).value() + "]";
        const bool alone = simulator.observable_mapping().empty();
        return edited(text, "\"observable_mapping\":{", "\"observable_mapping\":{" + entry + (alone ? "" : ","));
    };
    EXPECT_EQ(read_error(observed_by(ObservableOwner::generator(3))),
              "invalid observable mapping: observer Generator names 3, which does not exist");
    EXPECT_EQ(read_error(observed_by(ObservableOwner::protocol(protocol_id("pool")))),
              "invalid observable mapping: observer Protocol names pool, which does not exist");
    Simulator restored = simulator_from_json(observed_by(ObservableOwner::base_field())).value();
    EXPECT_EQ(restored.observable_mapping().at(protocol_id("pool")), std::vector{ObservableOwner::base_field()});
}

// A run holding the native pool "pool_a", as a document.
std::string pool_document() {
    auto b = builder(0, 100);
    b.add_protocol(protocols::UniswapV3Native::create(protocols::testing::test_pool()).value());
    return written(Simulator::setup(std::move(b)).value());
}

// The pool's document, with its protocol states' entries replaced by `states` and its protocols' by `protocols`
// where given.
struct PoolDocument {
    std::string text = pool_document();

    // The text between `open` and `close`, which follow each other in the document.
    std::string between(std::string_view open, std::string_view close) const {
        const auto begin = text.find(open) + open.size();
        return text.substr(begin, text.find(close, begin) - begin);
    }
    std::string states() const { return between("\"protocol_states\":{", "},\"protocols\":{"); }
    std::string protocols() const { return between("\"protocols\":{", "},\"runtime\":"); }
    std::string with(const std::string& states, std::optional<std::string> protocols = std::nullopt) const {
        std::string out = edited(text, "\"protocol_states\":{" + this->states(), "\"protocol_states\":{" + states);
        return protocols ? edited(out, "\"protocols\":{" + this->protocols(), "\"protocols\":{" + *protocols) : out;
    }
};

TEST(EngineDocument, ProtocolsAndTheirStatesMustPairUp) {
    const PoolDocument doc;
    const std::string state = doc.states();
    ASSERT_TRUE(state.starts_with("\"pool_a\":{\"UniswapV3State\":")) << state;
    const std::string pool_state = state.substr(std::string_view("\"pool_a\":").size());
    const std::string collector = R"("metrics_collector":{"id":"pool_a","fee":"0xbb8","tick_spacing":"60",)";
    ASSERT_NE(state.find(collector), std::string::npos) << state;
    const std::string renamed = "\"pool_b\":" + doc.protocols().substr(std::string_view("\"pool_a\":").size());

    const struct {
        const char* name;
        std::string document;
        std::string error;
    } cases[] = {
        {"as written", doc.text, "no error"},
        {"key changed", doc.with("\"pool_b\":" + pool_state), "invalid protocol states: protocol pool_a has no state"},
        {"state removed", doc.with(""), "invalid protocol states: protocol pool_a has no state"},
        {"state without a protocol", doc.with(state + ",\"pool_b\":{\"EmptyState\":null}"),
         "invalid protocol states: state pool_b belongs to protocol pool_b, which does not exist"},
        {"state of another type", doc.with("\"pool_a\":{\"EmptyState\":null}"),
         "invalid protocol states: state pool_a: type EmptyState, expected UniswapV3State"},
        {"collector disagreeing",
         doc.with(edited(state, collector, R"("metrics_collector":{"id":"pool_a","fee":"0xbb8","tick_spacing":"0",)")),
         "invalid protocol states: state pool_a: metrics_collector.tick_spacing is 0, the pool's tick_spacing is 60"},
        {"protocol under another id", doc.with("\"pool_b\":" + pool_state, renamed),
         "invalid protocols: protocol pool_b names itself pool_a"},
    };
    for (const auto& c : cases) EXPECT_EQ(read_error(c.document), c.error) << c.name;
}

// ---- what a run keeps besides its state: cost models, required metrics, queued requests

constexpr std::uint64_t kLastBlock = 40;

// A native WETH/USDC pool at 2000 with 10,000,000 USDC.
std::unique_ptr<Protocol> weth_pool(std::string_view id) {
    const protocols::UniswapV3CustomState start{
        token("WETH"), token("USDC"), dec("0.0005"), {dec("10000000"), protocols::BalanceUnit::Token1}, 18, 6};
    auto pool = protocols::custom_pool(protocol_id(id), start, {18, 6}, 2000.0, SimulationTime::make(0, kLastBlock));
    return protocols::UniswapV3Native::create(std::move(pool).value()).value();
}

struct Costed {
    Simulator simulator;
    ActorHandle alice;
};

// alice (100,000 USDC, 10 WETH and 500 DAI) requires her net position and nothing else is observed, every
// block; DAI follows a Brownian motion. Her swaps on "fixed" pay 1.5 USDC and take the price limit of a 1 % cost;
// those on "gas" pay 21000 gas at 20 gwei and 2000 USDC per ether.
Costed costed_run() {
    SpotOracleBuilder market(token("USDC"));
    EXPECT_TRUE(market
                    .add_custom_process(core::TokenSymbolPair::parse("WETH/USDC").value(), {record::UtcDateTime{}},
                                        {num::Decimal::from_i64(2000)})
                    .ok());
    EXPECT_TRUE(market
                    .add_gbm_process(SimulationTime::make(0, kLastBlock),
                                     core::TokenSymbolPair::parse("DAI/USDC").value(), {3, 1.0, 0.0, 0.2},
                                     NoPoolLookup{})
                    .ok());
    auto b = builder(0, kLastBlock, SharedStateBuilder::create(std::move(market)).value());
    b.observe_all_interval = 1;
    b.collect_all_observables = false;
    NoTokenLookup lookup;
    ActorHandle alice =
        b.add_actor(actor("alice", {{"USDC", "100000"}, {"WETH", "10"}, {"DAI", "500"}}, {"alice.all.net_position"}),
                    lookup)
            .value();
    b.add_protocol(weth_pool("fixed"));
    b.add_protocol(weth_pool("gas"));
    b.set_fee_model(protocol_id("fixed"), std::make_unique<ConstantFee>(token("USDC"), 1.5));
    b.set_fee_model(protocol_id("gas"), std::make_unique<GasFee>(ConstantGasPrice{20.0}, token("USDC"), 21000, 2000.0));
    b.set_execution_cost(protocol_id("fixed"), ExecutionCostModel(std::make_unique<ConstantDeviationEstimator>(0.01),
                                                                  std::make_unique<protocols::NativeCostTransformer>(
                                                                      protocols::UniswapV3NativeTxTransformer{})));
    return {Simulator::setup(std::move(b)).value(), std::move(alice)};
}

// alice's swap of `weth` WETH (or as much USDC, as a negative exact output, when buying) on `pool`.
TxRequest swap(const Simulator& simulator, std::string_view pool, bool sell, const char* amount) {
    const core::EthAddr alice = *simulator.shared_state().address_book().address_of(ident("alice"));
    return TxRequest{protocol_id(pool), core::SharedStr("alice"), alice, 0.0,
                     make_payload(protocols::testing::raw_swap(sell, amount))};
}

// The observations of the rest of the run, as texts.
std::vector<std::string> rest_of(Simulator& simulator) {
    std::vector<std::string> out;
    while (auto step = simulator.step().value()) {
        std::string line = std::to_string(step->block);
        // Built by append: GCC 12 reports a false -Wrestrict on chained string concatenation.
        for (const auto& [field, value] : step->observables)
            line.append(" ").append(field.debug_text()).append("=").append(value ? value->to_string() : "none");
        out.push_back(std::move(line));
    }
    return out;
}

TEST(EngineDocument, CostModelsRequiredMetricsAndQueuedRequestsAreSaved) {
    Costed run = costed_run();
    run.alice.submit(swap(run.simulator, "fixed", true, "1000000000000000000"));
    ASSERT_TRUE(run.simulator.step().ok());  // block 0, observed
    ASSERT_TRUE(run.simulator.step().ok());  // block 1: the swap ran and paid its fee
    run.alice.submit(swap(run.simulator, "gas", true, "500000000000000000"));
    run.alice.submit(swap(run.simulator, "fixed", false, "-100000000"));

    const std::string text = written(run.simulator);
    EXPECT_EQ(run.alice.queue->size(), 2u);  // writing leaves the queue as it was
    const record::Value inner = *record::from_json<record::Value>(text).value().find("inner");
    EXPECT_EQ(record::to_json(*inner.find("fee_models")).value(),
              R"({"fixed":{"ConstantFee":{"amount":1.5,"fee_token":"USDC"}},)"
              R"("gas":{"GasFee":{"gas_units":21000,"gas_price":{"Constant":{"gwei":20.0}},"eth_usd_price":2000.0,)"
              R"("fee_token":"USDC"}}})");
    EXPECT_EQ(record::to_json(*inner.find("execution_cost_models")).value(),
              R"({"fixed":{"estimator":{"ConstantDeviationEstimator":{"deviation":0.01}},)"
              R"("transformer":{"UniswapV3NativeTxTransformer":{"apply_to_unprotected_only":true}}}})");
    const record::Value& saved_alice =
        inner.find("generators")->items()[0].find("CoreObservables")->find("actors")->items()[0];
    EXPECT_EQ(
        record::to_json(*saved_alice.find("metrics")).value(),
        R"({"Initialized":[{"ActorProtocolField":{"field":{"ActorAnyProtocolField":"NetPosition"},"protocol":"all","actor":"alice"}}]})");
    EXPECT_EQ(saved_alice.find("pending_txs")->items().size(), 2u);
    const std::vector<std::string> keys{"rng", "fee_models", "execution_cost_models"};
    EXPECT_EQ(inner.key(inner.map_size() - 3).text(), keys[0]);
    EXPECT_EQ(inner.key(inner.map_size() - 2).text(), keys[1]);
    EXPECT_EQ(inner.key(inner.map_size() - 1).text(), keys[2]);

    Simulator restored = simulator_from_json(text).value();
    EXPECT_EQ(parsed(written(restored)), parsed(text));
    // Both go on alike: the queued swaps run, their fees are charged, alice's metric is observed.
    const std::vector<std::string> original_rest = rest_of(run.simulator);
    EXPECT_EQ(rest_of(restored), original_rest);
    ASSERT_EQ(original_rest.size(), kLastBlock - 1);
    EXPECT_NE(original_rest[0].find("alice"), std::string::npos) << original_rest[0];
    EXPECT_EQ(restored.shared_state().address_book(), run.simulator.shared_state().address_book());
    EXPECT_EQ(run.alice.queue->size(), 0u);
}

TEST(EngineDocument, ARunWithoutModelsMetricsOrQueuedRequestsWritesNoNewKey) {
    auto b = builder(0, 100);
    NoTokenLookup lookup;
    ASSERT_TRUE(b.add_actor(actor("alice", {{"USDC", "10"}}), lookup).ok());
    const std::string text = written(Simulator::setup(std::move(b)).value());
    for (const char* key : {"fee_models", "execution_cost_models", "metrics\"", "pending_txs"})
        EXPECT_EQ(text.find(key), std::string::npos) << key;
    EXPECT_NE(text.find(R"("actors":[{"name":"alice","wallet":"0x1b1b569bc799682257848a97973a27ab021a4ca1"}]})"),
              std::string::npos)
        << text;
    // Such a document, as every document written before the keys, reads as a run without them.
    Simulator restored = simulator_from_json(text).value();
    EXPECT_TRUE(restored.fee_models().empty());
    EXPECT_TRUE(restored.execution_cost_models().empty());
    EXPECT_EQ(parsed(written(restored)), parsed(text));
}

// ---- a copy in memory and a saved document keep every part of a run

TEST(EngineDocument, DocumentsCompareTheirLargeIntegersExactly) {
    EXPECT_NE(parsed(R"({"state":340282366920938463463374607431768211455})"),
              parsed(R"({"state":340282366920938463463374607431768211454})"));
    EXPECT_EQ(parsed(R"({"b":1,"a":340282366920938463463374607431768211455})"),
              parsed(R"({"a":340282366920938463463374607431768211455,"b":1})"));
}

// Gives the shared state something in each of its parts besides what the costed run holds: alice's three
// positions on "fixed" (minted in another order than their ranges'), and a wallet at an address of no actor,
// holding a Python metadata object and the ids issued from a position token.
void fill_shared_state(Simulator::Parts& parts) {
    SharedState& shared = parts.shared_state;
    const core::EthAddr alice = *shared.address_book().address_of(ident("alice"));
    for (const auto& [lower, upper] : {std::pair{-600, 600}, std::pair{-1200, 1200}, std::pair{-60, 60}}) {
        TxRequest mint{protocol_id("fixed"), core::SharedStr("alice"), alice, 0.0,
                       make_payload(protocols::testing::raw_mint(lower, upper, "1000000000"))};
        ASSERT_TRUE(shared.execute_transaction(parts.time, 2, std::move(mint)).ok());
    }
    Wallet other{.actor_name = ident("vault")};
    other.user_metadata_store.insert_or_assign("WETH", PickledMetadata{{0x80, 0x04, 0x4e, 0x2e}, true});
    other.mapping_token_ids.insert_or_assign({"band", "fixed"}, std::vector<std::string>{"band_#1", "band_#2"});
    shared.insert_wallet(core::EthAddr::parse("0x00000000000000000000000000000000000000aa").value(), std::move(other));
}

// The costed run stepped past blocks 0 and 1, with two of alice's swaps queued through her handle and the shared
// state filled in: its fee and cost models, alice's required metric, the aggregations, the queue, every part of
// the shared state, and what `change` makes of the parts.
template <class Change>
Simulator costed_state(const Change& change) {
    Costed run = costed_run();
    EXPECT_TRUE(run.simulator.step().ok());
    EXPECT_TRUE(run.simulator.step().ok());
    run.alice.submit(swap(run.simulator, "fixed", true, "1000000000000000000"));
    run.alice.submit(swap(run.simulator, "gas", false, "-100000000"));
    Simulator::Parts parts = run.simulator.parts();
    fill_shared_state(parts);
    change(parts, *run.alice.queue);
    return Simulator(std::move(parts));
}

// Every state a run can be saved in: between blocks, stopped, and inside block 2 at each stage a step can end in
// (the requests taken from alice's queue, as the gathering takes them).
std::vector<std::pair<std::string, Simulator>> every_state() {
    using Stage = BlockInProgress::Stage;
    const auto inside = [](Stage stage, auto fill) {
        return [stage, fill](Simulator::Parts& parts, PendingRequests& queue) {
            BlockInProgress& progress = parts.block_in_progress.emplace();
            progress.stage = stage;
            progress.hint = NextBlock::at(3);
            fill(parts, progress, queue);
        };
    };
    const auto nothing = [](Simulator::Parts&, BlockInProgress&, PendingRequests&) {};
    std::vector<std::pair<std::string, Simulator>> states;
    states.emplace_back("between blocks", costed_state([](Simulator::Parts&, PendingRequests&) {}));
    states.emplace_back("stopped", costed_state([](Simulator::Parts& parts, PendingRequests&) {
                            parts.stopped = StoppedRun{2, "Generic error: an observer failed"};
                        }));
    states.emplace_back("loaded", costed_state(inside(Stage::Loaded, nothing)));
    states.emplace_back(
        "gathering", costed_state(inside(Stage::Gathering, [](Simulator::Parts& parts, BlockInProgress& progress,
                                                              PendingRequests& queue) {
            const auto net = fields::SimulationField::parse(parts.shared_state.registry(), "alice.all.net_position");
            progress.inputs.emplace().insert_or_assign(net.value(), dec("1234.5"));
            progress.gathering.add_answer(WithNextBlock<std::vector<TxRequest>>{queue.drain(), NextBlock::at(3)});
        })));
    states.emplace_back("executing, the next request costed after a failed one",
                        costed_state(inside(Stage::Executing, [](Simulator::Parts& parts, BlockInProgress& progress,
                                                                 PendingRequests& queue) {
                            parts.mem_pool.tx = queue.drain();
                            progress.next_costed = true;
                            progress.failed = 1;
                        })));
    states.emplace_back("executed", costed_state(inside(Stage::Executed, nothing)));
    return states;
}

// The observations to the end, as texts, or the failure that ends the run.
std::vector<std::string> outcome(Simulator& simulator) {
    std::vector<std::string> out;
    for (;;) {
        auto step = simulator.step();
        if (!step.ok()) {
            out.push_back(step.error().full_chain());
            return out;
        }
        if (!*step) return out;
        std::string line = std::to_string((*step)->block);
        for (const auto& [field, value] : (*step)->observables)
            line.append(" ").append(field.debug_text()).append("=").append(value ? value->to_string() : "none");
        out.push_back(std::move(line));
    }
}

// A copy and a run read back from its document, with its keys as written or in either order, write the original's
// text and go on alike to the same text. Every part of the shared state holds something.
TEST(EngineDocument, ACopyAndARestoredDocumentKeepEveryPartAndGoOnAlike) {
    const PickleReading pickles_allowed(true);  // the vault's metadata object
    for (auto& [name, original] : every_state()) {
        SCOPED_TRACE(name);
        const std::string text = written(original);
        for (const char* part :
             {R"("wallets":{"0x00000000000000000000000000000000000000aa":)", R"("user_metadata_store":{"WETH":)",
              R"("protocols":{"fixed":{"UniswapV3Native")", R"("protocol_states":{"fixed":)", R"("positions":{"0x)",
              R"("processes":)", R"("registry":{"base_parser":)"}) {
            EXPECT_NE(text.find(part), std::string::npos) << part;
        }
        Simulator copy = original.clone();
        EXPECT_EQ(written(copy), text);
        std::vector<Simulator> restored;
        for (const std::string& document :
             {text, reordered(text, KeyOrder::ascending), reordered(text, KeyOrder::descending)}) {
            restored.push_back(simulator_from_json(document).value());
            EXPECT_EQ(written(restored.back()), text);
        }
        const std::vector<std::string> copy_outcome = outcome(copy);
        EXPECT_FALSE(copy_outcome.empty());
        for (Simulator& run : restored) {
            EXPECT_EQ(outcome(run), copy_outcome);
            EXPECT_EQ(written(run), written(copy));
        }
    }
}

TEST(EngineDocument, AStoppedRunIsSavedAsStopped) {
    const PickleReading pickles_allowed(true);  // the vault's metadata object
    Simulator stopped = std::move(every_state()[1].second);
    const std::string text = written(stopped);
    EXPECT_NE(text.find(R"(,"stopped":{"block":2,"failure":"Generic error: an observer failed"}})"), std::string::npos)
        << text;
    Simulator restored = simulator_from_json(text).value();
    ASSERT_FALSE(restored.step().ok());
    EXPECT_EQ(restored.step().error().message(),
              "Simulator stopped after an error at block 2: Generic error: an observer failed");
    EXPECT_EQ(restored.current_block(), 2u);
}

TEST(EngineDocument, ARequestCostedBeforeTheStepEndedIsNotCostedAgain) {
    const PickleReading pickles_allowed(true);  // the vault's metadata object
    Simulator executing = std::move(every_state()[4].second);
    const std::string text = written(executing);
    EXPECT_NE(text.find(R"("block_in_progress":{"stage":"Executing","next_block":3,"next_costed":true,"failed":1})"),
              std::string::npos)
        << text;
    const Simulator restored = simulator_from_json(text).value();
    ASSERT_TRUE(restored.block_in_progress());
    EXPECT_TRUE(restored.block_in_progress()->next_costed);
    EXPECT_EQ(restored.block_in_progress()->failed, 1u);
}

// A generator whose saved form cannot be made (a Python object that does not pickle, say).
class Unsaveable final : public TxGenerator {
public:
    std::unique_ptr<TxGenerator> clone() const override { return std::make_unique<Unsaveable>(); }
    std::string debug_text() const override { return "Unsaveable"; }
    void write_record(record::Writer& w) const override {
        w.null();
        w.fail("cannot pickle 'generator' object");
    }
    std::string_view type_tag() const override { return "Unsaveable"; }
    GeneratorId id() const override { return GeneratorId("u"); }
    Result<WithNextBlock<std::vector<TxRequest>>, SimulatorError> next(const SimulationClock&, SharedState&,
                                                                       std::span<const TxRequest>,
                                                                       const Metrics&) override {
        return WithNextBlock<std::vector<TxRequest>>{};
    }
};

TEST(EngineDocument, AMemberThatCannotBeWrittenFailsTheDocument) {
    Simulator simulator = sample(std::make_unique<Unsaveable>());
    auto text = simulator_to_json(simulator);
    ASSERT_FALSE(text.ok());
    EXPECT_EQ(text.error().message(), "cannot pickle 'generator' object");
}

}  // namespace
}  // namespace ombrelix::simulator
