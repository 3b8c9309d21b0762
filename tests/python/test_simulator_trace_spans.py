"""SimulatorBuilder, Simulator and test_common.assert_protocol_native run their methods in TRACE spans named
after them, in their class's target, each ending with a "return" event of its result's debug text."""
import os

from test_module import run_python

RUN = """
import sys
sys.path.insert(0, {tests!r})
import ombrelix
from test_assert_protocol_native import POOL, simulator as pool_simulator
ombrelix.activate_log()

def attempt(call, *args):
    try:
        call(*args)
    except Exception:
        pass

time = ombrelix.SimulationTime.block_range(0, 2, False)
builder = ombrelix.SimulatorBuilder(time, ombrelix.SharedStateBuilder(ombrelix.SpotOracleBuilder("USDC")))
builder.add_actor(ombrelix.ActorBuilder("alice"))
builder.set_observe_all_interval(5)
builder.add_protocols([])
simulator = builder.build()
attempt(builder.build)

simulator.list_protocols()
simulator.get_py_protocol("p")
attempt(simulator.get_py_protocol, "1x")
simulator.run_with_gil()
simulator.run()
ombrelix.Simulator.from_json(simulator.to_json())
attempt(ombrelix.Simulator.from_json, "[]")
attempt(simulator.collect_observables, [], 1)

pool = pool_simulator()
ombrelix.test_common.assert_protocol_native(pool, POOL)
attempt(ombrelix.test_common.assert_protocol_native, pool, dict(POOL, tick="-05"))
"""

TARGETS = ["ombrelix::simulator_builder", "ombrelix::simulator", "ombrelix::test_common"]


def traced_returns():
    code = RUN.format(tests=os.path.dirname(__file__))
    out = run_python(code, OMBRELIX_LOG=",".join(f"{t}=trace" for t in TARGETS), NO_COLOR="1").stdout
    lines = [line.split(" TRACE ", 1)[1].split(": ", 2) for line in out.splitlines() if " TRACE " in line]
    return {target: [(span, event.removeprefix(" return=")) for span, in_target, event in lines if in_target == target]
            for target in TARGETS}


def test_methods_run_in_trace_spans_with_their_results():
    returns = traced_returns()
    assert returns["ombrelix::simulator_builder"][:5] == [
        ("new", "Ok(PySimulatorBuilder { builder: true })"),  # add_actor logs nothing
        ("set_observe_all_interval", "Ok(())"),
        ("add_protocols", "Ok(())"),
        ("build", "Ok(Simulator)"),
        ("build", 'Err(SimulatorBuilder { source: "Builder not properly initialized." })'),
    ]
    simulator = returns["ombrelix::simulator"]
    assert [span for span, _ in simulator] == [
        "list_protocols", "get_py_protocol", "get_py_protocol", "run_with_gil:run", "run_with_gil", "run", "to_json",
        "from_json", "from_json"]
    assert [result for _, result in simulator[:2]] == ["[]", "Ok(None)"]
    assert simulator[2][1].startswith("Err(Parse { source: ")
    assert [result for _, result in simulator[3:6]] == ["Ok(())"] * 3
    assert simulator[6][1].startswith('Ok("{\\"inner\\":{\\"observe_all_interval\\":5,')
    assert simulator[7][1] == "Ok(Simulator)"
    assert simulator[8][1].startswith("Err(Json { source: ")
    assert returns["ombrelix::test_common"] == [
        ("assert_protocol_native", "Ok(())"),
        ("assert_protocol_native", 'Err("bad tick: left -5, right -05")'),
    ]
