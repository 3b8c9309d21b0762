/*
 * Checks SharedState::execute_transaction. A transaction that returns an error or throws an
 * InternalFault leaves wallets and protocol states as they were, while a successful one keeps its
 * changes. It also checks the error and log texts, letter-case matching of address ids, the fault
 * texts for broken invariants, TxRequest payload access and building from JSON, and that debug
 * text hides the data client. The fixture gives alice 10 USDC and 1 DAI; each test adds
 * ScriptedProtocols whose scripts change state through the context they receive. The
 * static_asserts check at compile time that tests cannot write the state around the shared state.
 */
#include <gtest/gtest.h>

#include "ombrelix/simulator/address_from_name.hpp"
#include "ombrelix/simulator/generic_payload.hpp"
#include "ombrelix/simulator/tx_request_from_json.hpp"
#include "ombrelix/uniswap_v3/pool/pool_state.hpp"
#include "ombrelix/util/eip55.hpp"
#include "simulator/engine_fixture.hpp"
#include "uniswap_v3/pool_fixture.hpp"

namespace ombrelix::simulator {
namespace {

using namespace testing;

// The wallets and the protocol states change only through the shared state's own operations: they cannot be
// assigned or reached for writing, and only the shared state opens a transaction's context over them.
template <class S>
concept LoggedStateWritable = requires(S& s, AddressBook book) { s.address_book = book; } || requires(S& s) {
    s.address_book().wallets.clear();
} || requires(S& s) { s.protocol_states.clear(); } || requires(S& s) { s.protocol_states().clear(); };
static_assert(!LoggedStateWritable<SharedState>);
// A context cannot be built by hand, either from a shared state plus two change logs or from a
// shared state alone.
static_assert(!std::is_constructible_v<SharedStateCtx, SharedState&, core::ChangeLog<AddressBookChange>&,
                                       core::ChangeLog<ProtocolStatesChange>&>);
static_assert(!std::is_constructible_v<SharedStateCtx, SharedState&>);

class ExecuteTransaction : public ::testing::Test {
protected:
    // take() drains the log lines written by insert_wallet, so each test sees only the lines from
    // its own steps.
    void SetUp() override {
        alice = address_from_name("alice");
        shared.insert_wallet(alice, Wallet::from_holdings({{token("USDC"), dec("10")}, {token("DAI"), dec("1")}},
                                                          {{token("USDC"), metadata("USDC", 6)}}, {}, ident("alice")));
        LogCapture::instance().take();
    }

    void add(std::string_view id, ScriptedProtocol::Script script, std::unique_ptr<ProtocolState> first = nullptr) {
        shared.add_protocol(std::make_unique<ScriptedProtocol>(id, std::move(script), std::move(first)));
    }
    // Reads the "pool" state through the read-only view; get_protocol throws InternalFault when
    // the id is unknown or the state has another type.
    const CounterState& pool_state() const { return shared.as_ref().get_protocol<CounterState>(protocol_id("pool")); }
    Result<void, Error> run(std::string_view protocol) {
        // Every run sends a request from alice with the fixture's default time and the fixed
        // number 7.
        return shared.execute_transaction(time, 7, request_for(protocol, alice));
    }

