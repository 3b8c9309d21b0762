"""SimulatorBuilder: what it takes from its arguments, its settings, the failures that keep or lose it."""
import copy
import json

import pytest

import ombrelix
from module_errors import raises_module_error
from simulation_run import pool_builder, pool_document, self_sending_simulator


def parts(start=0, stop=10):
    time = ombrelix.SimulationTime.block_range(start, stop, False)
    return time, ombrelix.SharedStateBuilder(ombrelix.SpotOracleBuilder("USDC"))


def new_builder(start=0, stop=10):
    return ombrelix.SimulatorBuilder(*parts(start, stop))


def saved(simulator):
    return json.loads(simulator.to_json())["inner"]


def test_defaults_and_settings():
    inner = saved(new_builder().build())
    assert (inner["observe_all_interval"], inner["collect_all_observables"]) == (100, True)
    builder = new_builder()
    assert builder.set_observe_all_interval(interval=7) is None
    assert builder.set_collect_all_observables(False) is None
    assert builder.with_rng_seed(5) is None
    inner = saved(builder.build())
    assert (inner["observe_all_interval"], inner["collect_all_observables"]) == (7, False)


class Reader:
    """Reads alice's net position at every block."""

    def id(self):
        return "reader"

    def initialize(self, registry):
        self.name, self.read = ombrelix.MetricName(registry, "alice.all.net_position"), []

    def consume(self, registry, clock):
        return [self.name], clock.current_block() + 1

    def next(self, clock, state, metrics):
        self.read.append(metrics.get(self.name))
        return [], clock.current_block() + 1


def test_an_observation_interval_of_0_observes_nothing_and_generators_still_read_their_metrics():
    for run in (lambda simulator: simulator.run_to_dict(), lambda simulator: list(simulator)):
        builder, reader = new_builder(0, 5), Reader()
        builder.add_actor(ombrelix.ActorBuilder("alice").with_balance("USDC", 7))
        builder.add_tx_generator(reader)
        builder.set_observe_all_interval(0)
        assert not run(builder.build())
        assert reader.read == [7] * 6


def test_constructor_takes_its_arguments():
    time, shared = parts()
    ombrelix.SimulatorBuilder(time, shared)
    with raises_module_error("SimulatorBuilderError", match="^Error when creating builder: Uninitialized SimulationTime$"):
        time.start_block()
    fresh_time, _ = parts()
    with raises_module_error("SimulatorBuilderError",
                             match="^Error when creating builder: Uninitialized or already taken BuilderSharedState$"):
        ombrelix.SimulatorBuilder(fresh_time, shared)
    with raises_module_error("SimulatorBuilderError", match="Uninitialized SimulationTime"):
        fresh_time.stop_block()


@pytest.mark.parametrize("call, error, text", [
    (lambda b: b.with_rng_seed(-1), OverflowError, None),
    (lambda b: b.set_observe_all_interval(2**64), OverflowError, None),
    (lambda b: b.set_collect_all_observables(1), TypeError, "collect"),
])
def test_argument_errors_leave_the_builder(call, error, text):
    builder = new_builder()
    with pytest.raises(error) as raised:
        call(builder)
    if text:
        assert text in str(raised.value)
    builder.build()


def test_protocol_ids_of_models():
    builder = new_builder()
    model = ombrelix.fee.FeeModel.constant(1) if hasattr(ombrelix.fee.FeeModel, "constant") else None
    if model is None:
        pytest.skip("no fee model constructor")
    with raises_module_error("SimulatorBuilderError", match="^Error when creating builder: Invalid protocol id '1abc': "):
        builder.set_fee_model("1abc", model)
    builder.set_fee_model("pool", model)
    builder.set_fee_model("pool", model)


def test_build_takes_the_builder_for_good():
    builder = new_builder()
    builder.build()
    for call in (lambda: builder.build(), lambda: builder.with_rng_seed(1), lambda: builder.set_observe_all_interval(3)):
        with raises_module_error("SimulatorBuilderError", match="^Error when creating builder: Builder not properly initialized.$"):
            call()


