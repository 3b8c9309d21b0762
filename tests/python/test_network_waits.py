"""Waits for the data service from Python: other Python threads run while a back-test's build or a run's step
waits (a thread ticking every 5 ms goes on ticking), Ctrl-C stops such a wait and the simulator goes on
afterwards, and a service that stalls mid-answer ends the query after the idle limit with an error that names
the call. The data-library client is the process's, so every case runs in a child interpreter
(dalvorin_child)."""
import contextlib
import threading

from dalvorin_child import DataService, blocks_from, run_in_child, script_method, write_config
from test_backtest_replay import BACKTEST, LIQUIDITY, peers  # noqa: F401 (peers is a fixture)

# The back-test pool's one position, as the peers fixture scripts it.
POSITIONS = {"messages": [{"fields": {"positions": [
    {"tick_lower": -887220, "tick_upper": 887220, "liquidity": "%032x" % LIQUIDITY}]}}]}




@contextlib.contextmanager
def service_watchdog(service):
    """Stops the data service after a minute, so that a wait that never ends fails instead of hanging."""
    timer = threading.Timer(60, service.stop)
    timer.start()
    try:
        yield
    finally:
        timer.cancel()

def ticks_during(call):
    """How often a thread that ticks every 5 ms ticked while call() ran."""
    import threading
    import time

    ticks = []
    done = threading.Event()

    def ticker():
        while not done.is_set():
            ticks.append(1)
            time.sleep(0.005)

    thread = threading.Thread(target=ticker)
    thread.start()
    try:
        call()
    finally:
        done.set()
        thread.join()
    return len(ticks)


def historical_spot_simulator():
    """Blocks 1,000 to 1,050 priced by a historical WETH/USDC source, whose first chunk of rates a step waits for."""
    import ombrelix

    builder = ombrelix.SpotOracleBuilder("USDC")
    time = ombrelix.SimulationTime.block_range(1000, 1050, False)
    builder.add_historical_process("WETH/USDC", time)
    return ombrelix.SimulatorBuilder(time, ombrelix.SharedStateBuilder(builder)).build()


def ticks_while_waiting(scenarios):
    import ombrelix

    script_method(scenarios, "GetPoolPositions", dict(POSITIONS, delay=2))
    build = ticks_during(lambda: ombrelix.SimulatorConfig.from_yaml(BACKTEST).build())
    script_method(scenarios, "GetExchangeRates", {"delay": 2})
    run = ticks_during(historical_spot_simulator().run)
    return build, run


def test_other_threads_run_while_a_build_or_a_step_waits(peers):  # noqa: F811
    service, env = peers
    build, run = run_in_child(ticks_while_waiting, str(service.scenarios), env=env)
    # 2 s of waiting at 5 ms a tick: hundreds of ticks; holding the lock, one
    assert build > 50
    assert run > 50


# Sends SIGINT to a process once the data service's request log holds more than `before` calls of a method,
# and prints the moment it did. A process of its own: no thread of the waiting one runs while that one holds
# the interpreter lock.
SENDER = """
import os, pathlib, signal, sys, time
record, method, before, pid = pathlib.Path(sys.argv[1]), sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
asked = lambda: record.read_text().count(method) if record.exists() else 0
while asked() == before:
    time.sleep(0.01)
print(time.monotonic(), flush=True)
os.kill(pid, signal.SIGINT)
"""


def interrupted(call, record, method):
    """call() with SIGINT sent once the data service logged a new call of `method`: what it raised, and how
    many seconds after the signal."""
    import os
    import pathlib
    import subprocess
    import sys
    import time

    before = pathlib.Path(record).read_text().count(method) if pathlib.Path(record).exists() else 0
    sender = subprocess.Popen([sys.executable, "-c", SENDER, record, method, str(before), str(os.getpid())],
                              stdout=subprocess.PIPE, text=True)
    try:
        call()
        outcome = "returned"
    except KeyboardInterrupt:
        outcome = "KeyboardInterrupt"
    except Exception as error:
        outcome = str(error)
    ended = time.monotonic()
    sender.kill()
    sent = sender.stdout.readline()
    sender.wait()
    return outcome, ended - float(sent) if sent else None


def ctrl_c_while_waiting(scenarios, record):
    import json
    import signal

    import ombrelix

    signal.signal(signal.SIGINT, signal.default_int_handler)  # a background start may ignore SIGINT
    got = {}
    try:
        script_method(scenarios, "GetPoolPositions", {"stall": True})
        got["build"] = interrupted(lambda: ombrelix.SimulatorConfig.from_yaml(BACKTEST).build(), record,
                                   "GetPoolPositions")
        script_method(scenarios, "GetExchangeRates", {"stall": True})
        simulator = historical_spot_simulator()
        got["run"] = interrupted(simulator.run, record, "GetExchangeRates")
        got["block after"] = json.loads(simulator.to_json())["inner"]["current_block"]
        script_method(scenarios, "GetExchangeRates", {})
        simulator.run()  # the chunk is asked again, and the block whose prices never came is worked
        got["block at the end"] = json.loads(simulator.to_json())["inner"]["current_block"]
    except KeyboardInterrupt:  # raised only once a wait ended otherwise; never to the parent (pytest would stop)
        got["late"] = "KeyboardInterrupt"
    return got


def test_ctrl_c_stops_a_build_or_a_step_waiting_for_the_service(peers):  # noqa: F811
    service, env = peers
    with service_watchdog(service):
        got = run_in_child(ctrl_c_while_waiting, str(service.scenarios), str(service.record), env=env)
    assert "late" not in got, got
    for case in ("build", "run"):
        outcome, delay = got[case]
        assert outcome == "KeyboardInterrupt", case
        assert delay < 5, case
    assert got["block after"] == 1000
    assert got["block at the end"] == 1051


def stalled_blocks_query():
    import ombrelix

    try:
        ombrelix.dalvorin.DalvorinDataProvider().blocks_by_number("Ethereum", 1, 9)
        return "returned", ""
    except Exception as error:
        return type(error).__name__, str(error)


def test_a_service_stalling_mid_answer_ends_the_query_after_the_idle_limit(tmp_path):
    with DataService(tmp_path) as service:
        answer = blocks_from(1, 1)
        answer["stall"] = True
        service.script("GetBlocksByNumber", answer)
        env = {"DALVORIN_CONFIG": write_config(tmp_path, service.url), "OMBRELIX_GRPC_IDLE_TIMEOUT_MS": "300"}
        with service_watchdog(service):
            kind, text = run_in_child(stalled_blocks_query, env=env)
    assert kind == "DalvorinDataProviderError"
    assert text.startswith("DalvorinDataProvider error: Error in blocks query: ")
    assert text.endswith("the data service sent nothing for 300 ms during /chain.v1.BlockService/GetBlocksByNumber "
                         "(idle limit, OMBRELIX_GRPC_IDLE_TIMEOUT_MS)\"")

