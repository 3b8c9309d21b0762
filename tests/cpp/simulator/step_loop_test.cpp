// The step loop: which blocks are worked and returned, requests executed with their costs and fees, the
// observations of a block, and how a failed step ends the run.
#include <gtest/gtest.h>

#include <limits>

#include "ombrelix/fields/actor_any_protocol_field.hpp"
#include "ombrelix/simulator/address_from_name.hpp"
#include "ombrelix/simulator/fee_rules.hpp"
#include "ombrelix/simulator/generic_payload.hpp"
#include "ombrelix/util/eip55.hpp"
#include "simulator/simulator_fixture.hpp"

namespace ombrelix::simulator {
namespace {

using namespace testing;

// The largest block number; a run without a stop ends with current_block at this value, and the
// block itself is never worked.
constexpr std::uint64_t kLast = std::numeric_limits<std::uint64_t>::max();

// Builds a simulator from the builder. If set-up fails, the test records a failure that carries
// the error's full chain of causes.
Simulator make(SimulatorBuilder b) {
    auto simulator = Simulator::setup(std::move(b));
    EXPECT_TRUE(simulator.ok()) << (simulator.ok() ? "" : simulator.error().full_chain());
    return std::move(simulator).value();
}

// A generator asked at every block it hints; `hints` maps a block to the hint given there.
std::unique_ptr<TestGenerator> hinting(std::function<NextBlock(std::uint64_t)> hint,
                                       std::shared_ptr<std::vector<std::uint64_t>>& asked) {
    // The generator is handed back so it can be moved into a builder. It keeps a record of every
    // block it was asked at, in the order asked.
    auto generator = std::make_unique<TestGenerator>();
    generator->hint = std::move(hint);
    // `asked` shares that record, so the caller can still read it after the generator has moved
    // into the simulator.
    asked = generator->asked;
    return generator;
}

// With start 100, stop 125 and interval 10, observations are counted from the start block: 100,
// 110 and 120. A generator that never hints is still asked at each of them. Working 120 through
// 125 leaves current_block one past the stop.
TEST(StepLoop, ObservationBlocksFromTheStartBlock) {
    auto b = builder(100, 125);
    b.observe_all_interval = 10;
    std::shared_ptr<std::vector<std::uint64_t>> asked;
    b.add_tx_generator(hinting([](std::uint64_t) { return NextBlock::never(); }, asked));
    Simulator simulator = make(std::move(b));
    EXPECT_EQ(observed_blocks(simulator), (std::vector<std::uint64_t>{100, 110, 120}));
    EXPECT_EQ(*asked, (std::vector<std::uint64_t>{100, 110, 120}));
    EXPECT_EQ(simulator.current_block(), 126u);
    EXPECT_FALSE(simulator.step().value().has_value());  // over, and stays over
}

// The hint given at 100 makes 103 a worked block, so the generator is asked there. 103 is not on
// the 10-block interval from 100, so no step returns it.
TEST(StepLoop, HintsAreWorkedWithoutBeingReturned) {
    auto b = builder(100, 115);
    b.observe_all_interval = 10;
    std::shared_ptr<std::vector<std::uint64_t>> asked;
    b.add_tx_generator(
        hinting([](std::uint64_t block) { return block == 100 ? NextBlock::at(103) : NextBlock::never(); }, asked));
    Simulator simulator = make(std::move(b));
    EXPECT_EQ(observed_blocks(simulator), (std::vector<std::uint64_t>{100, 110}));
    EXPECT_EQ(*asked, (std::vector<std::uint64_t>{100, 103, 110}));
}

// The generator hints the next block each time, so every block is worked. A pause is checked only
// after a block that is not an observation. An observation block is returned at once.
TEST(StepLoop, APauseEndsTheStepAfterTheBlockThatIsNoObservation) {
    auto b = builder(100, 125);
    b.observe_all_interval = 10;
    std::shared_ptr<std::vector<std::uint64_t>> asked;
    b.add_tx_generator(hinting([](std::uint64_t block) { return NextBlock::at(block + 1); }, asked));
    Simulator simulator = make(std::move(b));
    // A pause check that asks to stop at every chance it is given.
    const Simulator::PauseCheck always = [] { return true; };
    EXPECT_EQ(simulator.step(always).value()->block, 100u);  // an observation block is returned
    // Block 101 is worked, the pause ends the step with nothing returned, and the next block to
    // work is 102.
    EXPECT_FALSE(simulator.step(always).value().has_value());
    EXPECT_EQ(simulator.current_block(), 102u);
    // Without a pause check, the step runs on from 102 to the next observation block. The
    // generator is asked at every block on the way.
    EXPECT_EQ(simulator.step().value()->block, 110u);
    EXPECT_EQ(*asked, (std::vector<std::uint64_t>{100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110}));
}

// An interval of zero makes no block an observation, so stepping runs to the end and returns
// nothing. The stop block 105 is still worked, so the stop is inclusive.
TEST(StepLoop, IntervalZeroWorksTheRunAndReturnsNothing) {
    auto b = builder(100, 105);
    b.observe_all_interval = 0;
    std::shared_ptr<std::vector<std::uint64_t>> asked;
    b.add_tx_generator(hinting([](std::uint64_t block) { return NextBlock::at(block + 1); }, asked));
    Simulator simulator = make(std::move(b));
    EXPECT_TRUE(observed_blocks(simulator).empty());
    EXPECT_EQ(*asked, (std::vector<std::uint64_t>{100, 101, 102, 103, 104, 105}));
}

// A start after the stop leaves no block to work, so the first step already reports the run as
// over.
TEST(StepLoop, StartBeyondStopReturnsNothing) {
    auto b = builder(10, 5);
    Simulator simulator = make(std::move(b));
    EXPECT_FALSE(simulator.step().value().has_value());
}

// A hint for the block just worked, or earlier, is taken as the block after it. Every block from
// 100 to the stop 103 is asked once, and none is repeated.
TEST(StepLoop, HintAtOrBeforeTheBlockCountsAsTheNextBlock) {
    auto b = builder(100, 103);
    b.observe_all_interval = 0;
    std::shared_ptr<std::vector<std::uint64_t>> asked;
    b.add_tx_generator(hinting([](std::uint64_t block) { return NextBlock::at(block - 1); }, asked));
    Simulator simulator = make(std::move(b));
    EXPECT_TRUE(observed_blocks(simulator).empty());
    EXPECT_EQ(*asked, (std::vector<std::uint64_t>{100, 101, 102, 103}));
}

// The same two blocks are worked whether the stop is absent or is kLast itself. kLast - 2 and
// kLast - 1 are worked, and kLast is excluded.
TEST(StepLoop, TheLastBlockNumberIsNeverWorked) {
    for (const std::optional<std::uint64_t> stop :
         {std::optional<std::uint64_t>(), std::optional<std::uint64_t>(kLast)}) {
        auto b = builder(kLast - 2, stop);
        b.observe_all_interval = 0;
        std::shared_ptr<std::vector<std::uint64_t>> asked;
        b.add_tx_generator(hinting([](std::uint64_t block) { return NextBlock::at(block + 1); }, asked));
        Simulator simulator = make(std::move(b));
        EXPECT_FALSE(simulator.step().value().has_value());
        EXPECT_EQ(*asked, (std::vector<std::uint64_t>{kLast - 2, kLast - 1}));
    }
}

// No generator is added, so nothing asks for a later block. Block 7 is worked, and current_block
// then moves straight to kLast.
TEST(StepLoop, WithoutStopOrHintsTheRunEndsAfterTheStartBlock) {
    auto b = builder(7, std::nullopt);
    b.observe_all_interval = 0;
    Simulator simulator = make(std::move(b));
    EXPECT_FALSE(simulator.step().value().has_value());
    EXPECT_EQ(simulator.current_block(), kLast);
}

// ---- execution, fees and costs

struct Funded {
    // The simulator, alice's handle for submitting requests, and alice's address as the address
    // book gives it.
    Simulator simulator;
    ActorHandle alice;
    core::EthAddr address;
};

// alice holds 10 USDC and 1 WETH; the protocol "pool", whose fee model is `fees`, fails on requests whose
// source is "bad". `extra` is the generator after alice's, if given.
Funded funded_with(std::unique_ptr<FeeModel> fees, std::uint64_t stop = 100,
                   std::unique_ptr<TxGenerator> extra = nullptr) {
    // The stop defaults to 100, so one step works the single block 100. An interval of zero means
    // that step returns no observation.
    auto b = builder(100, stop);
    b.observe_all_interval = 0;
    NoTokenLookup lookup;
    // Balances are given in whole tokens. Later checks read them in smallest units: 10 USDC is
    // 10000000 and 1 WETH is 10^18.
    ActorHandle alice = b.add_actor(actor("alice", {{"USDC", "10"}, {"WETH", "1"}}), lookup).value();
    b.add_protocol(
        std::make_unique<ScriptedProtocol>("pool", [](const ScriptedProtocol&, SharedStateCtx&, TxRequest&& r) {
            // The script refuses a request only by its source text, so any request with source
            // "bad" fails at this protocol.
            if (r.source.view() == "bad") return Result<void, Error>(err(Error("refused")));
            return Result<void, Error>();
        }));
    b.set_fee_model(protocol_id("pool"), std::move(fees));
    if (extra) b.add_tx_generator(std::move(extra));
    Simulator simulator = make(std::move(b));
    // Looks alice up by name in the simulator's own address book, so the tests use the address
    // that wallet is filed under.
    const core::EthAddr address = *simulator.shared_state().address_book().address_of(ident("alice"));
    return {std::move(simulator), std::move(alice), address};
}

// The same with a model that gives `fees` as they stand.
Funded funded(std::vector<Fee> fees, std::uint64_t stop = 100, std::unique_ptr<TxGenerator> extra = nullptr) {
    return funded_with(std::make_unique<TestFeeModel>(std::move(fees)), stop, std::move(extra));
}

// Reads the balance in smallest units, with no decimal point. For example, 10 USDC reads as
// 10000000.
num::Decimal balance(const Funded& f, std::string_view symbol) {
    return f.simulator.shared_state().address_book().wallet(f.address)->balance(token(symbol)).inner;
}

// Both requests go through alice's one handle, so they land in a single queue of size 2. The clone
// compares equal because it shares that queue rather than holding its own.
TEST(StepLoop, QueuesWithRequestsAreThoseHandlesFilledAndAForkShares) {
    Funded f = funded({});
    EXPECT_TRUE(f.simulator.queues_with_requests().empty());
    f.alice.submit(request_for("pool", f.address, 0.0, "first"));
    f.alice.submit(request_for("pool", f.address, 0.0, "second"));
    const Simulator fork = f.simulator.clone();
    const std::vector<PendingQueue> queues = f.simulator.queues_with_requests();
    ASSERT_EQ(queues.size(), 1u);
    EXPECT_EQ(queues[0]->size(), 2u);
    EXPECT_EQ(fork.queues_with_requests(), queues);
    ASSERT_TRUE(f.simulator.step().ok());
    EXPECT_TRUE(fork.queues_with_requests().empty());  // the original's block took them from the queue they share
}

// A refused request is counted but charges nothing. Alice still holds the full 10 USDC, with no
// 1.5 USDC taken.
TEST(StepLoop, AFailedRequestIsCountedAndPaysNoFee) {
    Funded f = funded({{token("USDC"), 1.5}});
    f.alice.submit(request_for("pool", f.address, 0.0, "bad"));
    // Empties the log capture, so only the lines written during this step are searched.
    LogCapture::instance().take();
    ASSERT_TRUE(f.simulator.step().ok());
    EXPECT_EQ(balance(f, "USDC"), dec("10000000"));
    const auto lines = LogCapture::instance().take();
    const auto summary = std::find_if(lines.begin(), lines.end(), [](const auto& l) {
        // The summary for the block is written at Info level. Each skipped request gets its own
        // Warn line, naming the sender and "@pool".
        return l.message == "1 transaction(s) skipped at block 100 (state divergence)";
    });
    ASSERT_NE(summary, lines.end());
    EXPECT_EQ(summary->level, log::Level::Info);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const auto& l) {
        return l.level == log::Level::Warn && l.message.starts_with("Skipping transaction from ") &&
               l.message.ends_with("@pool (state divergence): refused");
    }));
}