def test_an_exhausted_simulator_returns_at_once():
    simulator = new_builder(0, 250).build()
    steps = list(simulator)
    assert [step.block for step in steps] == [0, 100, 200]
    assert repr(steps[1]) == "SingleStepObservables(block=100, time=2015-07-30T15:46:13Z, observables={})"
    assert steps[1].observables == {}
    assert simulator.run() is None
    assert simulator.run_to_dict() == {}
    assert list(simulator) == []


def test_saved_simulator_reads_back():
    simulator = new_builder().build()
    text = simulator.to_json()
    assert list(json.loads(text)["inner"]) == [
        "observe_all_interval", "collect_all_observables", "time", "generators", "mem_pool", "observable_mapping",
        "shared_state", "current_block", "aggregations", "rng"]
    again = ombrelix.Simulator.from_json(text)
    assert again.to_json() == text
    assert ombrelix.Simulator.from_json('{"comment": 1, "inner": %s}' % json.dumps(json.loads(text)["inner"])).to_json() == text


def test_deep_copy_runs_apart():
    simulator = new_builder(0, 300).build()
    copied = copy.deepcopy(simulator)
    next(iter(simulator))
    assert saved(copied)["current_block"] == 0
    assert saved(simulator)["current_block"] != 0
    for memo in ([], "memo"):
        with pytest.raises(TypeError, match=rf"^argument '_memo': '{type(memo).__name__}' object cannot be cast as 'PyDict'$"):
            simulator.__deepcopy__(memo)


def test_protocols_of_a_simulator_without_any():
    simulator = new_builder().build()
    assert simulator.list_protocols() == []
    assert simulator.get_py_protocol("pool") is None
    assert simulator.get_py_protocol("0x" + "ab" * 20) is None
    with raises_module_error("ParseError", match="^Parsing error: "):
        simulator.get_py_protocol("1bad")
    with pytest.raises(NotImplementedError, match="^not implemented$"):
        simulator.collect_observables([], 5)
    with pytest.raises(TypeError, match="Can't extract `str` to `Vec`"):
        simulator.collect_observables("x", 5)
    with pytest.raises(TypeError, match="^argument '_metrics': 'int' object cannot be cast as 'MetricName'$"):
        simulator.collect_observables([1], 5)


class Proto:
    def __init__(self, ident="p"):
        self.ident = ident

    def id(self):
        return self.ident

    def build_tx_payload(self, source, sender, args):
        return ombrelix.TxRequest(self.ident, source, sender, args)

    def execute_tx(self, clock, state, tx):
        pass


class Gen:
    def __init__(self, ident="gen"):
        self.ident = ident

    def id(self):
        return self.ident

    def next(self, clock, state, metrics):
        return ([], None)


ADDRESS = "0x" + "Ab" * 20


def test_protocols_and_generators_join_the_run():
    builder = new_builder()
    assert builder.add_protocol(Proto()) is None
    assert builder.add_protocols([Proto("q"), Proto(ADDRESS)]) is None
    assert builder.add_protocols([]) is None
    assert builder.add_tx_generator(Gen()) is None
    assert builder.add_tx_generators((Gen("g2"), Gen("g3"))) is None
    model = ombrelix.execution_cost.ExecutionCostModel.uniswap_constant(
        ombrelix.execution_cost.ConstantDeviationEstimator(0.01), True)
    assert builder.add_protocol_with_cost_model(Proto("r"), model) is None
    simulator = builder.build()
    assert sorted(simulator.list_protocols()) == sorted(["p", "q", ADDRESS, "r"])
    assert [g.get("TxGeneratorBinding", {}).get("id") for g in saved(simulator)["generators"]] == ["gen", "g2", "g3"]


