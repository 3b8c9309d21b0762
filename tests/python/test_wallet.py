"""Wallet: construction, snapshots, the pickled form, balances, transfers and position tokens."""
import copy
import math
import os
import pickle
import subprocess
import sys

import pytest

import ombrelix
from ombrelix import LPTokenUniv3, TokenMetadata, Wallet, WalletState
from ombrelix.state import StateCERC20, StateScaledBalanceToken
from simulation_run import run_calls

FORM_ERROR = ("Wallet requires either 0 arguments or the following keyword arguments: holdings, tokens_metadata, "
              "erc721_tokens, and actor_name")
UNINITIALIZED = "wallet: Uninitialized Wallet constructor without set_state"
NON_INTEGER = "conversion error: Cannot convert non-integer value to u128"
# What __getstate__ gives (MessagePack) for a wallet of the actor alice holding 10 TKA, with metadata
# "Token A"/"TKA"/6.
EXAMPLE_BYTES = bytes.fromhex(
    "86 A8 686F6C64696E6773 81 A3 544B41 82 A4 74797065 A8 556E7363616C6564 A5 76616C7565 A8 3130303030303030"
    " AF 746F6B656E735F6D65746164617461 81 A3 544B41 83 A4 6E616D65 A7 546F6B656E2041 A6 73796D626F6C A3 544B41"
    " A8 646563696D616C73 06 AD 6572633732315F746F6B656E73 90 AA 6163746F725F6E616D65 A5 616C696365"
    " B1 6D617070696E675F746F6B656E5F696473 80 B3 757365725F6D657461646174615F73746F7265 80")


def raised(call):
    try:
        call()
    except Exception as e:  # noqa: BLE001 - the exception's type is what is wanted
        return e
    raise AssertionError("no exception")


def wallet(holdings=None, metadata=None, tokens=(), actor="alice"):
    if metadata is None:
        metadata = {symbol: TokenMetadata(f"{symbol} coin", symbol, 6) for symbol in (holdings or {})}
    return Wallet(holdings=holdings or {}, tokens_metadata=metadata, erc721_tokens=list(tokens), actor_name=actor)


# The module's exception types are not attributes of the module: take them from raised exceptions.
PyWalletError = type(raised(lambda: Wallet().is_empty()))
DecimalConversionError = type(raised(lambda: wallet({"X": "0.0000005"}).get_state()))


def position(token_id="7", pool="p0", liquidity=1000, lower=-60, upper=60):
    return LPTokenUniv3(token_id, lower, upper, liquidity, pool, 0.0, 0.0, 0, 0)


def error_text(call):
    with pytest.raises(Exception) as info:
        call()
    return str(info.value)


def logged(code):
    """The log lines (level and message) of code run in a fresh interpreter with debug output."""
    env = dict(os.environ, OMBRELIX_LOG="debug", NO_COLOR="1")
    out = subprocess.run([sys.executable, "-c", "import ombrelix; ombrelix.activate_log()\n" + code],
                         capture_output=True, text=True, env=env, check=True).stdout
    return [line for line in out.splitlines() if "simulator::wallet" in line]


# ---- construction, snapshots, pickled form ----

def test_example_wallet_pickles_to_the_exact_bytes():
    example = Wallet({"TKA": 10}, {"TKA": TokenMetadata("Token A", "TKA", 6)}, [], "alice")
    assert len(EXAMPLE_BYTES) == 173
    assert example.__getstate__() == EXAMPLE_BYTES
    assert str(example) == repr(example) == "PyWallet(actor_name=alice)"
    keywords = Wallet(holdings={"TKA": 10}, erc721_tokens=(), tokens_metadata={"TKA": TokenMetadata("Token A", "TKA", 6)},
                      actor_name="alice", other=1)
    assert keywords.__getstate__() == EXAMPLE_BYTES


