"""Ctrl-C during runs in which no Python code is called back: each case runs in a child process to which
another process sends SIGINT while the run goes on (a run of 2^62 blocks otherwise); the child reports what the
run raised, how long after the signal, and how the simulator goes on afterwards."""
import json
import os
import subprocess
import sys

import pytest

CHILD = r"""
import json, os, signal, subprocess, sys, time
import ombrelix

def observed():
    # every block observed, no generator: the shortest steps a run has
    time_range = ombrelix.SimulationTime.block_range(0, 2**62, False)
    builder = ombrelix.SimulatorBuilder(time_range, ombrelix.SharedStateBuilder(ombrelix.SpotOracleBuilder("USDC")))
    builder.set_observe_all_interval(1)
    return builder.build()

ARBITRAGE = '''version: 1.0.0
common:
  timestamp_start: 1438269973
  timestamp_end: 55438269973
  numeraire: USDC
  block_step_metrics: STEP
  use_arbitrageur: true
  arbitrage_block_frequency: 1
simulation_environment:
  seed: 7
  protocols_to_simulate:
    uniswap_v3:
      initial_state:
        custom_state:
          pools:
            - pool_name: univ3_weth_usdc_500
              symbol_token0: WETH
              symbol_token1: USDC
              fee_tier: 0.0005
              decimals0: 18
              decimals1: 6
              initial_balance: {amount: 10000000, unit: token1}
spot:
  spot_list:
    - name: WETH/USDC
      gbm: {s0: 2000, mu: 0, vol: 0.8}
'''

def arbitrage(step):
    # a native arbitrageur at every block, observations every `step` blocks
    return ombrelix.SimulatorConfig.from_yaml(ARBITRAGE.replace("STEP", str(step))).build()

def observation(sim):
    step = next(sim)
    return step.block, {name: str(value) for name, value in step.observables.items()}

signal.signal(signal.SIGINT, signal.default_int_handler)  # a background start may ignore SIGINT
kind, method = sys.argv[1:]
sim = observed() if kind == "observed" else arbitrage(int(kind))
# Another process sends the signal: no thread of this one runs while the run holds the interpreter lock.
SENDER = "import os, signal, sys, time; time.sleep(0.5); print(time.monotonic(), flush=True); os.kill(int(sys.argv[1]), signal.SIGINT)"
sender = subprocess.Popen([sys.executable, "-c", SENDER, str(os.getpid())], stdout=subprocess.PIPE, text=True)
try:
    if method == "iteration":
        next(sim)  # the first block, observed at once
        next(sim)
    else:
        getattr(sim, method)()
    outcome = "returned"
except KeyboardInterrupt:
    outcome = "KeyboardInterrupt"
delay = time.monotonic() - float(sender.stdout.readline())
sender.wait()
block = json.loads(sim.to_json())["inner"]["current_block"]
report = {"outcome": outcome, "delay": delay, "block": block}
if method != "iteration":
    # the run goes on from the next block, as an uninterrupted one would be at the next observation
    report["then"] = observation(sim)
    fresh = observed() if kind == "observed" else arbitrage(int(kind))
    while True:
        seen = observation(fresh)
        if seen[0] >= report["then"][0]:
            break
    report["uninterrupted"] = seen
print(json.dumps(report))
"""


def interrupted_run(kind, method):
    child = subprocess.run([sys.executable, "-c", CHILD, kind, method], capture_output=True, text=True, timeout=60,
                           env=dict(os.environ))
    assert child.returncode == 0, child.stderr
    return json.loads(child.stdout)


@pytest.mark.parametrize("kind, method", [
    ("observed", "run"), ("observed", "run_with_gil"), ("observed", "run_to_dict"),
    ("1000", "run"), ("1000", "run_to_dict"), ("1000000000000", "iteration"),
])
def test_ctrl_c_stops_a_run_without_callbacks_and_the_simulator_goes_on(kind, method):
    report = interrupted_run(kind, method)
    assert report["outcome"] == "KeyboardInterrupt"
    assert report["delay"] < 5
    assert report["block"] > 0
    if method == "iteration":
        return
    then_block, _ = report["then"]
    if kind == "observed":
        assert then_block == report["block"]  # every block is observed: the next one is the first not worked
    else:
        assert report["block"] <= then_block < report["block"] + int(kind)
    assert report["then"] == report["uninterrupted"]