// The tally sums failures and uncharged fees across blocks until take_failed_transactions empties
// it. Each kind keeps its count, its first and last block, and its first message.
TEST(StepLoop, FailedTransactionsAndUnchargedFeesAreTalliedUntilTaken) {
    auto requests = std::make_unique<TestGenerator>("requests");
    const core::EthAddr sender = address_from_name("alice");
    // Blocks 101 and 103 fail (103 twice), 102 succeeds; the requests that succeed, at 102 and 103, owe a fee of
    // 2 WETH that alice's 1 WETH cannot cover.
    requests->hint = [](std::uint64_t block) { return NextBlock::at(block + 1); };
    // This generator builds requests for alice's address directly, without going through her
    // handle.
    requests->requests = [sender](std::uint64_t block) -> Result<std::vector<TxRequest>, SimulatorError> {
        std::vector<TxRequest> out;
        if (block == 101 || block == 103) out.push_back(request_for("pool", sender, 0.0, "bad"));
        // No protocol named "nowhere" is added, and this request also fails. It brings the failure
        // count to three: one at 101 and two at 103.
        if (block == 103) out.push_back(request_for("nowhere", sender, 1.0, "bad"));
        if (block == 102 || block == 103) out.push_back(request_for("pool", sender, 2.0, "good"));
        return out;
    };
    // With stop 103, one step works 100 through 103. At 100 the generator returns no requests.
    Funded f = funded({{token("WETH"), 2.0}}, 103, std::move(requests));
    // address_from_name("alice") gives the same address the address book filed alice under.
    ASSERT_EQ(f.address, sender);
    ASSERT_TRUE(f.simulator.step().ok());

    const FailedTransactions failed = f.simulator.take_failed_transactions();
    EXPECT_EQ(failed.transactions.count, 3u);
    EXPECT_EQ(failed.transactions.first_block, 101u);
    EXPECT_EQ(failed.transactions.last_block, 103u);
    // The first message kept is the one from block 101. It is the per-request warning text without
    // the log's own framing.
    EXPECT_EQ(failed.transactions.first,
              "Skipping transaction from " + util::eip55_text(sender) + "@pool (state divergence): refused");
    // Only the two requests that succeed owe the 2 WETH fee. Neither can be paid from 1 WETH, so
    // both are tallied, at 102 and 103.
    EXPECT_EQ(failed.uncharged_fees.count, 2u);
    EXPECT_EQ(failed.uncharged_fees.first_block, 102u);
    EXPECT_EQ(failed.uncharged_fees.last_block, 103u);
    EXPECT_EQ(failed.uncharged_fees.first,
              "2 WETH from " + util::eip55_text(sender) + ": the balance of 1 WETH cannot cover it");
    // A second take right after the first finds both tallies empty.
    const FailedTransactions again = f.simulator.take_failed_transactions();
    EXPECT_EQ(again.transactions.count + again.uncharged_fees.count, 0u);
}