@pytest.mark.parametrize("args, kwargs, message", [
    (({},), None, FORM_ERROR),
    (({}, {}, []), None, FORM_ERROR),
    (({}, {}, [], "a", 5), None, FORM_ERROR),
    (({}, {}, [], "a"), {"x": 1}, FORM_ERROR),
    ((), {}, "Missing required argument: holdings"),
    ((), {"holdings": {}}, "Missing required argument: erc721_tokens"),
    ((), {"holdings": [], "erc721_tokens": []}, "'list' object cannot be cast as 'dict'"),
    (({5: 1}, {}, [], "a"), None, "'int' object cannot be cast as 'str'"),
    (({}, {"A": 1}, [], "a"), None, "'int' object cannot be cast as 'TokenMetadata'"),
    (({}, {}, "abc", "a"), None, "Can't extract `str` to `Vec`"),
    (({}, {}, 5, "a"), None, "'int' object cannot be cast as 'Sequence'"),
    (({}, {}, [5], "a"), None, "'int' object cannot be cast as 'LPTokenUniv3'"),
    (({}, {}, [], 5), None, "'int' object cannot be cast as 'str'"),
])
def test_constructor_refusals(args, kwargs, message):
    with pytest.raises(TypeError) as info:
        Wallet(*args, **kwargs) if kwargs is not None else Wallet(*args)
    assert str(info.value) == message


@pytest.mark.parametrize("holdings, metadata, actor, message", [
    ({"A/B": 1}, {}, "alice", "wallet: TokenSymbol conversion error: A/B"),
    ({}, {"": TokenMetadata("x", "X", 1)}, "alice", "wallet: TokenSymbol conversion error: "),
    ({}, {"X": TokenMetadata("x", "X/Y", 1)}, "alice", "wallet: TokenSymbol conversion error: X/Y"),
    ({}, {}, "1abc", "wallet: Identifier conversion error: 1abc"),
])
def test_constructor_wallet_errors(holdings, metadata, actor, message):
    with pytest.raises(PyWalletError) as info:
        Wallet(holdings, metadata, [], actor)
    assert str(info.value) == message


def test_constructor_amounts_and_dropped_holdings():
    w = Wallet({"TKA": 10, "TKB": 5}, {"TKA": TokenMetadata("a", "TKA", 6)}, (position(),), "alice")
    assert w.get_list_tokens() == ["TKA"] and w.get_balance_of("TKA") == 10_000_000
    assert w.get_erc721_tokens() == [position()]
    assert Wallet({"TKA": 10}, {}, [], "alice").is_empty()
    lines = logged('ombrelix.Wallet({"TKA": 1, "TKB": 5}, {"TKA": ombrelix.TokenMetadata("a", "TKA", 6)}, [], "alice")')
    assert len(lines) == 1 and "WARN" in lines[0]
    assert lines[0].endswith("simulator::wallet: Holding of TKB dropped: no token metadata")

    scaled = wallet({"TKA": 1.5})
    assert scaled.__getstate__().count(b"\xa91500000.0") == 1
    assert scaled.get_balance_of("TKA") == 1500000
    small = wallet({"TKA": 0.0000001})
    assert error_text(small.get_state) == NON_INTEGER
    assert error_text(wallet({"TKA": -5}).get_state) == "conversion error: Cannot convert negative value to u128"
    huge = wallet({"TKA": 10**12}, {"TKA": TokenMetadata("a", "TKA", 18)})
    assert b"\xa3NaN" in huge.__getstate__()
    assert error_text(huge.get_state) == "conversion error: Cannot convert NaN value to u128"
    assert b"\xa3NaN" in wallet({"TKA": 0}, {"TKA": TokenMetadata("a", "TKA", 29)}).__getstate__()


def test_uninitialized_wallet():
    w = Wallet()
    assert str(w) == "PyWallet(actor_name=)"
    for member in (w.__getstate__, w.get_state, w.is_empty, lambda: w.actor_name, lambda: w.tokens_metadata,
                   lambda: w.get_balance_of("A"), w.get_list_tokens, lambda: w.transfer_to("A", 1),
                   lambda: w.mint_erc721(position()), w.get_erc721_tokens, lambda: w.get_next_token_id("7", "p0")):
        assert error_text(member) == UNINITIALIZED
    assert w.drop_token("A") is None
    assert w.restore_from_state(wallet({"A": 1}).get_state()) is None
    assert w.get_cerc20_tokens() == [] and w.get_py_metadata("A") is None
    w.__setstate__(EXAMPLE_BYTES)
    assert w.__getstate__() == EXAMPLE_BYTES and w.actor_name == "alice"