    SharedState shared = make_shared_state();
    SimulationTime time;
    core::EthAddr alice;
};

// Credits a token the wallet lacks, rewrites a balance, removes one pool entry, adds another, changes the
// counter several times, and ends with `outcome`.
ScriptedProtocol::Script busy_script(const core::EthAddr& sender, Result<void, Error> (*outcome)()) {
    // Three successive USDC writes and two counter writes leave several records for the same slot.
    // Undoing them must bring back the starting values, such as USDC 10 and counter 3, not an
    // intermediate one.
    return [sender, outcome](const ScriptedProtocol& self, SharedStateCtx& ctx, TxRequest&&) -> Result<void, Error> {
        auto wallet = ctx.wallet_mut(sender);
        EXPECT_TRUE(wallet.has_value());
        EXPECT_TRUE(Wallet::collect_into(*wallet, token("WETH"), amount("5"), "UniswapV3 collect wallet").ok());
        Wallet::set_value(*wallet, token("USDC"), amount("1"));
        Wallet::set_value(*wallet, token("USDC"), amount("2"));
        Wallet::set_value(*wallet, token("USDC"), amount("3"));
        auto state = ctx.get_protocol_mut<CounterState>(self);
        state.set_field<&lift_counter_value>(&CounterState::value, 11);
        state.set_field<&lift_counter_value>(&CounterState::value, 12);
        auto entries = state.field<&lift_counter_entries>(&CounterState::entries);
        entries.remove("old");
        entries.insert("new", 1);
        // Reading through the context shows the latest write is visible inside the transaction
        // before it finishes.
        EXPECT_EQ(ctx.get_protocol<CounterState>(self.id()).value, 12);
        return outcome();
    };
}

TEST_F(ExecuteTransaction, AFailedTransactionLeavesNoTrace) {
    CounterState start;
    start.value = 3;
    start.entries.emplace("old", 9);
    // The start state is value 3 with entries {"old": 9}. The script removes "old", adds "new",
    // sets the counter to 12 and then fails with "LOK", so every kind of record has to be undone.
    add("pool", busy_script(alice, [] { return Result<void, Error>(err(Error("LOK"))); }), make_protocol_state(start));
    const AddressBook book_before = shared.address_book();

    const auto result = run("pool");
    ASSERT_FALSE(result.ok());
    // The error context is built from alice's checksummed address and the protocol id.
    const std::string context = "Skipping transaction from " + util::eip55_text(alice) + "@pool (state divergence)";
    EXPECT_EQ(result.error().full_chain(), context + ": LOK");
    EXPECT_EQ(shared.address_book(), book_before);
    EXPECT_EQ(pool_state(), start);

    const auto lines = LogCapture::instance().take();
    std::vector<std::string> kept;
    // Wallet log lines are filtered out because the wallet operations log too; exactly two lines
    // remain, the Execute line and the error line.
    for (const auto& line : lines) {
        if (line.target != "simulator::wallet") kept.push_back(line.target + " " + line.message);
    }
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0], "simulator::simulator Execute: " + request_for("pool", alice).debug_text());
    EXPECT_EQ(kept[1], "simulator::shared_state Error during transaction: " + context + ": LOK");
}

TEST_F(ExecuteTransaction, SuccessKeepsItsChangesAndALaterFailureUndoesOnlyItsOwn) {
    // "pool" succeeds and keeps its changes. "fails" then edits the same wallet and pool state
    // before erroring, and only its own edits must disappear.
    add("pool", busy_script(alice, [] { return Result<void, Error>(); }));
    add("fails", [this](const ScriptedProtocol&, SharedStateCtx& ctx, TxRequest&&) -> Result<void, Error> {
        auto wallet = ctx.wallet_mut(alice);
        Wallet::set_value(*wallet, token("USDC"), amount("99"));
        auto state = ctx.get_protocol_mut<CounterState>(protocol_id("pool"));
        state.set_field<&lift_counter_value>(&CounterState::value, 100);
        return err(Error("late failure"));
    });
    ASSERT_TRUE(run("pool").ok());
    const AddressBook after_success = shared.address_book();
    const CounterState state_after_success = pool_state();
    // WETH was not in the wallet before, so a balance of 5 shows the credit from collect_into was
    // kept.
    EXPECT_EQ(shared.address_book().wallet(alice)->balance(token("WETH")).inner, dec("5"));
    // 12 is the later of the two counter writes.
    EXPECT_EQ(state_after_success.value, 12);

    EXPECT_FALSE(run("fails").ok());
    EXPECT_EQ(shared.address_book(), after_success);
    EXPECT_EQ(pool_state(), state_after_success);
}

TEST_F(ExecuteTransaction, AFaultInsideTheProtocolUndoesWhatItChanged) {
    add("pool", [this](const ScriptedProtocol& self, SharedStateCtx& ctx, TxRequest&&) -> Result<void, Error> {
        auto wallet = ctx.wallet_mut(alice);
        Wallet::set_value(*wallet, token("USDC"), amount("99"));
        auto state = ctx.get_protocol_mut<CounterState>(self);
        state.set_field<&lift_counter_value>(&CounterState::value, 100);
        // panic throws InternalFault out of the script, and the checks below show the rollback
        // also happens on this exception path.
        panic("broken invariant");
    });
    const AddressBook before = shared.address_book();
    const CounterState state_before = pool_state();

    EXPECT_THROW((void)run("pool"), InternalFault);
    EXPECT_EQ(shared.address_book(), before);
    EXPECT_EQ(pool_state(), state_before);
    // The checkpoint is closed: the next transaction runs and keeps its changes.
    add("ok", [this](const ScriptedProtocol&, SharedStateCtx& ctx, TxRequest&&) -> Result<void, Error> {
        auto wallet = ctx.wallet_mut(alice);
        Wallet::set_value(*wallet, token("USDC"), amount("7"));
        return {};
    });
    // The later success proves the failed transaction left nothing open that would swallow or undo
    // this one's change.
    ASSERT_TRUE(run("ok").ok());
    EXPECT_EQ(shared.address_book().wallet(alice)->balance(token("USDC")).inner, dec("7"));
}