@pytest.mark.parametrize("call, error, text", [
    (lambda b: b.add_tx_generator(Gen(ADDRESS)), "SimulatorBuildError", "^Error when building simulator: "),
    (lambda b: b.add_protocols([Proto(), object()]), "BindingError", "^Error binding: AttributeError: "),
    (lambda b: b.add_tx_generators([Gen(), Gen("1x")]), "SimulatorBuildError", "^Error when building simulator: "),
    (lambda b: b.add_protocol_with_cost_model(Proto("1x"), ombrelix.execution_cost.ExecutionCostModel.uniswap_constant(
        ombrelix.execution_cost.ConstantDeviationEstimator(0.01), True)), "SimulatorBuildError", None),
    (lambda b: b.add_actor(ombrelix.ActorBuilder("bob").with_balance("ast", 1)), "SimulatorBuilderError",
     "^Error when creating builder: Unknown token symbol ast$"),
])
def test_refused_objects_add_nothing(call, error, text):
    builder = new_builder()
    with raises_module_error(error, match=text):
        call(builder)
    simulator = builder.build()
    assert simulator.list_protocols() == [] and saved(simulator)["generators"] == []


def test_sequences_are_no_text():
    builder = new_builder()
    for call in (builder.add_protocols, builder.add_tx_generators):
        with pytest.raises(TypeError, match="Can't extract `str` to `Vec`"):
            call("ab")


def test_an_emptied_builder_refuses_every_addition():
    builder = new_builder()
    builder.build()
    for call in (lambda: builder.add_protocols([]), lambda: builder.add_tx_generator(Gen()),
                 lambda: builder.add_actor(ombrelix.ActorBuilder("alice"))):
        with raises_module_error("SimulatorBuilderError", match="Builder not properly initialized."):
            call()


def test_actors_get_wallets_and_handles():
    builder = new_builder()
    handle = builder.add_actor(ombrelix.ActorBuilder("alice").with_balance("USDC", 10))
    assert type(handle) is ombrelix.ActorHandle and handle.get_name() == "alice"
    simulator = builder.build()
    wallets = saved(simulator)["shared_state"]
    assert "0x1b1b569bc799682257848a97973a27ab021a4ca1" in json.dumps(wallets).lower()
    assert simulator.get_py_protocol("p") is None


def test_native_pools_are_no_python_protocols(capfd):
    builder = pool_builder()
    builder.add_protocol(Proto())
    simulator = builder.build()
    assert sorted(simulator.list_protocols()) == ["p", "pool"]
    assert type(simulator.get_py_protocol("p")) is Proto
    with raises_module_error("DownCastProtocolError",
                             match=r"^Can't downcast protocol: protocol is not a python protocol \?$"):
        simulator.get_py_protocol("pool")


def test_saved_pool_metrics_read_their_tokens_as_symbols():
    document = pool_document()

    def collectors(value):
        if isinstance(value, dict):
            if "metrics_collector" in value:
                yield value["metrics_collector"]
            for inner in value.values():
                yield from collectors(inner)
        elif isinstance(value, list):
            for inner in value:
                yield from collectors(inner)

    found = list(collectors(document))
    assert found and all(c["tokens"] == ["WETH", "USDC"] for c in found)
    for collector in found:
        collector["tokens"] = ["a/b", "X"]
    with pytest.raises(Exception) as raised:
        ombrelix.Simulator.from_json(json.dumps(document))
    assert type(raised.value).__name__ == "JsonError"
    assert "[0]: does not match pattern /^[^/]+$/" in str(raised.value)


def test_deep_copies_copy_the_python_objects_with_the_memo():
    both, simulator = self_sending_simulator()
    memo = {}
    copied = copy.deepcopy(simulator, memo)
    copied.run()
    twin = copied.get_py_protocol("p")
    assert twin is not both and memo[id(both)] is twin
    assert both.seen == []
    # One object before the copy, one object in the copy: the generator's calls and the protocol's meet.
    assert twin.seen == [0, ("tx", 0), 1, ("tx", 1), 2, ("tx", 2), 3, ("tx", 3)]


def test_a_failing_deepcopy_of_a_held_object_raises_its_exception():
    class Refusing(Proto):
        def __deepcopy__(self, memo):
            raise LookupError("no copies")

    builder = new_builder(0, 3)
    builder.add_protocol(Refusing())
    with pytest.raises(LookupError, match="^no copies$"):
        copy.deepcopy(builder.build())
