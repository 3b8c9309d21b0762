"""Python protocols as the simulator builder takes them, and build_tx_payload as the engine calls it."""
import decimal
import math
import os
import subprocess
import sys

import pytest

import _ombrelix_bindtest as bt
from ombrelix import MetricName, ObservableDescription, TxRequest
from simulation_run import new_builder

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


# ---- inside a run (the real simulator over synthetic blocks) ----

class Payloads(Proto):
    """Generator and protocol "p" at once: at block 1 `next` sends `self.sent`, `execute_tx` keeps what arrives."""

    def __init__(self, sent):
        self.sent, self.received = sent, []

    def next(self, clock, state, metrics):
        return (self.sent if clock.current_block() == 1 else [], 1 if clock.current_block() < 1 else None)

    def execute_tx(self, clock, state, tx):
        self.received.append((tx.payload, tx.order, tx.sender))
        return "ignored"


def run_payloads(sent):
    payloads = Payloads(sent)
    builder = new_builder(0, 3)
    builder.add_tx_generator(payloads)
    builder.add_protocol(payloads)
    simulator = builder.build()
    simulator.run()
    return payloads, simulator


def test_payloads_arrive_as_the_very_objects():
    class Thing:
        pass

    objects = [None, [1, 2], Thing()]
    sent = [TxRequest("p", "gen", ADDR, o) for o in objects]
    sent.append(TxRequest.new_with_order("p", "gen", ADDR.upper().replace("0X", "0x"), float("nan"), "nan-order"))
    payloads, _ = run_payloads(sent)
    assert [p for p, _, _ in payloads.received[:3]] == objects
    assert all(a is b for a, b in zip([p for p, _, _ in payloads.received], objects))
    payload, order, sender = payloads.received[3]
    assert payload == "nan-order" and math.isnan(order)
    assert sender == "0xABaBaBaBABabABabAbAbABAbABabababaBaBABaB"


def test_the_simulator_finds_python_protocols():
    class Address(Payloads):
        def id(self):
            return ADDR

    protocol = Address([])
    builder = new_builder(0, 3)
    builder.add_protocol(protocol)
    simulator = builder.build()
    assert simulator.get_py_protocol(ADDR) is protocol
    assert simulator.get_py_protocol(ADDR.upper().replace("0X", "0x")) is protocol


def test_a_protocol_cannot_reach_the_running_simulator():
    class Reentrant(Payloads):
        def execute_tx(self, clock, state, tx):
            try:
                self.simulator.list_protocols()
            except RuntimeError as e:
                self.received.append(str(e))

    reentrant = Reentrant([TxRequest("p", "gen", ADDR, None)])
    builder = new_builder(0, 3)
    builder.add_tx_generator(reentrant)
    builder.add_protocol(reentrant)
    reentrant.simulator = builder.build()
    reentrant.simulator.run()
    assert reentrant.received == ["Already mutably borrowed"]


FOREIGN = """
import ombrelix, sys
sys.path.insert(0, {tests!r})
from test_protocol_binding import Payloads, run_payloads, TxRequest, ADDR
ombrelix.activate_log()
payloads, _ = run_payloads([TxRequest("p", "gen", ADDR, {{"name": "swap", "args": {{}}}}),
                            TxRequest("p", "gen", ADDR, "kept")])
print("RECEIVED", [p for p, _, _ in payloads.received])
"""


def test_foreign_payloads_never_reach_execute_tx():
    env = dict(os.environ, OMBRELIX_LOG="warn", NO_COLOR="1")
    out = subprocess.run([sys.executable, "-c", FOREIGN.format(tests=os.path.dirname(__file__))], env=env,
                         capture_output=True, text=True, check=True).stdout
    assert "RECEIVED ['kept']" in out
    assert "Can't downcast payload: tx_request.payload come from another protocol ?" in out


class Observed(Proto):
    """An observable protocol publishing p.x, p.y and p.z with the values of `values`."""
    kept = None

    def __init__(self, values):
        self.values, self.requested = values, []

    def register(self, registration):
        self.kept = registration
        registration.add_json_protocol(
            '{"name": "P", "protocol_metrics": [{"symbol": "x"}, {"symbol": "y"}, {"symbol": "z"}]}', "p", [])

    def describe(self, registry):
        return ObservableDescription(["p"], [], [])

    def observe(self, requested, clock, state):
        self.requested.append(requested)
        registry = state.get_parameters()
        return {MetricName(registry, "p." + k): v for k, v in self.values.items()}


def test_observed_values_in_a_run():
    observed = Observed({"x": 10**20, "y": 7, "z": 1.5})
    builder = new_builder(0, 3)
    builder.add_protocol(observed)
    step = next(iter(builder.build()))
    assert step.observables == {"p.x": decimal.Decimal(10**20), "p.y": 7, "p.z": decimal.Decimal("1.5")}
    assert str(step.observables["p.x"]) == "100000000000000000000"
    assert observed.requested == [None]  # collect-all observes every field

    # The registration lent to `register` is poisoned once the call is over; what it registered stays.
    with pytest.raises(BaseException) as info:
        observed.kept.add_common(["USDC"])
    assert not isinstance(info.value, Exception)
    assert str(info.value) == "Poisonable pointer is poisoned, reference has been accessed after lifetime end"


def test_a_value_that_is_no_number_fails_the_step():
    builder = new_builder(0, 3)
    builder.add_protocol(Observed({"x": "abc"}))
    with pytest.raises(Exception) as info:
        builder.build().run()
    assert type(info.value).__name__ == "SimulatorError" and "Error binding: ValueError: " in str(info.value)


def test_without_observe_nothing_is_registered_nor_observed():
    class Partial(Proto):
        calls = []

        def register(self, registration):
            Partial.calls.append("register")

        def describe(self, registry):
            Partial.calls.append("describe")

    builder = new_builder(0, 3)
    builder.add_protocol(Partial())
    assert next(iter(builder.build())).observables == {}
    assert Partial.calls == []