// A request whose sender has no wallet is noted under its source, once per source, until taken. A
// source is not noted when it is an actor's name or the generator's own walletless name. It is
// also not noted when the request failed, or when the protocol does not act for the sender.
TEST(StepLoop, SourcesOfRequestsNoWalletPaidForAreNotedOnceUntilTaken) {
    auto b = builder(100, 101);
    b.observe_all_interval = 0;
    NoTokenLookup lookup;
    ASSERT_TRUE(b.add_actor(actor("alice", {{"USDC", "10"}}), lookup).ok());
    for (const std::string_view id : {"pool", "python"}) {
        auto protocol =
            std::make_unique<ScriptedProtocol>(id, [](const ScriptedProtocol&, SharedStateCtx&, TxRequest&& r) {
                if (r.source.view() == "bad") return Result<void, Error>(err(Error("refused")));
                return Result<void, Error>();
            });
        // Only "pool" acts for the request's sender. "python" decides for itself whom a request
        // concerns, so its requests are not noted.
        protocol->acts_for_sender = id == "pool";
        b.add_protocol(std::move(protocol));
    }
    auto requests = std::make_unique<TestGenerator>("requests");
    // Requests whose source is this name are not noted, even though no wallet pays for them.
    requests->walletless = core::SharedStr("Arb");
    requests->hint = [](std::uint64_t block) { return NextBlock::at(block + 1); };
    requests->requests = [](std::uint64_t block) -> Result<std::vector<TxRequest>, SimulatorError> {
        const auto walletless = [](std::string_view source, std::string_view protocol = "pool") {
            return request_for(protocol, address_from_name(source), 0.0, source);
        };
        std::vector<TxRequest> out;
        out.push_back(walletless("alcie"));                                             // noted
        out.push_back(request_for("pool", address_from_name("alice"), 0.0, "mine"));    // alice's wallet pays
        out.push_back(request_for("pool", address_from_name("nobody"), 0.0, "alice"));  // an actor's name
        out.push_back(walletless("Arb"));             // the generator's walletless source
        out.push_back(walletless("bad"));             // failed: it ran for nobody
        out.push_back(walletless("mine", "python"));  // a protocol that decides whom it concerns
        // "alcie" comes again at 101 but is not noted twice. Only the new source "bbo" is added,
        // so two sources are noted in all.
        if (block == 101) out.push_back(walletless("bbo"));
        return out;
    };
    b.add_tx_generator(std::move(requests));
    Simulator simulator = make(std::move(b));
    ASSERT_TRUE(simulator.step().ok());

    const UnpaidSources unpaid = simulator.take_failed_transactions().unpaid;
    ASSERT_EQ(unpaid.firsts.size(), 2u);
    EXPECT_EQ(unpaid.firsts[0].source.view(), "alcie");
    EXPECT_EQ(unpaid.firsts[0].protocol, protocol_id("pool"));
    EXPECT_EQ(unpaid.firsts[0].sender, address_from_name("alcie"));
    EXPECT_EQ(unpaid.firsts[1].source.view(), "bbo");
    EXPECT_TRUE(simulator.take_failed_transactions().unpaid.firsts.empty());
}

