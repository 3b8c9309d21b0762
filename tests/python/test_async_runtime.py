"""Blocking Python callers on the process-wide async runtimes: the interpreter lock is released while a task
runs, and Ctrl-C stops the task."""
import _thread
import json
import multiprocessing
import pathlib
import signal
import subprocess
import sys
import threading
import time

import pytest

import _ombrelix_bindtest as bt


def test_other_threads_run_while_a_task_runs():
    ticks = []
    stop = threading.Event()

    def ticker():
        while not stop.is_set():
            ticks.append(time.monotonic())
            time.sleep(0.01)

    thread = threading.Thread(target=ticker)
    thread.start()
    try:
        started = time.monotonic()
        assert bt.runtime_sleep(2000) is True
        ended = time.monotonic()
    finally:
        stop.set()
        thread.join()
    assert len([t for t in ticks if started < t < ended]) > 10


def interrupt_after(seconds):
    timer = threading.Timer(seconds, _thread.interrupt_main)
    timer.start()
    return timer


@pytest.fixture
def ctrl_c_raises():
    # A process started in the background by a shell inherits SIGINT ignored, and Python then installs no
    # KeyboardInterrupt handler (interrupt_main does nothing): install it for the test.
    previous = signal.signal(signal.SIGINT, signal.default_int_handler)
    yield
    signal.signal(signal.SIGINT, previous)


def test_ctrl_c_stops_the_task_and_raises_keyboard_interrupt(ctrl_c_raises):
    timer = interrupt_after(0.2)
    started = time.monotonic()
    with pytest.raises(KeyboardInterrupt):
        bt.runtime_sleep(60_000)
    timer.join()
    assert time.monotonic() - started < 30  # stopped long before its minute
    assert bt.runtime_sleep(1) is True  # the runtime goes on


def test_blocking_on_a_worker_is_a_panic():
    with pytest.raises(bt.PanicException, match="^Cannot block on the async runtime from one of its worker threads$"):
        bt.nested_block_on()
    assert bt.runtime_sleep(1) is True


def sleep_in_child(queue):
    queue.put(bt.runtime_sleep(1))


@pytest.mark.filterwarnings("ignore:This process .* is multi-threaded:DeprecationWarning")
def test_forked_child_gets_a_working_runtime():
    assert bt.runtime_sleep(1) is True  # the parent's runtime exists before the fork
    context = multiprocessing.get_context("fork")
    queue = context.Queue()
    child = context.Process(target=sleep_in_child, args=(queue,))
    child.start()
    child.join(60)
    assert child.exitcode == 0
    assert queue.get(timeout=1) is True


FAKES = pathlib.Path(__file__).parent / "fakes"


@pytest.fixture
def stalled_service(tmp_path):
    """The loopback data service, holding every GetBlocksByNumber call open after one block."""
    scenarios = tmp_path / "scenarios"
    scenarios.mkdir()
    (scenarios / "GetBlocksByNumber.json").write_text(
        json.dumps({"messages": [{"fields": {"number": 1, "timestamp": 12}}], "stall": True})
    )
    record = tmp_path / "requests.jsonl"
    service = subprocess.Popen(
        [sys.executable, str(FAKES / "grpc_data_service.py"), "--scenarios", str(scenarios), "--record", str(record)],
        stdout=subprocess.PIPE,
        text=True,
    )
    try:
        port = int(service.stdout.readline())
        yield "http://127.0.0.1:%d" % port, record, service
    finally:
        service.terminate()
        service.wait(10)


def test_ctrl_c_stops_a_block_query_and_leaves_no_cache_file(stalled_service, tmp_path, ctrl_c_raises):
    url, record, service = stalled_service
    cache = tmp_path / "cache"
    cache.mkdir()

    def interrupt_once_asked():
        while not (record.exists() and record.read_text()):
            time.sleep(0.01)
        _thread.interrupt_main()

    # Against a hang only: should the interrupt not stop the call, the service goes away and the call ends
    # with an error instead of KeyboardInterrupt.
    watchdog = threading.Timer(120, service.terminate)
    threading.Thread(target=interrupt_once_asked, daemon=True).start()
    watchdog.start()
    try:
        with pytest.raises(KeyboardInterrupt):
            bt.blocks_by_number(url, str(cache), 1, 9)
    finally:
        watchdog.cancel()
    assert list(cache.iterdir()) == []
