"""Python protocols as the simulator builder takes them, and build_tx_payload as the engine calls it."""
import pytest

import _ombrelix_bindtest as bt
from ombrelix import TxRequest

ADDR = "0x" + "ab" * 20


class Proto:
    def id(self):
        return "p"

    def build_tx_payload(self, source, sender, args):
        return TxRequest(self.id(), source, sender, args)

    def execute_tx(self, clock, state, tx):
        pass


def error_of(call):
    with pytest.raises(Exception) as info:
        call()
    return type(info.value).__name__, str(info.value)


def test_making_a_binding():
    proto = Proto()
    made = bt.binding_of(proto, "protocol")
    assert (made["type_tag"], made["id"], made["is_observable"], made["held"]) == ("ProtocolBinding", "p", False, proto)

    class Address(Proto):
        def id(self):
            return "0x" + "Ab" * 20

    assert bt.binding_of(Address(), "protocol")["id"] == "0x" + "Ab" * 20

    class BadAddress(Proto):
        def id(self):
            return "0x" + "a" * 39

    assert error_of(lambda: bt.binding_of(BadAddress(), "protocol")) == (
        "SimulatorBuildError",
        "Error when building simulator: The address 0x" + "a" * 39 + " should be a valid crypto address (^0x[0-9a-fA-F]{40}$)")

    class NoExecute:
        def id(self):
            return "p"

        def build_tx_payload(self, *a):
            pass

    assert error_of(lambda: bt.binding_of(NoExecute(), "protocol")) == (
        "BindingError", "Error binding: AttributeError: 'NoExecute' object has no attribute 'execute_tx'")


def test_build_tx_payload():
    request = bt.build_tx_payload(Proto(), "alice", ADDR, '[1,2.5,"x",null,true,{"k":-1}]')
    assert (request["protocol"], request["source"], request["tag"]) == ("p", "alice", "PyObject")
    assert request["payload"] == [1, 2.5, "x", None, True, {"k": -1}]

    class Sender(Proto):
        def build_tx_payload(self, source, sender, args):
            return TxRequest("p", source, sender, {"name": "swap", "args": {"sender": sender}})

    request = bt.build_tx_payload(Sender(), "alice", ADDR, "null")
    assert request["tag"] == "GenericPayload"
    assert request["payload"]["args"]["sender"].lower() == ADDR

    class NoOrder(Proto):
        def build_tx_payload(self, source, sender, args):
            class Partial:
                protocol, source, sender, payload = "p", "s", ADDR, None

            return Partial()

    kind, message = error_of(lambda: bt.build_tx_payload(NoOrder(), "alice", ADDR, "null"))
    assert message == "Error binding: AttributeError: 'Partial' object has no attribute 'order'"