// Both positive and negative zero are skipped without a warning or a tally. Only 1.5 USDC is
// taken: 10000000 - 1500000 = 8500000 units.
TEST(StepLoop, FeesOfASucceededRequestAreCharged) {
    // A fee of zero is nothing to charge, and says nothing. Charged: 1.5 USDC.
    Funded f = funded({{token("USDC"), 0.0}, {token("USDC"), -0.0}, {token("USDC"), 1.5}});
    f.alice.submit(request_for("pool", f.address));
    LogCapture::instance().take();
    ASSERT_TRUE(f.simulator.step().ok());
    EXPECT_EQ(balance(f, "USDC"), dec("8500000"));
    // Nothing in this step may log at Warn level, so charging a zero fee is silent.
    for (const auto& line : LogCapture::instance().take()) EXPECT_NE(line.level, log::Level::Warn) << line.message;
    EXPECT_EQ(f.simulator.failed_transactions().uncharged_fees.count, 0u);
}

// For WETH, 1.5e-18 WETH is 1.5 wei, and rounding up charges 2, leaving 10^18 - 2. The USDC case
// gives 10000000 - 840001 = 9159999.
TEST(StepLoop, FeesAreChargedInWholeSmallestUnitsRoundedUp) {
    // 0.8400000000000001 USDC is 840000.0000000001 units: the wallet pays 840001, never less than the fee.
    Funded f = funded({{token("USDC"), 0.8400000000000001}, {token("WETH"), 1.5e-18}});
    f.alice.submit(request_for("pool", f.address));
    ASSERT_TRUE(f.simulator.step().ok());
    EXPECT_EQ(balance(f, "USDC"), dec("9159999"));
    EXPECT_EQ(balance(f, "WETH"), dec("999999999999999998"));
    // The balance stays an integer count of units with scale 0, even after a fractional fee has
    // been charged.
    EXPECT_EQ(balance(f, "USDC").scale(), 0u);
}

