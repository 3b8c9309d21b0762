"""The TxRequest class and the conversion of requests into the engine (through an actor handle of the
test extension, whose pending list is read back as the engine received it)."""
import collections
import dataclasses
import math
import types

import pytest

import _ombrelix_bindtest as bt
from ombrelix import TxRequest

ADDR = "0x" + "ab" * 20


@pytest.mark.parametrize(
    "source, sender",
    [
        ("alice", "0x1b1B569BC799682257848A97973a27aB021a4CA1"),
        ("", "0x613d918Ceb77C7E6A058323D439fe7Ffd3127D79"),
        ("a" * 32, "0xC21216F3C08401Ab70d36d2A8C509661392C983c"),
        ("a" * 32 + "b", "0xC21216F3C08401Ab70d36d2A8C509661392C983c"),
    ],
)
def test_new_random_sender_is_the_actors_wallet(source, sender):
    tx = TxRequest.new_random("p", source, None)
    assert (tx.sender, tx.order, tx.source) == (sender, 0.0, source)


def test_fields_and_their_conversions():
    payload = object()
    tx = TxRequest("p", "s", "x", payload)
    assert (tx.protocol, tx.source, tx.sender, tx.order) == ("p", "s", "x", 0.0)
    assert tx.payload is payload
    assert TxRequest.new_with_order("p", "s", "x", 3, None).order == 3.0
    tx.order = 2
    assert tx.order == 2.0 and isinstance(tx.order, float)
    cases = [
        (lambda: TxRequest.new_with_order("p", "s", "x", "3", None), "argument 'order': must be real number, not str"),
        (lambda: TxRequest("p", "s", 5, None), "argument 'sender': 'int' object cannot be cast as 'str'"),
        (lambda: setattr(tx, "sender", 5), "argument 'sender': 'int' object cannot be cast as 'str'"),
        (lambda: TxRequest.new_random("p", "s"), "TxRequest.new_random() missing 1 required positional argument: 'payload'"),
    ]
    for call, message in cases:
        with pytest.raises(TypeError) as info:
            call()
        assert str(info.value) == message
    with pytest.raises(AttributeError, match="can't delete attribute"):
        del tx.sender
    assert tx.sender == "x"


def test_class_surface():
    assert TxRequest.__doc__ == "mirror of [`simulator::TxRequest`]"
    assert TxRequest.__text_signature__ == "(protocol, source, sender, payload)"
    assert TxRequest.new_random.__text_signature__ == "(protocol, source, payload)"
    with pytest.raises(TypeError):

        class Sub(TxRequest):
            pass


def submitted(tx):
    handle = bt.actor_handle("alice")
    handle.submit_tx(tx)
    [request] = bt.drain_actor(handle)
    return request


def test_payload_kinds():
    generic = submitted(TxRequest("pool", "alice", ADDR, {"name": "swap", "args": {"a": 1, "b": [2**64 - 1, -(2**63)]}, "x": object()}))
    assert (generic["tag"], generic["payload"]) == ("GenericPayload", {"name": "swap", "args": {"a": 1, "b": [2**64 - 1, -(2**63)]}})
    for payload in [None, [1, 2], types.MappingProxyType({"name": "swap", "args": {}})]:
        request = submitted(TxRequest("pool", "alice", ADDR, payload))
        assert request["tag"] == "PyObject" and request["payload"] is payload


@pytest.mark.parametrize(
    "payload, message",
    [
        ({"name": "swap"}, "Error ObjectConversion: missing field `args`"),
        ({"x": 1}, "Error ObjectConversion: missing field `name`"),
        ({1: 2}, "Error ObjectConversion: dict keys must have type str"),
        ({"name": "1swap", "args": {}}, "Error ObjectConversion: [0]: does not match pattern /^[a-zA-Z_][a-zA-Z0-9_]*$/\n"),
        ({"name": "swap", "args": {"1a": 1}}, "Error ObjectConversion: [0]: does not match pattern /^[a-zA-Z_][a-zA-Z0-9_]*$/\n"),
        ({"name": "swap", "args": {"a": 2**64}}, "Error ObjectConversion: invalid type: integer `18446744073709551616`, expected an integer of at most 64 bits"),
        ({"name": "swap", "args": {"a": object()}}, "Error ObjectConversion: unsupported type object"),
    ],
)
def test_dict_payloads_that_are_no_generic_payload(payload, message):
    with pytest.raises(Exception) as info:
        submitted(TxRequest("pool", "alice", ADDR, payload))
    assert type(info.value).__name__ == "ObjectConversionError"
    assert str(info.value) == message


