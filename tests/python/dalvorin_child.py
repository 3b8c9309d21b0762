"""Data-provider tests run in child interpreters: the data-library client is fixed for the life of a process
by its first use, so each test gets a fresh interpreter with the environment it needs.

    run_in_child(case, *args, env={"DALVORIN_CONFIG": path, "DALVORIN_CACHE_DIR": None})

runs case(*args) in a new interpreter (multiprocessing's spawn start) whose os.environ is the parent's
updated with `env` (None removes a variable) before the case runs, and returns its result; an exception
raised in the child (a failed assert included) is raised again in the parent with the child's traceback.
`case` must be a module-level function of an importable module (a test file is).
"""
import concurrent.futures
import gc
import multiprocessing
import os
import pathlib

DALVORIN_VARIABLES = ("DALVORIN_CONFIG", "DALVORIN_CACHE_DIR", "DALVORIN_CACHE_ACTION", "DALVORIN_CACHE_FORMAT",
                      "DALVORIN_LOG", "DALVORIN_LOG_OPTIONS", "DALVORIN_CORRELATION_ID")


def _call_with_env(env, case, args):
    for name in DALVORIN_VARIABLES:
        os.environ.pop(name, None)
    for name, value in env.items():
        if value is None:
            os.environ.pop(name, None)
        else:
            os.environ[name] = str(value)
    return case(*args)


def run_in_child(case, *args, env=None):
    # Garbage of earlier tests is collected here, on this thread: the executor's threads may run the collector,
    # and a thread-bound object (a SimulatorBuilder in a cycle) dropped there is reported as unraisable.
    gc.collect()
    context = multiprocessing.get_context("spawn")
    with concurrent.futures.ProcessPoolExecutor(max_workers=1, mp_context=context) as pool:
        return pool.submit(_call_with_env, dict(env or {}), case, args).result(timeout=300)


def write_config(folder, grpc_url="http://127.0.0.1:1", rpc_url=None, name="source.toml"):
    """A data-source file naming the loopback peers; its path as text."""
    text = f'[grpc]\nurl = "{grpc_url}"\n'
    if rpc_url:
        text += f'\n[eth-rpc]\nurl = "{rpc_url}"\n'
    path = pathlib.Path(folder) / name
    path.write_text(text)
    return str(path)


def edit_cache_body(cache_dir, call_name, edit):
    """Rewrites the JSON body of the one cache file of `call_name` with edit(body) (a cache written with
    DALVORIN_CACHE_FORMAT=JSON): values the loopback peers never send reach the next call of the query."""
    import json

    (path,) = pathlib.Path(cache_dir).glob(call_name + "-*")
    header, body = path.read_text().split("__DATA(JSON)__\n", 1)
    path.write_text(header + "__DATA(JSON)__\n" + json.dumps(edit(json.loads(body)), indent=2))


T0 = 1_600_000_000  # the time of block 0 in blocks_from's answers


def blocks_from(first, count):
    """The data service's answer of `count` blocks from `first` on, block n stamped T0 + 12 n (the fake's
    scenario format)."""
    return {"messages": [{"fields": {"number": first, "timestamp": T0 + 12 * first}, "repeat": count,
                          "step": {"number": 1, "timestamp": 12}}]}


def abi_word(value):
    """An integer as one 32-byte word of ABI-encoded call data (two's complement when negative), in hex."""
    return (int(value) % 2**256).to_bytes(32, "big").hex()


def script_method(scenarios, method, answer):
    """Scripts `method` of the loopback data service whose scenario folder is `scenarios` (DataService.scenarios):
    what DataService.script does, for a child process that has only the folder."""
    import json

    temporary = pathlib.Path(scenarios) / (method + ".tmp")
    temporary.write_text(json.dumps(answer))
    temporary.rename(pathlib.Path(scenarios) / (method + ".json"))


class DataService:
    """The loopback historical data service (fakes/grpc_data_service.py) on 127.0.0.1, for one test:

        with DataService(tmp_path) as service:
            service.script("GetBlocksByNumber", {"messages": [...]})   # the fake's scenario format
            ... DALVORIN_CONFIG naming service.url ...
            service.requests()                                         # every call, as the fake logged it
    """

    def __init__(self, folder):
        import subprocess
        import sys

        self.folder = pathlib.Path(folder)
        self.scenarios = self.folder / "scenarios"
        self.scenarios.mkdir(exist_ok=True)
        self.record = self.folder / "requests.jsonl"
        fake = pathlib.Path(__file__).parent / "fakes" / "grpc_data_service.py"
        self.process = subprocess.Popen(
            [sys.executable, str(fake), "--scenarios", str(self.scenarios), "--record", str(self.record)],
            stdout=subprocess.PIPE, text=True)
        self.url = "http://127.0.0.1:%d" % int(self.process.stdout.readline())

    def script(self, method, answer):
        script_method(self.scenarios, method, answer)

    def requests(self):
        import json

        if not self.record.exists():
            return []
        return [json.loads(line) for line in self.record.read_text().splitlines()]

    def stop(self):
        self.process.terminate()
        self.process.wait(10)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()


class Node:
    """The loopback Ethereum node (fakes/jsonrpc_node.py) on 127.0.0.1: the first segment of the URL's path
    chooses its answers ("/slot0/<sqrtPrice>/<tick>" answers that slot0, "/slot0byblock" the one that
    script_slot0 gave the call's block)."""

    def __init__(self, folder):
        import subprocess
        import sys

        self.record = pathlib.Path(folder) / "node-requests.jsonl"
        fake = pathlib.Path(__file__).parent / "fakes" / "jsonrpc_node.py"
        self.process = subprocess.Popen([sys.executable, str(fake), "--record", str(self.record)],
                                        stdout=subprocess.PIPE, text=True)
        self.url = "http://127.0.0.1:%d" % int(self.process.stdout.readline())

    def script_slot0(self, by_block):
        """What the "/slot0byblock" path answers: {block number: (sqrtPrice, tick)}."""
        import json

        table = self.record.with_name("slot0_by_block.json")
        temporary = table.with_suffix(".tmp")
        temporary.write_text(json.dumps({str(block): [str(price), tick] for block, (price, tick) in by_block.items()}))
        temporary.rename(table)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.process.terminate()
        self.process.wait(10)