def test_set_state_failures_leave_the_wallet():
    w = wallet({"TKA": 1})
    before = w.__getstate__()
    scaled = EXAMPLE_BYTES.replace(b"\xa8Unscaled", b"\xa6Scaled")
    five = bytes([0x95, 0x80, 0x80, 0x90, 0xA1, 0x61, 0x80])
    for state, message in [
        ("abc", "wallet: Serialization error: 'str' object cannot be cast as 'bytes'"),
        (five, "wallet: Serialization error: invalid length 5, expected struct Wallet with 6 elements"),
        (scaled, "wallet: Serialization error: expected Unscaled, found Scaled"),
    ]:
        with pytest.raises(PyWalletError) as info:
            w.__setstate__(state)
        assert str(info.value) == message
    assert w.__getstate__() == before
    w.__setstate__(EXAMPLE_BYTES + b"\xc0")
    assert w.__getstate__() == EXAMPLE_BYTES


def test_snapshot_and_restore():
    w = wallet({"TKA": 1.5}, tokens=[position()])
    state = w.get_state()
    assert isinstance(state, WalletState)
    w.transfer_to("NEW", 5)
    w.transfer_to("TKA", 1)
    assert w.restore_from_state(state) is None
    assert w.get_list_tokens() == ["TKA"] and w.get_balance_of("TKA") == 1500000
    assert w.get_erc721_tokens() == [position()] and w.actor_name == "alice" and list(w.tokens_metadata) == ["TKA"]
    other = wallet({"X": 1}, actor="bob")
    other.restore_from_state(state=state)
    assert other.get_list_tokens() == ["TKA"] and other.actor_name == "bob"
    with pytest.raises(TypeError, match=r"^argument 'state': 'int' object cannot be cast as 'WalletState'$"):
        w.restore_from_state(5)
    with pytest.raises(TypeError):
        WalletState()


def test_negative_zero_snapshots_as_zero():
    w = wallet({"TKA": 0})
    w.__setstate__(w.__getstate__().replace(b"\xa10", b"\xa2-0"))
    assert w.get_state() is not None and w.get_balance_of("TKA") == 0


COPIES = {"pickle": lambda w: pickle.loads(pickle.dumps(w)), "copy": copy.copy, "deepcopy": copy.deepcopy}


def compound_token():
    token = StateCERC20("Compound USDC", "cUSDC", 8)
    token.underlying = "USDC"
    return token


@pytest.mark.parametrize("copier", COPIES.values(), ids=COPIES.keys())
def test_a_copy_rebuilds_the_metadata_objects_from_their_dumps(copier):
    metadata, token = TokenMetadata("Token A", "TKA", 6), compound_token()
    w = Wallet({"TKA": 10}, {"TKA": metadata, "cUSDC": token}, [position()], "alice")
    w.get_next_token_id("7", "p0")
    assert w.get_py_metadata("TKA") is metadata
    other = copier(w)
    assert other.get_balance_of("TKA") == 10_000_000 and sorted(other.tokens_metadata) == ["TKA", "cUSDC"]
    assert other.get_next_token_id("7", "p0") == "7_#2"
    assert other.get_cerc20_tokens() == ["cUSDC"]
    rebuilt = other.get_py_metadata("cUSDC")
    assert type(rebuilt) is StateCERC20 and rebuilt is not token
    assert (rebuilt.name, rebuilt.symbol, rebuilt.decimals, rebuilt.underlying) == ("Compound USDC", "cUSDC", 8, "USDC")
    assert other.get_py_metadata("TKA") is None  # no dumps of its own: left out, as by get_wallet
    assert copier(other).get_py_metadata("cUSDC").underlying == "USDC"


def test_a_protocol_writes_a_copied_wallet_back_with_its_metadata_objects():
    holder = "0x" + "cd" * 20
    usdc = TokenMetadata("USD Coin", "USDC", 6)

    def execute(clock, state, tx):
        if tx.payload == 1:
            state.insert_wallet(holder, Wallet({"USDC": 5}, {"USDC": usdc, "cUSDC": compound_token()}, [], "bob"))
        elif tx.payload <= 1 + len(COPIES):
            changed = list(COPIES.values())[tx.payload - 2](state.get_wallet(holder))
            changed.transfer_to("USDC", 1)
            state.insert_wallet(holder, changed)
        stored = state.get_wallet(holder)
        return stored.get_balance_of("USDC"), stored.get_cerc20_tokens(), stored.get_py_metadata("cUSDC").underlying

    results, _ = run_calls([1, 2, 3, 4, 5], on_execute=execute)
    assert results == [(5_000_000 + n, ["cUSDC"], "USDC") for n in (0, 1, 2, 3, 3)]


