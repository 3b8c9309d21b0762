"""Generator and protocol bindings in their stored forms, with the Python object pickled through dill."""
import json
import struct

import dill
import pytest

import _ombrelix_bindtest as bt
import ombrelix
from simulation_run import SelfSending, self_sending_simulator


class Gen:
    def __init__(self):
        self.seen = []

    def id(self):
        return "gen"

    def next(self, clock, state, metrics):
        return ([], None)


class Proto:
    def id(self):
        return "p"

    def build_tx_payload(self, source, sender, args):
        return ombrelix.TxRequest("p", source, sender, args)

    def execute_tx(self, clock, state, tx):
        pass


def test_written_and_read_back():
    gen = Gen()
    text = bt.binding_text(gen, "generator", "json")
    gen.seen.append(1)  # later changes to the first object are not seen
    back = bt.read_binding(text, "generator")
    assert (back["id"], back["is_observable"], back["is_observable_consumer"]) == ("gen", False, False)
    assert isinstance(back["inner"], Gen) and back["inner"] is not gen and back["inner"].seen == []
    for fmt in ["msgpack", "msgpack_named"]:
        assert bt.read_binding(bt.binding_text(gen, "generator", fmt), "generator")["id"] == "gen"
    proto = bt.read_binding(bt.binding_text(Proto(), "protocol", "json"), "protocol")
    assert (proto["id"], proto["is_observable"], type(proto["inner"])) == ("p", False, Proto)


def record_of(text, kind):
    return json.loads(text)[kind]


def test_map_forms():
    record = record_of(bt.binding_text(Gen(), "generator", "json"), "TxGeneratorBinding")
    reordered = {k: record[k] for k in ["is_observable_consumer", "id", "inner", "is_observable"]}
    reordered["comment"] = "x"
    assert bt.read_binding(json.dumps({"TxGeneratorBinding": reordered}), "generator")["id"] == "gen"
    del reordered["is_observable_consumer"]
    with pytest.raises(ValueError, match="missing field `is_observable_consumer`"):
        bt.read_binding(json.dumps({"TxGeneratorBinding": reordered}), "generator")


def pack(value):
    """A small MessagePack writer for the test's records: ints 0-127, bools, str, bytes, lists, dicts."""
    if isinstance(value, bool):
        return b"\xc3" if value else b"\xc2"
    if isinstance(value, int):
        return bytes([value]) if value < 128 else b"\xcc" + bytes([value])
    if isinstance(value, str):
        data = value.encode()
        return bytes([0xA0 | len(data)]) + data
    if isinstance(value, bytes):
        return b"\xc4" + bytes([len(value)]) + value
    if isinstance(value, list):
        return b"\xdc" + struct.pack(">H", len(value)) + b"".join(pack(v) for v in value)
    return b"\xde" + struct.pack(">H", len(value)) + b"".join(pack(k) + pack(v) for k, v in value.items())


def test_integer_and_bytes_keys_in_messagepack():
    inner = list(dill.dumps(Gen()))
    by_index = {3: False, 1: "gen", 0: inner, 2: True, 4: "skipped"}
    back = bt.read_binding(pack({"TxGeneratorBinding": by_index}), "generator")
    assert (back["id"], back["is_observable"], isinstance(back["inner"], Gen)) == ("gen", True, True)
    by_bytes = {b"inner": inner, b"id": "gen", b"is_observable": False, b"is_observable_consumer": True}
    assert bt.read_binding(pack({"TxGeneratorBinding": by_bytes}), "generator")["is_observable_consumer"] is True
    protocol = {0: list(dill.dumps(Proto())), 1: "p", 2: False, 3: "skipped"}
    assert bt.read_binding(pack({"ProtocolBinding": protocol}), "protocol")["id"] == "p"


def test_sequence_forms():
    inner = list(dill.dumps(Gen()))
    with pytest.raises(ValueError, match="invalid length 3, expected struct TxGeneratorBinding with 4 elements"):
        bt.read_binding(json.dumps({"TxGeneratorBinding": [inner, "gen", False]}), "generator")
    with pytest.raises(ValueError, match="invalid length 2, expected struct ProtocolBinding with 3 elements"):
        bt.read_binding(json.dumps({"ProtocolBinding": [list(dill.dumps(Proto())), "p"]}), "protocol")
    assert bt.read_binding(json.dumps({"TxGeneratorBinding": [inner, "gen", False, True]}), "generator")["id"] == "gen"


def test_a_saved_simulator_restores_its_python_objects():
    both, simulator = self_sending_simulator()
    next(iter(simulator))  # block 0
    text = simulator.to_json()
    calls = SelfSending.id_calls
    both.seen.append("later")  # not seen by the restored objects
    restored = ombrelix.Simulator.from_json(text, allow_pickle=True)
    restored.run()
    protocol = restored.get_py_protocol("p")
    assert SelfSending.id_calls == calls
    assert both.seen == [0, ("tx", 0), "later"]
    assert protocol is not both and type(protocol) is SelfSending
    # One object before saving, one object after: the restored generator's calls and the protocol's meet.
    assert protocol.seen == [0, ("tx", 0), 1, ("tx", 1), 2, ("tx", 2), 3, ("tx", 3)]
