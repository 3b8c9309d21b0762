"""Python transaction generators as the simulator builder takes them, and the calls the engine makes of
their observable and consumer methods (through the test extension, over a new registry)."""
import pytest

import _ombrelix_bindtest as bt
import ombrelix
from simulation_run import new_builder

# The test extension's own copies of the classes the bindings check.
MetricName = bt.classes()["MetricName"]
ObservableDescription = bt.classes()["ObservableDescription"]
PATTERN = "[0]: does not match pattern /^[a-zA-Z_][a-zA-Z0-9_]*$/\n"


class Gen:
    calls = 0

    def id(self):
        Gen.calls += 1
        return "gen"

    def next(self, clock, state, metrics):
        return ([], None)


def error_of(call):
    with pytest.raises(Exception) as info:
        call()
    return type(info.value).__name__, str(info.value)


def test_making_a_binding():
    made = bt.binding_of(Gen(), "generator")
    assert (made["type_tag"], made["id"], made["is_observable"], made["is_observable_consumer"]) == (
        "TxGeneratorBinding", "gen", False, False)

    class NoNext:
        def id(self):
            raise AssertionError("id called")

    assert error_of(lambda: bt.binding_of(NoNext(), "generator")) == (
        "BindingError", "Error binding: AttributeError: 'NoNext' object has no attribute 'next'")

    class TextId(Gen):
        id = "x"

    assert error_of(lambda: bt.binding_of(TextId(), "generator")) == (
        "AttrNotCallableError", "Error binding impl: id attr is not callable")

    class BadId(Gen):
        def id(self):
            return "1abc"

    assert error_of(lambda: bt.binding_of(BadId(), "generator")) == (
        "SimulatorBuildError", "Error when building simulator: " + PATTERN)

    class Raising(Gen):
        def id(self):
            raise ValueError("boom")

    kind, message = error_of(lambda: bt.binding_of(Raising(), "generator"))
    assert kind == "StackBindingError"
    assert message.startswith("Error binding: ValueError: boom\nTraceback (most recent call last):\n")
    assert message.endswith("ValueError: boom\n")

    class NumberId(Gen):
        def id(self):
            return 5

    assert error_of(lambda: bt.binding_of(NumberId(), "generator"))[0] == "BindingError"


def test_observable_and_consumer_flags():
    class Partial(Gen):
        def register(self, r):
            pass

        def describe(self, r):
            pass

    class Full(Partial):
        def observe(self, m, c, s):
            return {}

        def initialize(self, r):
            pass

        def consume(self, r, c):
            return ([], None)

    partial = bt.binding_of(Partial(), "generator")
    assert (partial["is_observable"], partial["is_observable_consumer"]) == (False, False)
    full = bt.binding_of(Full(), "generator")
    assert (full["is_observable"], full["is_observable_consumer"]) == (True, True)


class Observer(Gen):
    description = None

    def register(self, r):
        pass

    def describe(self, registry):
        return self.description

    def observe(self, m, c, s):
        return {}

    def initialize(self, registry):
        self.initialized = registry

    def consume(self, registry, clock):
        name = MetricName(registry, "current_time")
        return ([name, name], 120)


def test_describe():
    observer = Observer()
    kind, message = error_of(lambda: bt.generator_call(observer, "describe"))
    assert "' object cannot be cast as '" in message and "ObservableDescription" in message
    observer.description = ObservableDescription(["pool", "0x" + "a" * 40], [], [])
    assert "protocol_ids" in bt.generator_call(observer, "describe")
    observer.description = ObservableDescription(["1bad"], [], [])
    assert error_of(lambda: bt.generator_call(observer, "describe")) == ("RuntimeError", PATTERN)


def test_consume_and_initialize():
    observer = Observer()
    assert bt.generator_call(observer, "consume") == (1, 120)
    assert bt.generator_call(observer, "initialize") is None
    # The registry lent to initialize is poisoned once the call is over, for BaseException handlers only.
    with pytest.raises(BaseException) as info:
        MetricName(observer.initialized, "current_time")
    assert not isinstance(info.value, Exception)
    assert str(info.value) == "Poisonable pointer is poisoned, reference has been accessed after lifetime end"