TEST(StepLoop, GasAndConstantFeesDebitTheirExactUnits) {
    // A gas fee is the decimal product of its inputs' shortest digits, rounded up to whole units: 20 gwei for
    // 21000 gas at 2000 USDC per ether is 0.84 USDC, 840000 units, where the double product is
    // 0.8400000000000001.
    struct Case {
        // Each case owns its fee model, which is moved into a fresh simulator when the case runs.
        std::unique_ptr<FeeModel> model;
        std::string_view token;
        std::string_view left;  // alice's balance after the fee, in smallest units
    };
    // Every gas fee here uses 21000 gas. The last argument is the ether price used to convert into
    // a USDC fee.
    const auto gas = [](GasPriceModel price, std::string_view symbol, double eth_usd_price) {
        return std::make_unique<GasFee>(price, token(symbol), 21000, eth_usd_price);
    };
    // The EIP-1559 prices add up per gas: 32.5 gwei × 21000 is 0.0006825 ether, which is 1.365
    // USDC or 1365000 units. WETH fees are in ether, so the price plays no part: 0.1 gwei × 21000
    // is 2.1e12 wei.
    Case cases[] = {
        {gas(ConstantGasPrice{20.0}, "USDC", 2000.0), "USDC", "9160000"},
        {gas(Eip1559GasPrice{30.0, 2.5}, "USDC", 2000.0), "USDC", "8635000"},
        {gas(ConstantGasPrice{0.1}, "USDC", 2000.5), "USDC", "9995798"},  // 4201.05 units: 4202
        {gas(ConstantGasPrice{0.1}, "WETH", 2000.0), "WETH", "999997900000000000"},
        {gas(Eip1559GasPrice{0.1, 0.2}, "WETH", 2000.0), "WETH", "999993700000000000"},
        {std::make_unique<ConstantFee>(token("USDC"), 0.84), "USDC", "9160000"},
        {std::make_unique<ConstantFee>(token("WETH"), 0.0000063), "WETH", "999993700000000000"},
        // Below the decimal's resolution, in an input or in the product, a positive fee still costs one unit.
        {std::make_unique<ConstantFee>(token("USDC"), 1e-29), "USDC", "9999999"},
        {std::make_unique<ConstantFee>(token("WETH"), 1e-300), "WETH", "999999999999999999"},
        {std::make_unique<ConstantFee>(token("WETH"), 5e-324), "WETH", "999999999999999999"},
        {gas(ConstantGasPrice{1e-30}, "WETH", 2000.0), "WETH", "999999999999999999"},
        {gas(ConstantGasPrice{1e-20}, "USDC", 1e-5), "USDC", "9999999"},  // 2.1e-30 USDC
        // A fee of zero costs nothing.
        {std::make_unique<ConstantFee>(token("USDC"), 0.0), "USDC", "10000000"},
        {gas(ConstantGasPrice{0.0}, "WETH", 2000.0), "WETH", "1000000000000000000"},
    };
    // Each case gets its own simulator and alice, so one case's charges never carry into the next.
    for (Case& c : cases) {
        Funded f = funded_with(std::move(c.model));
        f.alice.submit(request_for("pool", f.address));
        ASSERT_TRUE(f.simulator.step().ok());
        EXPECT_EQ(balance(f, c.token), dec(c.left)) << c.token << " " << c.left;
    }
}

