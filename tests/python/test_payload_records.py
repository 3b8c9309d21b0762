"""Transaction requests in their stored forms, with Python objects pickled through dill."""
import subprocess
import sys
import threading

import pytest

import _ombrelix_bindtest as bt
from ombrelix import TxRequest

ADDR = "0x" + "ab" * 20


class Box:
    def __init__(self, value):
        self.value = value


def generator():
    yield 1


@pytest.mark.parametrize("fmt", ["json", "msgpack", "msgpack_named"])
def test_python_payload_comes_back_as_a_new_equal_object(fmt):
    box = Box([1, {"a": 2}])
    data = bt.tx_request_text(TxRequest.new_with_order("pool", "alice", ADDR, 2.5, box), fmt)
    back = bt.read_tx_request(data)
    assert (back["tag"], back["order"], back["sender"]) == ("PyObject", 2.5, ADDR)
    assert back["payload"] is not box and back["payload"].value == box.value
    generic = bt.read_tx_request(bt.tx_request_text(TxRequest("pool", "alice", ADDR, {"name": "swap", "args": {"a": 1}}), fmt))
    assert (generic["tag"], generic["payload"]) == ("GenericPayload", {"name": "swap", "args": {"a": 1}})


def test_stored_as_an_array_of_bytes():
    import json

    text = bt.tx_request_text(TxRequest("pool", "alice", ADDR, [1]), "json")
    stored = json.loads(text)["payload"]["PyObject"]
    assert isinstance(stored, list) and all(0 <= b <= 255 for b in stored)
    assert bt.py_object_json_value([1]) == stored
    # A MessagePack bin in place of the sequence is refused.
    import dill

    raw = dill.dumps([1])
    msgpack = bt.tx_request_text(TxRequest("pool", "alice", ADDR, [1]), "msgpack")
    seq = bytes([0xDC, 0, len(raw)]) + b"".join(bytes([b]) if b < 128 else bytes([0xCC, b]) for b in raw)
    assert seq in msgpack
    with pytest.raises(ValueError, match="invalid type: byte array, expected a sequence"):
        bt.read_tx_request(msgpack.replace(seq, bytes([0xC4, len(raw)]) + raw))


def test_objects_that_do_not_pickle():
    request = TxRequest("pool", "alice", ADDR, generator())
    with pytest.raises(ValueError) as info:
        bt.tx_request_text(request, "json")
    message = str(info.value)
    assert message.startswith("Error binding: TypeError: cannot pickle 'generator' object\nTraceback (most recent call last):\n")
    assert bt.py_object_json_value(generator()) is None
    assert bt.py_object_json_value(threading.Lock()) is not None  # dill pickles locks


def test_unpickling_failures_and_permission():
    text = bt.tx_request_text(TxRequest("pool", "alice", ADDR, [1]), "json")
    with pytest.raises(ValueError) as info:
        bt.read_tx_request(text, allow_pickle=False)
    assert str(info.value).startswith("the text holds pickled Python objects; pass allow_pickle=True only for texts you trust")
    damaged = text.replace('"PyObject":[', '"PyObject":[7,')
    with pytest.raises(ValueError) as info:
        bt.read_tx_request(damaged)
    assert str(info.value).startswith("Error binding: ") and "Traceback" in str(info.value)


def test_dill_returning_text_or_missing():
    script = """
import sys
import _ombrelix_bindtest as bt
from ombrelix import TxRequest
ADDR = "0x" + "ab" * 20
try:
    bt.tx_request_text(TxRequest("pool", "alice", ADDR, [1]), "json")
except ValueError as e:
    print(e)
"""
    cases = [
        ("import types; sys.modules['dill'] = types.SimpleNamespace(dumps=lambda o: 'x')", "TypeError: Can't extract `str` to `Vec`"),
        ("sys.modules['dill'] = None", "ModuleNotFoundError: "),
    ]
    for setup, expected in cases:
        out = subprocess.run([sys.executable, "-c", "import sys\n" + setup + "\n" + script], capture_output=True, text=True, check=True)
        assert out.stdout.startswith(expected), out.stdout + out.stderr