def test_failures_of_the_python_methods():
    class Failing(Observer):
        def consume(self, registry, clock):
            raise ValueError("boom")

    kind, message = error_of(lambda: bt.generator_call(Failing(), "consume"))
    assert message.startswith("Error binding: ValueError: boom\nTraceback (most recent call last):\n")
    assert message.endswith("ValueError: boom\n")

    class Shapes(Observer):
        result = None

        def consume(self, registry, clock):
            return self.result

    for result, text in [
        ([[], None], "Error binding: TypeError: 'list' object cannot be cast as 'tuple'"),
        (([], None, 1), "Error binding: ValueError: expected tuple of length 2, but got tuple of length 3"),
        (("ab", None), "Error binding: TypeError: Can't extract `str` to `Vec`"),
        (([], -1), "Error binding: OverflowError: "),
        (([1], None), "Error binding: TypeError: 'int' object cannot be cast as 'MetricName'"),
    ]:
        shapes = Shapes()
        shapes.result = result
        assert error_of(lambda: bt.generator_call(shapes, "consume"))[1].startswith(text)

    # A method deleted after the binding was made fails at its next call.
    class Deleted(Gen):
        def initialize(self, registry):
            pass

        def consume(self, registry, clock):
            return ([], None)

    adapter = bt.adapt(Deleted())
    del Deleted.consume
    kind, message = error_of(lambda: bt.generator_call(adapter, "consume"))
    assert message.startswith("Error binding: AttributeError: ")


# ---- inside a run (the real simulator over synthetic blocks 0-200) ----

class Script(Gen):
    """Answers `next` from a table of block -> result (([], None) elsewhere); records the blocks it is asked."""

    def __init__(self, answers):
        self.answers, self.asked = answers, []

    def next(self, clock, state, metrics):
        self.asked.append(clock.current_block())
        return self.answers.get(clock.current_block(), ([], None))


class Recorder:
    def __init__(self):
        self.seen = []

    def id(self):
        return "p"

    def build_tx_payload(self, source, sender, args):
        return ombrelix.TxRequest("p", source, sender, args)

    def execute_tx(self, clock, state, tx):
        self.seen.append((clock.current_block(), tx.payload))


def run_script(answers, stop=200):
    script, recorder = Script(answers), Recorder()
    builder = new_builder(0, stop)
    builder.set_observe_all_interval(0)  # only the hinted blocks are worked
    builder.add_tx_generator(script)
    builder.add_protocol(recorder)
    builder.build().run()
    return script, recorder


def request(payload):
    return ombrelix.TxRequest("p", "gen", "0x" + "ab" * 20, payload)


def test_requests_run_in_order_and_hints_are_followed():
    script, recorder = run_script({0: ([request("r1"), request("r2")], 120), 120: ([request("r3")], None)})
    assert script.asked == [0, 120]
    assert recorder.seen == [(0, "r1"), (0, "r2"), (120, "r3")]


@pytest.mark.parametrize("answer, text", [
    ([[], None], "Error binding: TypeError: 'list' object cannot be cast as 'tuple'"),
    (([], -1), "Error binding: OverflowError: "),
    (([], None, 1), "Error binding: ValueError: expected tuple of length 2, but got tuple of length 3"),
    (("ab", None), "Error binding: TypeError: Can't extract `str` to `Vec`"),
])
def test_results_of_next_that_fail_the_run(answer, text):
    with pytest.raises(Exception) as info:
        run_script({0: answer})
    assert type(info.value).__name__ == "SimulatorError"
    assert str(info.value).startswith("Error running simulator: Generic error: ") and text in str(info.value)


def test_fields_consumed_twice_are_observed_once():
    class Consumer(Gen):
        def initialize(self, registry):
            pass

        def consume(self, registry, clock):
            name = ombrelix.MetricName(registry, "p.x")
            return ([name, name], None)

        def next(self, clock, state, metrics):
            self.value = metrics.get(ombrelix.MetricName(state.get_parameters(), "p.x"))
            return ([], None)

    class Observed(Recorder):
        requested = []

        def register(self, registration):
            registration.add_json_protocol('{"name": "P", "protocol_metrics": [{"symbol": "x"}]}', "p", [])

        def describe(self, registry):
            return ombrelix.ObservableDescription(["p"], [], [])

        def observe(self, requested, clock, state):
            Observed.requested.append(None if requested is None else [str(r) for r in requested])
            return {ombrelix.MetricName(state.get_parameters(), "p.x"): 3}

    builder = new_builder(0, 5)
    builder.set_collect_all_observables(False)
    consumer = Consumer()
    builder.add_tx_generator(consumer)
    builder.add_protocol(Observed())
    builder.build().run()
    assert Observed.requested and all(len(requested) == 1 for requested in Observed.requested)
    assert consumer.value == 3
