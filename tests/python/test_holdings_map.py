"""HoldingsMap: the read-only view of a wallet's holdings."""
import collections.abc
import gc
import sys
import threading

import pytest

from ombrelix import TokenMetadata, Wallet


def wallet(**holdings):
    """Holdings in smallest units (tokens with 0 decimals)."""
    return Wallet(holdings, {s: TokenMetadata(s, s, 0) for s in holdings}, [], "alice")


def raised(call):
    try:
        call()
    except BaseException as e:  # noqa: BLE001
        return e
    raise AssertionError("no exception")


def test_text_form_and_reads():
    assert str(wallet().holdings) == repr(wallet().holdings) == "HoldingsMap(Ok([]))"
    m = wallet(USDC=5).holdings
    assert str(m) == 'HoldingsMap(Ok([("USDC", 5)]))'
    assert (m["USDC"], m.get("USDC"), m.keys(), m.values(), m.items(), len(m)) == \
        (5, 5, ["USDC"], [5], [("USDC", 5)], 1)
    assert list(m) == m.keys() and "USDC" in m and "DAI" not in m and 5 not in m
    assert wallet(**{'a"\\\t\u202e': 1}).holdings.__repr__() == 'HoldingsMap(Ok([("a\\"\\\\\\t\\u{202e}", 1)]))'


def test_get_defaults():
    m = wallet(USDC=5).holdings
    assert m.get("DAI") is None and m.get("DAI", None) is None and m.get("DAI", 7) == 7
    one = m.get("DAI", True)
    assert one == 1 and type(one) is int
    for default in (-1, 2**128):
        with pytest.raises(OverflowError):
            m.get("USDC", default)
    with pytest.raises(TypeError, match=r"^argument 'default': "):
        m.get("DAI", 1.5)
    with pytest.raises(TypeError, match=r"^argument 'key': 'int' object cannot be cast as 'str'$"):
        m.get(5)


def test_refused_keys():
    m = wallet(USDC=5).holdings
    with pytest.raises(Exception) as info:
        m["DAI"]
    assert (type(info.value).__name__, str(info.value)) == ("PyWalletError", "wallet: Key not found map: `DAI`")
    assert not isinstance(info.value, KeyError)
    for key in ("", "A/B"):
        assert str(raised(lambda: m.get(key))) == "wallet: TokenSymbol conversion error: " + key
        assert str(raised(lambda: m[key])) == "wallet: TokenSymbol conversion error: " + key
    with pytest.raises(TypeError, match=r"^argument 'key': "):
        m[5]


def test_a_fractional_holding_fails_the_values_only():
    w = wallet(USDC=5)
    w.transfer_to("DAI", "2.5")
    m = w.holdings
    message = "conversion error: Cannot convert non-integer value to u128"
    for read in (m.values, m.items, lambda: m["DAI"], lambda: m.get("DAI")):
        e = raised(read)
        assert (type(e).__name__, str(e)) == ("DecimalConversionError", message)
    assert sorted(m.keys()) == ["DAI", "USDC"] and len(m) == 2 and sorted(m) == ["DAI", "USDC"]
    assert str(m) == 'HoldingsMap(Err(Conversion { error: "Cannot convert non-integer value to u128" }))'
    w.transfer_to("DAI", "0.50")
    assert m["DAI"] == 3


def test_writes_are_refused():
    m = wallet(USDC=5).holdings
    with pytest.raises(NotImplementedError, match="^can't delete item$"):
        del m["USDC"]
    for value in (5, 1.5, "7"):
        with pytest.raises(AttributeError, match="^Holdings map is read-only$"):
            m["USDC"] = value
    with pytest.raises(ValueError):
        m["USDC"] = "abc"
    with pytest.raises(TypeError, match=r"^argument '_key': "):
        m[5] = 5
    assert m["USDC"] == 5


def test_live_view_and_iteration_snapshot():
    w = wallet(USDC=5)
    m = w.holdings
    it = iter(m)
    w.transfer_to("DAI", 1)
    w.transfer_from("USDC", 2)
    assert m["USDC"] == 3 and len(m) == 2
    assert list(it) == ["USDC"] and next(it, "end") == "end"
    it = iter(m)
    w.drop_token("DAI")
    assert sorted(it) == ["DAI", "USDC"]
    assert iter(it) is it


def test_uninitialized_wallet():
    w = Wallet()
    m = w.holdings
    for read in (m.keys, lambda: m.get("A"), lambda: len(m)):
        assert str(raised(read)) == "wallet: Uninitialized Wallet constructor without set_state"
    w.__setstate__(wallet(USDC=5).__getstate__())
    assert m.items() == [("USDC", 5)]


def test_class():
    w = wallet(USDC=5)
    cls = type(w.holdings)
    assert (cls.__name__, cls.__module__) == ("HoldingsMap", "builtins")
    assert (type(iter(w.holdings)).__name__, type(iter(w.holdings)).__module__) == ("HoldingsMapIterator", "builtins")
    assert cls(w).keys() == ["USDC"] and cls(wallet=w).keys() == ["USDC"]
    with pytest.raises(TypeError, match=r"^argument 'wallet': 'int' object cannot be cast as 'Wallet'$"):
        cls(5)
    with pytest.raises(TypeError):
        type(iter(w.holdings))()
    assert not isinstance(w.holdings, collections.abc.Mapping)
    with pytest.raises(TypeError):
        type("Sub", (cls,), {})


def on_another_thread(call):
    """Runs `call` on a new thread. The garbage of earlier tests is collected first, on this thread: the new
    thread may run the collector, and a HoldingsMap in that garbage would be dropped there."""
    gc.collect()
    thread = threading.Thread(target=call)
    thread.start()
    thread.join()


def test_thread_bound():
    m = wallet(USDC=5).holdings
    failures = []
    on_another_thread(lambda: failures.append(raised(lambda: m.keys())))
    (failure,) = failures
    assert type(failure).__name__ == "PanicException" and not isinstance(failure, Exception)
    assert str(failure) == "ombrelix::wallet::holdings_map::HoldingsMap is unsendable, but sent to another thread"

    def delete():  # deletion is refused before the thread check
        del m["USDC"]

    failures.clear()
    on_another_thread(lambda: failures.append(raised(delete)))
    assert type(failures[0]) is NotImplementedError


def test_dropped_on_another_thread():
    w = wallet(USDC=5)
    holder = [w.holdings]
    reports = []
    previous = sys.unraisablehook
    sys.unraisablehook = lambda report: reports.append(report)
    try:
        on_another_thread(holder.clear)
        gc.collect()
    finally:
        sys.unraisablehook = previous
    (report,) = reports
    assert type(report.exc_value) is RuntimeError
    assert str(report.exc_value) == \
        "ombrelix::wallet::holdings_map::HoldingsMap is unsendable, but is being dropped on another thread"