// Each fee that cannot be charged leaves both balances untouched. It gives exactly one Warn line
// from the simulator and one tallied entry at block 100. The tallied text is the warning without
// "Fee of " and " not charged to ".
TEST(StepLoop, FeesThatCannotBeChargedAreLoggedAndTallied) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        Fee fee;
        // The texts print 1e300 as its full digits, a 1 followed by 300 zeros, and 10.000001
        // without an exponent.
        std::string amount;  // as the texts give it
        std::string why;
        bool walletless_sender = false;
    };
    const Case cases[] = {
        {{token("WETH"), 2.0}, "2 WETH", "the balance of 1 WETH cannot cover it"},
        {{token("USDC"), 10.000001}, "10.000001 USDC", "the balance of 10 USDC cannot cover it"},
        {{token("USDC"), nan}, "NaN USDC", "the amount is not a finite number"},
        {{token("USDC"), inf}, "inf USDC", "the amount is not a finite number"},
        {{token("USDC"), -inf}, "-inf USDC", "the amount is not a finite number"},
        {{token("USDC"), -1.0}, "-1 USDC", "the amount is negative"},
        {{token("USDC"), 1e300}, "1" + std::string(300, '0') + " USDC", "the amount is more than a wallet can hold"},
        {{token("DAI"), 1.0}, "1 DAI", "the sender's wallet has no metadata for DAI"},
        {{token("USDC"), 1.0}, "1 USDC", "the sender has no wallet", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount + ": " + c.why);
        Funded f = funded({c.fee});
        // alice's handle still submits the request, but with the sender "nobody", an address that
        // has no wallet.
        const core::EthAddr sender = c.walletless_sender ? address_from_name("nobody") : f.address;
        f.alice.submit(request_for("pool", sender));
        LogCapture::instance().take();
        ASSERT_TRUE(f.simulator.step().ok());
        EXPECT_EQ(balance(f, "USDC"), dec("10000000"));
        EXPECT_EQ(balance(f, "WETH"), dec("1000000000000000000"));

        std::vector<std::string> warnings;
        for (const auto& line : LogCapture::instance().take()) {
            // Only warnings from the simulator's own log target are compared, so warnings from
            // other targets cannot disturb the match.
            if (line.level == log::Level::Warn && line.target == "simulator::simulator") {
                warnings.push_back(line.message);
            }
        }
        const std::string to = util::eip55_text(sender);
        EXPECT_EQ(warnings, std::vector<std::string>{"Fee of " + c.amount + " not charged to " + to + ": " + c.why});
        const FailedTransactions failed = f.simulator.take_failed_transactions();
        EXPECT_EQ(failed.transactions.count, 0u);
        EXPECT_EQ(failed.uncharged_fees.count, 1u);
        EXPECT_EQ(failed.uncharged_fees.first_block, 100u);
        EXPECT_EQ(failed.uncharged_fees.first, c.amount + " from " + to + ": " + c.why);
    }
}

// A protocol with a cost model has requests adjusted, using draws from the simulator's own
// generator, before its script sees them. The two requests differ only in their source text.
TEST(StepLoop, ExecutionCostsAdjustRequestsWithTheSimulatorsGenerator) {
    auto b = builder(100, 100);
    b.observe_all_interval = 0;
    NoTokenLookup lookup;
    ActorHandle alice = b.add_actor(actor("alice"), lookup).value();
    auto seen = std::make_shared<std::vector<std::pair<std::string, double>>>();
    b.add_protocol_with_cost_model(
        std::make_unique<ScriptedProtocol>("pool",
                                           [seen](const ScriptedProtocol&, SharedStateCtx&, TxRequest&& r) {
                                               seen->emplace_back(std::string(r.source.view()), r.order);
                                               return Result<void, Error>();
                                           }),
        ExecutionCostModel(std::make_unique<DrawingEstimator>(), std::make_unique<OrderTransformer>()));
    Simulator simulator = make(std::move(b));
    // A copy of the simulator's generator taken before the step, so the test can predict the value
    // it draws.
    util::PcgRng expected = simulator.rng();
    alice.submit(request_for("pool", core::EthAddr{}, 5.0, "untouched"));
    alice.submit(request_for("pool", core::EthAddr{}, 5.0, "costed"));
    ASSERT_TRUE(simulator.step().ok());
    ASSERT_EQ(seen->size(), 2u);
    EXPECT_EQ((*seen)[0], (std::pair<std::string, double>("untouched", 5.0)));
    // The first request reaches the script with its order of 5.0 unchanged. The second gets the
    // first value drawn from the copied generator.
    EXPECT_EQ((*seen)[1], (std::pair<std::string, double>("costed", expected.next_f64())));
    // Afterwards the simulator's generator equals the copy advanced once, so the step drew exactly
    // one value.
    EXPECT_EQ(simulator.rng(), expected);
}

// ---- observations

