"""ActorHandle over a pending list of the test extension, emptied the way the engine empties it."""
import threading

import pytest

import _ombrelix_bindtest as bt
import ombrelix
from ombrelix import TxRequest
from simulation_run import new_builder, run_calls

ADDR = "0x" + "ab" * 20


def test_no_constructor_and_name():
    with pytest.raises(TypeError):
        ombrelix.ActorHandle()
    assert bt.actor_handle("alice").get_name() == "alice"


def test_submissions_in_order():
    handle = bt.actor_handle("alice")
    handle.submit_tx(TxRequest("p", "first", ADDR, None))
    assert handle.submit_txs([TxRequest("p", "second", ADDR, None), TxRequest("p", "third", ADDR, None)]) is None
    assert handle.submit_txs([]) is None
    assert handle.pending_tx_count() == 3
    assert [r["source"] for r in bt.drain_actor(handle)] == ["first", "second", "third"]
    assert handle.pending_tx_count() == 0


def test_failed_submissions_append_nothing():
    handle = bt.actor_handle("alice")
    handle.submit_tx(TxRequest("p", "kept", ADDR, None))
    batch = [TxRequest("p", "a", ADDR, None), TxRequest("p", "b", "nope", None), TxRequest("p", "c", ADDR, None)]
    with pytest.raises(Exception) as info:
        handle.submit_txs(batch)
    assert type(info.value).__name__ == "ParseAddrError"

    with pytest.raises(TypeError) as info:
        handle.submit_txs("abc")
    assert str(info.value) == "argument 'txs': Can't extract `str` to `Vec`"

    class NoSender:
        protocol, source, order, payload = "p", "s", 0.0, None

    with pytest.raises(AttributeError) as info:
        handle.submit_tx(NoSender())
    assert "sender" in str(info.value) and not str(info.value).startswith("argument")

    bad = TxRequest("p", "s", ADDR, None)
    NoSender.sender = 5
    with pytest.raises(TypeError) as info:
        handle.submit_tx(NoSender())
    assert str(info.value) == "argument 'tx': failed to extract field PyTxRequest.sender"
    assert str(info.value.__cause__) == "'int' object cannot be cast as 'str'"
    assert handle.pending_tx_count() == 1 and bad.sender == ADDR


def test_threads():
    handle = bt.actor_handle("alice")
    tx = TxRequest("p", "s", ADDR, None)

    def submit():
        for _ in range(1000):
            handle.submit_tx(tx)

    threads = [threading.Thread(target=submit) for _ in range(8)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert handle.pending_tx_count() == 8000


def test_submissions_reach_the_next_block_in_order():
    builder = new_builder(0, 3)
    handle = builder.add_actor(ombrelix.ActorBuilder("alice"))
    handle.submit_tx(TxRequest("p", "alice", ADDR, "first"))
    handle.submit_tx(TxRequest("p", "alice", ADDR, "second"))
    seen, _ = run_calls([], on_execute=lambda clock, state, tx: (clock.current_block(), tx.payload),
                        stop=3, builder=builder)
    assert seen == [(0, "first"), (0, "second")]
    assert handle.pending_tx_count() == 0