def test_attributes():
    w = wallet({"USDC": 1})
    first, second = w.tokens_metadata, w.tokens_metadata
    assert first is not second and first["USDC"] is not second["USDC"]
    assert str(first["USDC"]) == "TokenMetadata(name=USDC coin, symbol=USDC, decimals=6)"
    with pytest.raises(AttributeError):
        w.actor_name = "bob"
    assert not wallet({"USDC": 0}).is_empty()


# ---- balances and transfers ----

def test_transfers_read_amounts_exactly():
    w = wallet({}, {"USDC": TokenMetadata("USD Coin", "USDC", 6)})
    w.transfer_to("USDC", 1)
    w.transfer_to("USDC", "2.5")
    w.transfer_to("USDC", 0.1)
    assert b"\xa5value\xa33.6" in w.__getstate__()  # exactly 3.6
    assert error_text(lambda: w.get_balance_of("USDC")) == NON_INTEGER
    assert w.get_balance_of_float("USDC") == pytest.approx(0.0000036)
    assert w.get_float_representation(1500000, "USDC") == 1500000.0
    assert w.get_float_representation(1500000, "DAI") == 0.0
    with pytest.raises(ValueError):
        w.transfer_to("USDC", "abc")
    w.transfer_to("NEW", 0)
    assert "NEW" in w.get_list_tokens() and w.get_balance_of("NEW") == 0


def test_balances():
    w = wallet({"USDC": 1.5})
    assert w.get_balance_of("USDC") == 1500000 and w.get_balance_of_float("USDC") == 1.5
    assert w.get_balance_of("NEVER") == 0 and w.get_balance_of_float("NEVER") == 0.0
    w.drop_token("USDC")
    assert w.get_list_tokens() == [] and w.get_balance_of_float("USDC") == 0.0
    w.drop_token("NEVER")
    for token in ("WETH/USDC", ""):
        assert error_text(lambda: w.get_balance_of(token)) == "wallet: TokenSymbol conversion error: " + token
    assert w.get_balance_of("0xabc") == 0
    with pytest.raises(TypeError, match=r"^argument 'token': 'int' object cannot be cast as 'str'$"):
        w.get_balance_of(5)


def test_transfer_from():
    w = wallet({"USDC": 1})
    message = ('wallet: Wallet error: Insufficient balance: 2 USDC required, 1 available for actor alice '
               'action Some("swap")')
    assert error_text(lambda: w.transfer_from("USDC", 2_000_000, "swap")) == message
    assert error_text(lambda: w.transfer_from("USDC", 2_000_000)).endswith(" action None")
    assert w.transfer_from("NEVER", 0) is None and "NEVER" not in w.get_list_tokens()
    w.transfer_from("USDC", 1_000_000, action_name="swap")
    assert w.get_list_tokens() == ["USDC"] and w.get_balance_of("USDC") == 0


@pytest.mark.parametrize("method", ["transfer_to", "transfer_from"])
@pytest.mark.parametrize("amount", [-1, "-1", math.nan, "nan"])
def test_negative_and_nan_amounts_are_refused(method, amount):
    w = wallet({"USDC": 1})
    before = w.__getstate__()
    assert error_text(lambda: getattr(w, method)("USDC", amount)) == "wallet: Wallet error: Failed to convert value"
    assert w.__getstate__() == before


def test_has_enough_balance():
    w = wallet({"USDC": 1})
    assert w.has_enough_balance(1_000_000, "USDC") and w.has_enough_balance(-5, "USDC")
    assert not w.has_enough_balance(2_000_000, "USDC", "swap")
    assert not w.has_enough_balance(math.nan, "USDC")
    lines = logged('w = ombrelix.Wallet({"USDC": 1}, {"USDC": ombrelix.TokenMetadata("u", "USDC", 6)}, [], "alice")\n'
                   'w.has_enough_balance(1_000_000, "USDC")\n'
                   'w.has_enough_balance(2_000_000, "USDC", action_name="swap")')
    assert len(lines) == 2
    assert "WARN" in lines[0] and lines[0].endswith(
        "simulator::wallet: Warning: Insufficient balance - 2 USDC required, 1 available for actor alice")
    assert "DEBUG" in lines[1] and lines[1].endswith("simulator::wallet: Action: swap")