TEST(StepLoop, CollectAllAcceptsEqualRepeatsOnly) {
    // In collect-all mode, two generators giving one field must agree as decimals, so 1.5 and 1.50
    // pass. Both absent also pass. Any other pair fails the step with a message naming the field.
    struct Case {
        std::optional<std::string> first, second;
        std::optional<std::string> message;
    };
    const std::vector<Case> cases{
        {"1.5", "1.50", std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt},
        {"1.5", "2", " is defined twice with values 1.5 and 2"},
        {"1.5", std::nullopt, " is defined twice with values 1.5 and NaN"},
    };
    for (const Case& c : cases) {
        auto b = builder(100, 100);
        b.observe_all_interval = 1;
        NoTokenLookup lookup;
        (void)b.add_actor(actor("alice"), lookup).value();
        // Two observable generators publish one field (alice's pnl, which the core generator leaves alone),
        // parsed once the simulator's registry knows alice.
        auto pnl = std::make_shared<std::optional<fields::SimulationField>>();
        for (const auto& value : {c.first, c.second}) {
            auto generator = std::make_unique<TestGenerator>();
            generator->observable = true;
            generator->values = [pnl, value](std::uint64_t) -> Result<ObservedValues, Error> {
                ObservedValues values;
                // A value that is not given is published as an empty optional. The error text
                // prints it as NaN.
                values.emplace(pnl->value(), value ? std::optional(dec(*value)) : std::nullopt);
                return values;
            };
            b.add_tx_generator(std::move(generator));
        }
        Simulator simulator = make(std::move(b));
        // The field can only be parsed once the simulator exists. It is written into the shared
        // slot, which the generators read when the step asks for values.
        const auto field = parse_field(simulator, "alice.all.pnl");
        *pnl = field;
        auto step = simulator.step();
        if (!c.message) {
            ASSERT_TRUE(step.ok()) << step.error().full_chain();
            continue;
        }
        ASSERT_FALSE(step.ok());
        EXPECT_EQ(step.error().message(), "metric " + field.debug_text() + *c.message);
    }
}

// A consumer is given, at each block, the fields it names as they stood at the previous block. For
// block 100 the holdings series holds one entry, at block 99.
TEST(StepLoop, ConsumersGetTheirFieldsAtThePreviousBlock) {
    auto b = builder(100, 102);
    b.observe_all_interval = 0;
    // Plan mode: only what an actor or a consumer names is computed.
    b.collect_all_observables = false;
    NoTokenLookup lookup;
    (void)b.add_actor(actor("alice", {{"USDC", "10"}}, {"alice.all.wallet_holdings:{token=\"USDC\"}"}), lookup).value();
    auto consumer = std::make_unique<TestGenerator>("consumer");
    consumer->consumer = true;
    consumer->required_names = {"alice.all.net_position"};
    auto inputs = consumer->inputs;
    b.add_tx_generator(std::move(consumer));
    Simulator simulator = make(std::move(b));
    ASSERT_TRUE(simulator.step().ok());
    ASSERT_EQ(inputs->size(), 3u);  // the actor's hint keeps every block worked
    const auto holdings = parse_field(simulator, "alice.all.wallet_holdings:{token=\"USDC\"}");
    const auto net = parse_field(simulator, "alice.all.net_position");
    for (std::size_t i = 0; i < 3; ++i) {
        const Metrics& metrics = (*inputs)[i];
        ASSERT_NE(metrics.find(holdings), nullptr);
        // At step i the block worked is 100 + i, and the only entry in the series is for 99 + i.
        EXPECT_EQ(*metrics.find(holdings), (MetricSeries{{99 + i, dec("10")}}));
        ASSERT_NE(metrics.find(net), nullptr);
        EXPECT_EQ(metrics.find(net)->front().value, dec("10"));
    }
}

// Plan mode computes only the aggregates someone names. Alice names her total holding, so it is
// observed, and bob's is left out because nobody names it.
TEST(StepLoop, PlanModeComputesOnlyRequiredAggregates) {
    auto b = builder(100, 100);
    b.observe_all_interval = 1;
    b.collect_all_observables = false;
    NoTokenLookup lookup;
    (void)b.add_actor(actor("alice", {{"USDC", "10"}}, {"alice.all.total_holding"}), lookup).value();
    (void)b.add_actor(actor("bob", {{"USDC", "3"}}), lookup).value();
    Simulator simulator = make(std::move(b));
    const auto observed = simulator.step().value().value();
    EXPECT_EQ(observed.block, 100u);
    const auto alice_total = parse_field(simulator, "alice.all.total_holding");
    ASSERT_TRUE(observed.observables.contains(alice_total));
    EXPECT_EQ(observed.observables.at(alice_total), dec("10"));
    EXPECT_FALSE(observed.observables.contains(parse_field(simulator, "bob.all.total_holding")));
}