TEST_F(ExecuteTransaction, PoolStateChangesAreUndone) {
    using uniswap_v3::UniswapV3State;
    add(
        "native",
        [](const ScriptedProtocol& self, SharedStateCtx& ctx, TxRequest&&) -> Result<void, Error> {
            // Uses a real pool state instead of CounterState; both the liquidity write and the
            // tick insert must be undone.
            auto pool = ctx.get_protocol_mut<UniswapV3State>(self);
            pool.set_liquidity(uniswap_v3::testing::u128("1000"));
            auto ticks = pool.ticks();
            ticks.insert(60, uniswap_v3::Tick{});
            return err(Error("SPL"));
        },
        make_protocol_state(uniswap_v3::testing::fresh_pool()));
    EXPECT_EQ(run("native").error().full_chain(),
              "Skipping transaction from " + util::eip55_text(alice) + "@native (state divergence): SPL");
    // Compares against a newly built fresh pool, so the whole pool state must equal its start
    // value.
    EXPECT_EQ(shared.as_ref().get_protocol<UniswapV3State>(protocol_id("native")), uniswap_v3::testing::fresh_pool());
}

TEST_F(ExecuteTransaction, AMissingProtocolChangesNothing) {
    const AddressBook before = shared.address_book();
    // No protocol is registered under "nowhere". The error names the request's source, "alice",
    // rather than the address.
    const auto result = run("nowhere");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().full_chain(),
              "Transaction created by alice requested protocol nowhere that doesn't exist");
    EXPECT_EQ(shared.address_book(), before);
    const auto lines = LogCapture::instance().take();
    // Exactly one line is logged, so the Execute line seen in the other tests does not appear for
    // a missing protocol.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].message,
              "Error during transaction: Transaction created by alice requested protocol nowhere that doesn't exist");
}

TEST_F(ExecuteTransaction, AddressIdsMatchInAnyLetterCase) {
    const std::string upper = "0xABCDEF0123456789ABCDEF0123456789ABCDEF01";
    std::string lower = upper;
    // Lowercases everything after the "0x" prefix, so the letters A–F become a–f and the digits
    // stay as they are.
    std::transform(lower.begin() + 2, lower.end(), lower.begin() + 2, [](char c) { return std::tolower(c); });
    add(upper, [](const ScriptedProtocol&, SharedStateCtx&, TxRequest&&) -> Result<void, Error> { return {}; });
    EXPECT_TRUE(run(lower).ok());
    // The state came from new_state's default CounterState, so a value of 0 shows the lowercase id
    // reached the state registered under the uppercase one.
    EXPECT_EQ(shared.as_ref().get_protocol<CounterState>(protocol_id(lower)).value, 0);
}

TEST_F(ExecuteTransaction, BrokenInvariantsAreInternalFaults) {
    // The protocol holds an EmptyState, so asking for it as a CounterState is a type mismatch that
    // throws; an unknown id throws too.
    add(
        "empty", [](const ScriptedProtocol&, SharedStateCtx&, TxRequest&&) -> Result<void, Error> { return {}; },
        make_protocol_state(core::EmptyState{}));
    try {
        (void)shared.as_ref().get_protocol<CounterState>(protocol_id("empty"));
        FAIL() << "no fault";
    } catch (const InternalFault& fault) {
        EXPECT_EQ(fault.text(), "protocols should always exist in shared state if they exist in the simulator");
    }
    EXPECT_THROW((void)shared.as_ref().get_protocol<CounterState>(protocol_id("unknown")), InternalFault);

    const auto empty = make_protocol_state(core::EmptyState{});
    // Reverting an EmptyState with its own change type succeeds, while a CounterChange throws the
    // quoted unreachable-code fault.
    empty->revert(core::BoxedChange::box(core::EmptyStateChange{}));
    try {
        empty->revert(core::BoxedChange::box(CounterChange{CounterChange::Value{1}}));
        FAIL() << "no fault";
    } catch (const InternalFault& fault) {
        EXPECT_EQ(fault.text(),
                  "internal error: entered unreachable code: failed to revert, expected change of type "
                  "simulator::empty_state::EmptyStateChange, this should be unreachable, there is a big problem "
                  "somewhere");
    }
}