def test_metadata_store():
    class CToken(StateCERC20):
        pass

    objects = {"cUSDC": CToken("Compound USDC", "cUSDC", 8), "aDAI": StateScaledBalanceToken("Aave DAI", "aDAI", 18),
               "usdc": TokenMetadata("USD Coin", "USDC", 6)}
    w = Wallet({"usdc": 1}, objects, [], "alice")
    assert w.get_cerc20_tokens() == ["cUSDC"] and w.get_scaled_tokens() == ["aDAI"]
    assert w.get_py_metadata("cUSDC") is objects["cUSDC"] and w.get_py_metadata("A/B") is None
    assert w.get_balance_of("usdc") == 1_000_000  # stored under the key, whatever the object's symbol
    assert str(w.tokens_metadata["cUSDC"]) == "TokenMetadata(name=Compound USDC, symbol=cUSDC, decimals=8)"


# ---- position tokens ----

def test_position_tokens():
    w = wallet({}, tokens=[position(), position(liquidity=5)])
    assert w.get_erc721_token("7") == position()
    assert w.get_erc721_tokens() == [position(), position(liquidity=5)]
    assert w.get_erc721_tokens_for_pool_name("p0") == w.get_erc721_tokens()
    assert w.get_erc721_tokens_for_pool_name("P0") == []
    assert w.get_token_id_tick_range("7") == [-60, 60]
    taken = w.get_erc721_token("7")
    taken.liquidity = 1
    assert w.get_erc721_token("7").liquidity == 1000
    w.replace_erc721_token(taken)
    assert [t.liquidity for t in w.get_erc721_tokens()] == [1, 5]
    w.replace_erc721_token(position("9"))
    w.mint_erc721(position("8", "p1"))
    assert [t.token_id for t in w.get_erc721_tokens()] == ["7", "7", "8"]
    assert error_text(lambda: w.get_erc721_token("9", "swap")) == \
        'wallet: Wallet error: Missing ERC721 token 9 for actor alice action Some("swap")'
    assert error_text(lambda: w.get_token_id_tick_range("9")) == \
        "wallet: Wallet error: Missing ERC721 token 9 for actor alice action None"
    with pytest.raises(TypeError, match=r"^argument 'token': 'int' object cannot be cast as 'LPTokenUniv3'$"):
        w.mint_erc721(5)


def test_next_token_id():
    w = wallet({}, tokens=[position(), position(pool="p1")])
    assert [w.get_next_token_id("7", "p0"), w.get_next_token_id("7", "p0"), w.get_next_token_id("7", "p1")] == \
        ["7_#1", "7_#2", "7_#1"]
    assert error_text(lambda: w.get_next_token_id("7", "p2")) == \
        "wallet: Wallet error: Missing ERC721 token 7 for actor alice action None"
    assert w.get_next_token_id(pool_name="p0", token_id="7") == "7_#3"


def test_has_enough_liquidity():
    w = wallet({})
    token = position(liquidity=2**100)
    assert w.has_enough_liquidity(token, 2**100) is None and w.has_enough_liquidity(token, -1) is None
    assert error_text(lambda: w.has_enough_liquidity(token, 2**100 + 1, "burn")) == \
        'wallet: Wallet error: Insufficient liquidity for token 7 owned by actor alice action Some("burn")'
    with pytest.raises(TypeError, match=r"^argument 'amount': "):
        w.has_enough_liquidity(token, 1.5)


def test_borrows():
    w = wallet({"USDC": 1})

    class Reentrant:
        def __str__(self):
            w.get_balance_of("USDC")  # the wallet is held exclusively by transfer_to
            return "1"

    with pytest.raises(RuntimeError, match="^Already mutably borrowed$"):
        w.transfer_to("USDC", Reentrant())


def test_errors_keep_one_type_per_name():
    w = wallet({"USDC": 1})
    assert type(raised(lambda: w.get_balance_of("A/B"))) is PyWalletError
    assert type(raised(lambda: w.transfer_from("USDC", 5_000_000))) is PyWalletError
    assert (PyWalletError.__module__, PyWalletError.__name__, PyWalletError.__bases__) == \
        ("ombrelix", "PyWalletError", (Exception,))
    assert (DecimalConversionError.__module__, DecimalConversionError.__name__) == ("ombrelix", "DecimalConversionError")
    assert not hasattr(ombrelix, "PyWalletError")
