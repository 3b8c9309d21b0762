"""The views, clock and time of a running simulation run each method in a TRACE span named after it, in the
class's target, ending with one "return" event that holds the result's debug text."""
import os

import pytest

from test_module import run_python

RUN = """
import sys
sys.path.insert(0, {tests!r})
import ombrelix
from simulation_run import run_calls, ADDR
ombrelix.activate_log()

def call(clock, state, *rest):
    if clock.current_block() == 5:
{body}

run_calls([5], **{{{hook!r}: call}})
"""

# A generator's `next` gets the writable view, a protocol's `execute_tx` the revertible one.
CASES = [
    ("on_next", "ombrelix::shared_state", "ombrelix::shared_state::r#mut",
     """state.insert_wallet(ADDR, ombrelix.Wallet({}, {}, [], "alice"))
state.get_wallet(ADDR)
state.list_wallets()
state.actor_name_to_addr("1a")
try:
    state.get_wallet("0X" + "ab" * 20)
except Exception:
    pass
state.ensure_loaded_for_block(clock)""",
     [("insert_wallet", "Ok(None)"),
      ("get_wallet", 'Ok(Some(Wallet { holdings: {}, tokens_metadata: {}, erc721_tokens: [], '
                     'actor_name: Identifier(SharedStr("alice")), mapping_token_ids: {}, user_metadata_store: {} }))'),
      ("list_wallets", '["0xABaBaBaBABabABabAbAbABAbABabababaBaBABaB"]'),
      ("actor_name_to_addr", "None"),
      ("get_wallet", 'Err(Wallet { error: "EthAddr conversion error: 0X' + "ab" * 20 + '" })'),
      ("ensure_loaded_for_block", "Ok(())")]),
    ("on_execute", "ombrelix::shared_state", "ombrelix::shared_state::revertible",
     """state.insert_wallet(ADDR, ombrelix.Wallet({}, {}, [], "bob"))
state.actor_name_to_addr("bob")
state.get_parameters()""",
     [("insert_wallet", "Ok(None)"), ("actor_name_to_addr", "None"),
      ("get_parameters", "PyMetricRegistry { inner: RefHandle { .. } }")]),
    ("on_next", "ombrelix::simulation_clock", "ombrelix::simulation_clock",
     """clock.current_time()
clock.elapsed_time()
clock.previous_observable_block()""",
     [("current_time", "2015-07-30T15:27:13Z"),
      ("elapsed_time:current_time", "2015-07-30T15:27:13Z"), ("elapsed_time", "TimeDelta { secs: 60, nanos: 0 }"),
      ("previous_observable_block", "4")]),
    ("on_next", "ombrelix::simulation_time", "ombrelix::simulation_time::r#ref",
     """time = clock.simulation_time()
time.timestamp_at(10)
repr(time)
try:
    time.block_at_timestamp(8210266876800)
except Exception:
    pass
time.clock_at(3)""",
     [("timestamp_at", "Ok(1438270093)"), ("stop_block", "Some(5)"), ("start_block", "0"),
      ("block_at_timestamp", 'Err(Simulator { source: "Invalid timestamp: 8210266876800" })'),
      ("clock_at", "PySimulationClock { current_block: 3, time: RefHandle { .. } }")]),
    # The run's own time comes first.
    ("on_next", "ombrelix::simulation_time", "ombrelix::simulation_time::builder",
     """ombrelix.SimulationTime.block_range(100, 200, False).stop_block()""",
     [("block_range", "Ok(PySimulationTime { internal: Some(SimulationTime { start_block: BlockNumber(0), "
                      "stop_block: Some(BlockNumber(5)), block_provider: Simulation(SimulationBlockProvider) }) })"),
      ("block_range", "Ok(PySimulationTime { internal: Some(SimulationTime { start_block: BlockNumber(100), "
                      "stop_block: Some(BlockNumber(200)), block_provider: Simulation(SimulationBlockProvider) }) })"),
      ("stop_block", "Ok(Some(200))")]),
]


# A target with "r#" cannot be named in a filter: its parent's is, and the lines are picked by target.
@pytest.mark.parametrize("hook, directive, target, body, expected", CASES, ids=[case[2] for case in CASES])
def test_methods_run_in_trace_spans_with_their_results(hook, directive, target, body, expected):
    indented = "\n".join("        " + line for line in body.splitlines())
    code = RUN.format(tests=os.path.dirname(__file__), hook=hook, body=indented)
    out = run_python(code, OMBRELIX_LOG=f"{directive}=trace", NO_COLOR="1").stdout
    traced = [line.split(" TRACE ", 1)[1].split(": ", 2) for line in out.splitlines() if " TRACE " in line]
    spans = [(span, event.removeprefix(" return=")) for span, in_target, event in traced if in_target == target]
    # The generator reads the clock's block before the body runs, at every block it is asked.
    assert [span for span in spans if span[0] != "current_block"] == expected