TEST(TxRequest, PayloadAsGivesTheRequestBackForAnotherType) {
    TxRequest request = request_for("pool", address_from_name("bob"), 2.5, "bob");
    request.payload = make_payload(GenericPayload{ident("swap"), {}});
    // A payload_as of the wrong type fails with the request itself as the error, so it can be
    // tried again with another type. Order, source and sender come through unchanged.
    auto wrong = std::move(request).payload_as<CounterState>();
    ASSERT_FALSE(wrong.ok());
    TxRequest back = std::move(wrong).error();
    auto right = std::move(back).payload_as<GenericPayload>();
    ASSERT_TRUE(right.ok());
    EXPECT_EQ(right->payload.name.text(), "swap");
    EXPECT_EQ(right->order, 2.5);
    EXPECT_EQ(right->source.view(), "bob");
    EXPECT_EQ(right->sender, address_from_name("bob"));
}

TEST(TxRequest, APayloadIsReachedAsItsTypeWhereItLies) {
    TxRequest request = request_for("pool", address_from_name("bob"), 2.5, "bob");
    request.payload = make_payload(GenericPayload{ident("swap"), {}});
    // get_if returns nullptr on a type mismatch and works through both const and non-const access.
    EXPECT_EQ(request.payload->get_if<CounterState>(), nullptr);
    const TxRequestPayload& seen = *request.payload;
    EXPECT_EQ(seen.get_if<CounterState>(), nullptr);
    ASSERT_NE(seen.get_if<GenericPayload>(), nullptr);
    EXPECT_EQ(seen.get_if<GenericPayload>()->name.text(), "swap");
    // The non-const pointer writes into the stored payload, as json_value's "mint" shows.
    GenericPayload* changed = request.payload->get_if<GenericPayload>();
    ASSERT_NE(changed, nullptr);
    changed->name = ident("mint");
    EXPECT_EQ(record::to_json(request.payload->json_value()).value(), R"({"name":"mint","args":{}})");
}

TEST(TxRequest, FromJsonValue) {
    // The output keeps the args key order z then a, and the nested array unchanged.
    const auto value = record::from_json<record::Value>(R"({"name":"swap","args":{"z":1,"a":[true,null]}})").value();
    auto built = tx_request_from_json<GenericPayload>(protocol_id("pool"), core::SharedStr("alice"),
                                                      address_from_name("alice"), 0.0, value);
    ASSERT_TRUE(built.ok());
    EXPECT_EQ(built->payload->type_tag(), "GenericPayload");
    EXPECT_EQ(record::to_json(built->payload->json_value()).value(),
              R"({"name":"swap","args":{"z":1,"a":[true,null]}})");

    const auto bad = record::from_json<record::Value>(R"({"nme": "swap", "args": {}})").value();
    auto refused = tx_request_from_json<GenericPayload>(protocol_id("pool"), core::SharedStr("alice"),
                                                        address_from_name("alice"), 0.0, bad);
    ASSERT_FALSE(refused.ok());
    // A misspelled key fails. The message carries the input re-serialised as compact JSON, and the
    // single cause names the missing field.
    EXPECT_EQ(refused.error().message(), R"(value: {"nme":"swap","args":{}})");
    EXPECT_EQ(refused.error().causes(), (std::vector<std::string>{"missing field `name`"}));
}

// A data client that carries a key field, so the test can check that debug text never prints the
// client's contents.
class KeyedClient final : public DataLibraryClient {
public:
    Result<std::optional<std::vector<ExchangeRate>>, Error> pool_exchange_rates(const Asset&, std::uint64_t,
                                                                                std::uint64_t,
                                                                                std::stop_token) const override {
        // Returns an empty optional, meaning no rates, rather than an error.
        return std::optional<std::vector<ExchangeRate>>();
    }
    std::string api_key = "very-secret-key";
};

TEST(SharedState, DebugTextNeverShowsTheDataClient) {
    // Copies the parts of a fresh state and swaps in the keyed client before building a new shared
    // state.
    SharedState::Parts parts = make_shared_state().parts();
    parts.dalvorin_client = std::make_shared<KeyedClient>();
    const SharedState shared(std::move(parts));
    const std::string text = shared.debug_text();
    // Debug text shows only a fixed placeholder for the client; searching for "secret" checks that
    // no part of the key leaks.
    EXPECT_NE(text.find("dalvorin_client: Some(DalvorinClient)"), std::string::npos) << text;
    EXPECT_EQ(text.find("secret"), std::string::npos);
}

}  // namespace
}  // namespace ombrelix::simulator
