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


RESUMED = r"""
import json, os, random, signal, subprocess, sys, time
import ombrelix

ADDR = "0x" + "cd" * 20
LANDED = {"next": 0, "execute_tx": 0}  # where interrupts landed in Python callbacks (kept out of the strategy)


def spin():
    total = 0
    for i in range(300):
        total += i * i
    return total


def landing(where, work):
    try:
        return work()
    except KeyboardInterrupt:
        LANDED[where] += 1
        raise


class Strategy:
    # A generator whose requests depend only on the block (two per block, every other block) and the protocol
    # that runs them: it adds each request's payload to a wallet through the revertible state.
    def id(self):
        return "p"

    def next(self, clock, state, metrics):
        block = clock.current_block()
        landing("next", spin)
        requests = [ombrelix.TxRequest.new_with_order("p", "s", ADDR, order, block * 10 + order) for order in (1, 0)]
        return (requests, block + 2)

    def build_tx_payload(self, source, sender, args):
        return ombrelix.TxRequest("p", source, sender, args)

    def execute_tx(self, clock, state, tx):
        def work():
            spin()
            wallet = state.get_wallet(ADDR) or ombrelix.Wallet({}, {}, [], "tally")
            wallet.transfer_to("USDC", tx.payload)
            state.insert_wallet(ADDR, wallet)
        landing("execute_tx", work)


def fresh():
    time_range = ombrelix.SimulationTime.block_range(0, 600, False)
    builder = ombrelix.SimulatorBuilder(time_range, ombrelix.SharedStateBuilder(ombrelix.SpotOracleBuilder("USDC")))
    builder.set_observe_all_interval(50)
    strategy = Strategy()
    builder.add_tx_generator(strategy)
    builder.add_protocol(strategy)
    return builder.build()


def document(sim):
    return json.loads(sim.to_json())


armed = False


def on_sigint(signum, frame):
    global armed
    if armed:  # only while a run is under way; a signal between runs is dropped
        armed = False
        raise KeyboardInterrupt


def run_through_interrupts(sim):
    # Runs to the end, running again after each interrupt; every other time through the saved document.
    global armed
    interrupts = 0
    while True:
        try:
            armed = True
            sim.run()
            armed = False
            return sim, interrupts
        except KeyboardInterrupt:
            armed = False
            interrupts += 1
            if interrupts % 2 == 0:
                sim = ombrelix.Simulator.from_json(sim.to_json(), allow_pickle=True)


reference = fresh()
reference.run()
expected = document(reference)

signal.signal(signal.SIGINT, on_sigint)
SENDER = ("import os, random, signal, sys, time\n"
          "for _ in range(int(sys.argv[2])):\n"
          "    time.sleep(random.uniform(0.001, 0.02))\n"
          "    os.kill(int(sys.argv[1]), signal.SIGINT)\n")
sender = subprocess.Popen([sys.executable, "-c", SENDER, str(os.getpid()), "400"])
runs = interrupts = differing = 0
while sender.poll() is None:
    sim, n = run_through_interrupts(fresh())
    runs, interrupts = runs + 1, interrupts + n
    differing += document(sim) != expected
print(json.dumps({"runs": runs, "interrupts": interrupts, "differing": differing, "landed": LANDED}))
"""


def test_interrupts_at_random_moments_lose_nothing_and_do_nothing_twice():
    child = subprocess.run([sys.executable, "-c", RESUMED], capture_output=True, text=True, timeout=300,
                           env=dict(os.environ))
    assert child.returncode == 0, child.stderr
    report = json.loads(child.stdout)
    assert report["differing"] == 0, report
    # The signals reached the callbacks as well as the engine between them.
    assert report["landed"]["next"] > 0 and report["landed"]["execute_tx"] > 0, report
