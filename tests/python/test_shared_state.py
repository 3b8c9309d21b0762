"""The shared-state views a Python generator (MutSharedState) and protocol (RevertibleSharedState) get during a
run: wallets by address, inserted for good or inside the transaction, their metadata objects, actors' addresses."""
import pytest

import ombrelix
from module_errors import raises_module_error
from ombrelix import TokenMetadata, Wallet
from ombrelix.state import StateCERC20
from simulation_run import new_builder, run_calls

ALICE = "0x1b1B569BC799682257848A97973a27aB021a4CA1"
OTHER = "0x" + "cd" * 20


def alice():
    return ombrelix.ActorBuilder("alice").with_balance("USDC", 10)


def a_wallet(actor="bob", metadata=None):
    return Wallet({"USDC": 5}, metadata or {"USDC": TokenMetadata("USD Coin", "USDC", 6)}, [], actor)


def test_wallets_by_address_in_any_letter_case():
    def reads(clock, state, metrics):
        texts = [ALICE, ALICE.lower(), ALICE.upper().replace("0X", "0x"), ALICE[2:], ALICE[2:].upper()]
        return ([state.get_wallet(t).get_balance_of("USDC") for t in texts], state.get_wallet(OTHER),
                state.list_wallets(), state.actor_name_to_addr("alice"), state.actor_name_to_addr("bob"),
                state.actor_name_to_addr("1a"), type(state).__name__)

    (result,), _ = run_calls([1], reads, actors=[alice()])
    assert result == ([10_000_000] * 5, None, [ALICE], ALICE, None, None, "MutSharedState")


# The generator "calls" sends requests of its own, from an address without a wallet: their fees are warned of.
@pytest.mark.filterwarnings("ignore:1 fee could not be charged.*the sender has no wallet:RuntimeWarning")
def test_a_charged_fee_shows_in_the_wallet_views():
    # 21000 gas at 20 gwei and 2000 USDC per ether: 0.84 USDC, charged as 840000 units.
    builder = new_builder(0, 1)
    builder.set_fee_model("p", ombrelix.fee.FeeModel.gas(21000, ombrelix.fee.GasPriceModel.constant(20.0), 2000.0))
    builder.add_actor(alice()).submit_tx(ombrelix.TxRequest("p", "alice", ALICE, None))

    def reads(clock, state, metrics):
        wallet = state.get_wallet(ALICE)
        return wallet.get_balance_of("USDC"), wallet.holdings["USDC"], wallet.holdings.items()

    results, _ = run_calls([1], reads, on_execute=lambda clock, state, tx: "executed", builder=builder)
    assert results == ["executed", (9_160_000, 9_160_000, [("USDC", 9_160_000)]), "executed"]


@pytest.mark.parametrize("text", ["0X" + ALICE[2:], ALICE[:-1], ALICE + "0"])
def test_refused_addresses(text):
    def refusals(clock, state, metrics):
        with raises_module_error("PyWalletError", match=f"^wallet: EthAddr conversion error: {text}$"):
            state.get_wallet(text)
        with raises_module_error("ParseAddrError", match="^Parsing error: field `0` parse failed.$"):
            state.insert_wallet(text, a_wallet())
        with raises_module_error("PyWalletError", match="^wallet: Uninitialized Wallet constructor without set_state$"):
            state.insert_wallet(OTHER, Wallet())
        return state.get_wallet(OTHER)

    assert run_calls([1], refusals)[0] == [None]


def test_a_generator_inserts_for_good():
    def insert(clock, state, metrics):
        if clock.current_block() == 1:
            return (state.insert_wallet(OTHER, a_wallet()), state.insert_wallet(OTHER, a_wallet("carol")).actor_name)
        return state.get_wallet(OTHER).actor_name

    results, _ = run_calls([1, 2], insert)
    assert results == [(None, "bob"), "carol"]


def test_a_failing_transaction_undoes_its_insert():
    def execute(clock, state, tx):
        if tx.payload == 1:
            state.insert_wallet(OTHER, a_wallet())
            assert state.get_wallet(OTHER).actor_name == "bob"
            raise ValueError("undo")
        if tx.payload == 2:
            state.insert_wallet(ALICE, a_wallet("kept"))
        return (type(state).__name__, state.get_wallet(OTHER), state.get_wallet(ALICE).actor_name)

    with pytest.warns(RuntimeWarning, match="^1 transaction failed at block 1: .*ValueError: undo"):
        results, _ = run_calls([1, 2, 3], on_execute=execute, actors=[alice()])
    assert results == [("RevertibleSharedState", None, "kept"), ("RevertibleSharedState", None, "kept")]


def test_metadata_objects_cross_by_their_dumps():
    class NoDumps(StateCERC20):
        def dumps(self):
            raise ValueError("no dumps")

    token = StateCERC20("Compound USDC", "cUSDC", 8)
    token.underlying = "USDC"

    def exchange(clock, state, metrics):
        if clock.current_block() == 1:
            state.insert_wallet(OTHER, a_wallet(metadata={"USDC": TokenMetadata("USD Coin", "USDC", 6),
                                                          "cUSDC": token, "nope": NoDumps("n", "nope", 1)}))
            return None
        wallet = state.get_wallet(OTHER)
        return (wallet.get_py_metadata("cUSDC"), wallet.get_py_metadata("nope"), wallet.get_py_metadata("USDC"),
                wallet.tokens_metadata["USDC"])

    results, _ = run_calls([1, 2], exchange)
    copied, dropped, plain_object, plain = results[1]
    assert type(copied) is StateCERC20 and copied is not token
    assert (copied.name, copied.symbol, copied.decimals, copied.underlying) == ("Compound USDC", "cUSDC", 8, "USDC")
    assert dropped is None and plain_object is None  # a failing dumps, and none at all
    assert str(plain) == "TokenMetadata(name=USD Coin, symbol=USDC, decimals=6)"


def test_a_kept_view_is_poisoned():
    (state,), _ = run_calls([1], lambda clock, state, metrics: state)
    with pytest.raises(BaseException) as info:
        state.list_wallets()
    assert not isinstance(info.value, Exception)
    assert "Poisonable pointer is poisoned" in str(info.value)