def class_raises(error):
    class Proxy:
        @property
        def __class__(self):
            raise error

    return Proxy()


def attributes_raise(error):
    class Proxy:
        def __getattribute__(self, name):
            raise error

    return Proxy()


@pytest.mark.parametrize("proxy, error, kind, message", [
    (class_raises, AttributeError("no class"), "DownCastPayloadError",
     "Can't downcast payload: tx_request.payload come from another protocol ?"),
    (attributes_raise, AttributeError("none"), "DownCastPayloadError",
     "Can't downcast payload: tx_request.payload come from another protocol ?"),
    (class_raises, ValueError("broken proxy"), "StackBindingError", "Error binding: ValueError: broken proxy\n"),
    (attributes_raise, LookupError("broken"), "StackBindingError", "Error binding: LookupError: broken\n"),
])
def test_a_payload_whose_class_cannot_be_read(proxy, error, kind, message):
    # A missing `__class__` says the payload is none of Python's; any other failure to read it is the payload's own.
    with pytest.raises(Exception) as info:
        submitted(TxRequest("pool", "alice", ADDR, proxy(error)))
    assert type(info.value).__name__ == kind
    assert str(info.value).startswith(message)


def test_protocols_and_senders():
    assert submitted(TxRequest("pool", "alice", "AB" * 20, None))["sender"] == "0x" + "ab" * 20
    assert submitted(TxRequest("0x" + "Ab" * 20, "alice", ADDR, None))["protocol"] == "0x" + "Ab" * 20
    for sender in ["0X" + "ab" * 20, "0x" + "a" * 39]:
        with pytest.raises(Exception) as info:
            submitted(TxRequest("pool", "alice", sender, None))
        assert (type(info.value).__name__, str(info.value)) == ("ParseAddrError", "Parsing error: field `0` parse failed.")
    bad = "0x" + "a" * 39
    with pytest.raises(Exception) as info:
        submitted(TxRequest(bad, "alice", ADDR, None))
    assert type(info.value).__name__ == "ParseError"
    assert str(info.value) == f"Parsing error: The address {bad} should be a valid crypto address (^0x[0-9a-fA-F]{{40}}$)"


def test_any_object_with_the_five_attributes():
    @dataclasses.dataclass
    class Data:
        protocol: str
        source: str
        sender: str
        order: float
        payload: object

    Named = collections.namedtuple("Named", "protocol source sender order payload")
    for tx in [Data("pool", "bob", ADDR, 1, None), Named("pool", "bob", ADDR, 1.5, None)]:
        assert submitted(tx)["source"] == "bob"


def test_back_to_python_keeps_the_payload_and_order():
    payload = [1]
    tx = TxRequest.new_with_order("0x" + "Ab" * 20, "alice", "ab" * 20, math.nan, payload)
    back = bt.round_trip(tx)
    assert type(back).__name__ == "TxRequest" and back is not tx
    assert back.payload is payload and math.isnan(back.order)
    assert back.protocol == "0x" + "Ab" * 20
    assert back.sender.lower() == ADDR and back.sender != ADDR  # EIP-55 mixed case
    with pytest.raises(Exception) as info:
        bt.round_trip(TxRequest("pool", "alice", ADDR, {"name": "swap", "args": {}}))
    assert type(info.value).__name__ == "DownCastPayloadError"
    assert str(info.value) == "Can't downcast payload: tx_request.payload come from another protocol ?"


def test_next_results():
    r1, r2 = TxRequest("p", "a", ADDR, 1), TxRequest("p", "b", ADDR, 2)
    requests, block = bt.next_result(([r1, r2], None))
    assert [r.source for r in requests] == ["a", "b"] and block is None
    assert bt.next_result(([], 120)) == ([], 120)
    cases = [
        ([[], None], TypeError, "'list' object cannot be cast as 'tuple'"),
        (([], None, 1), ValueError, "expected tuple of length 2, but got tuple of length 3"),
        (([],), ValueError, "expected tuple of length 2, but got tuple of length 1"),
        (("ab", None), TypeError, "Can't extract `str` to `Vec`"),
        (([], -1), OverflowError, None),
        (([], 2**64), OverflowError, None),
    ]
    for result, error, message in cases:
        with pytest.raises(error) as info:
            bt.next_result(result)
        if message:
            assert str(info.value) == message