// In collect-all mode, each actor's total holding is its own balance, counted once: 10 for alice
// and 3 for bob. Bob's total fees are 0 because no fee was charged.
TEST(StepLoop, ActorsAddedOneByOneCountTheirNetPositionOnce) {
    auto b = builder(100, 100);
    b.observe_all_interval = 1;
    NoTokenLookup lookup;
    (void)b.add_actor(actor("alice", {{"USDC", "10"}}), lookup).value();
    (void)b.add_actor(actor("bob", {{"USDC", "3"}}), lookup).value();
    Simulator simulator = make(std::move(b));
    const auto observed = simulator.step().value().value();
    EXPECT_EQ(observed.observables.at(parse_field(simulator, "alice.all.total_holding")), dec("10"));
    EXPECT_EQ(observed.observables.at(parse_field(simulator, "bob.all.total_holding")), dec("3"));
    EXPECT_EQ(observed.observables.at(parse_field(simulator, "bob.all.total_fees")), dec("0"));
}

// Observers of one kind answer alike: set-up describes one of them and an observation asks one, in either mode.
// Where an observer of its own answers a field between two of them, the later one's answer still counts last.
TEST(StepLoop, ObserversOfOneKindAreDescribedAndAskedOnce) {
    // An observer's kind and the single value it answers with. An empty kind gives the observer a
    // kind of its own.
    struct Observer {
        std::string kind;
        const char* value;
    };
    const std::vector<Observer> alike{{"same", "1"}, {"same", "1"}, {"same", "1"}};
    // The middle observer answers 2, but the later "same" answer counts last, so the field ends at
    // 1.
    const std::vector<Observer> interleaved{{"same", "1"}, {"", "2"}, {"same", "1"}};
    for (const bool collect_all : {true, false}) {
        for (const auto* observers : {&alike, &interleaved}) {
            if (collect_all && observers == &interleaved) continue;  // there two answers of one field fail
            SCOPED_TRACE(std::string(collect_all ? "collect all" : "plan") + (observers == &alike ? ", alike" : ""));
            auto b = builder(100, 100);
            b.observe_all_interval = 1;
            b.collect_all_observables = collect_all;
            NoTokenLookup lookup;
            (void)b.add_actor(actor("alice", {}, {"alice.all.pnl"}), lookup).value();
            auto pnl = std::make_shared<std::optional<fields::SimulationField>>();
            std::vector<std::shared_ptr<std::vector<std::uint64_t>>> observed;
            // One counter per generator for how often set-up described it, next to the blocks each
            // one was asked to observe at.
            std::vector<std::shared_ptr<int>> described;
            for (const Observer& o : *observers) {
                auto generator = std::make_unique<TestGenerator>();
                generator->observable = true;
                generator->kind = o.kind;
                generator->description = [](const fields::SimulatorRegistry&) {
                    fields::ObservableDescription description;
                    // Each description names the protocol identifier "all".
                    description.protocol_ids.push_back(core::IdentifierOrAddr::create("all").value());
                    return description;
                };
                generator->values = [pnl,
                                     value = std::string(o.value)](std::uint64_t) -> Result<ObservedValues, Error> {
                    ObservedValues values;
                    values.emplace(pnl->value(), dec(value));
                    return values;
                };
                observed.push_back(generator->observed_at);
                described.push_back(generator->described);
                b.add_tx_generator(std::move(generator));
            }
            Simulator simulator = make(std::move(b));
            *pnl = parse_field(simulator, "alice.all.pnl");
            const auto step = simulator.step();
            ASSERT_TRUE(step.ok()) << step.error().full_chain();
            EXPECT_EQ(step->value().observables.at(**pnl), dec("1"));
            // Only the first observer of the kind is described. It is asked twice, and the third
            // is neither described nor asked.
            EXPECT_EQ(*described[0], 1);
            EXPECT_EQ(observed[0]->size(), 2u);  // alice's inputs at block 99, then the observation
            EXPECT_EQ(*described[2], 0);
            EXPECT_EQ(observed[2]->size(), 0u);
        }
    }
}

// ---- failures

TEST(StepLoop, AFailureAfterTheOracleStopsTheSimulator) {
    auto b = builder(100, 200);
    auto failing = std::make_unique<TestGenerator>("broken");
    failing->requests = [](std::uint64_t block) -> Result<std::vector<TxRequest>, SimulatorError> {
        // Every call fails with BlockNotFound for the block asked, so the run fails at the start
        // block 100.
        return err(SimulatorError::BlockNotFound{block});
    };
    b.add_tx_generator(std::move(failing));
    Simulator simulator = make(std::move(b));
    auto first = simulator.step();
    ASSERT_FALSE(first.ok());
    const std::string text = first.error().full_chain();
    EXPECT_NE(text.find("BlockNotFound(100)"), std::string::npos) << text;
    // The failed block is not counted as worked, so current_block stays at 100.
    EXPECT_EQ(simulator.current_block(), 100u);
    auto again = simulator.step();
    ASSERT_FALSE(again.ok());
    // The second error adds a prefix naming the block, followed by the first error's full chain.
    EXPECT_EQ(again.error().message(), "Simulator stopped after an error at block 100: " + text);
}

}  // namespace
}  // namespace ombrelix::simulator
