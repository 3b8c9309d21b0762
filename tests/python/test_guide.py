"""Every code block of docs/guide.md runs here, so the guide cannot drift from the module.

The guide is read as sections (its second-level headings) of fenced blocks, whose info string is the language
and optional words:
- python: executed; `no-run`: compiled only; `file=NAME`: saved as NAME in the working directory (a module
  that later blocks import), not executed;
- yaml: a whole configuration, saved as NAME first with `file=NAME`, and built with SimulatorConfig.from_yaml;
- toml: a data-source file: read with tomllib and checked for the keys the data client knows;
- sh: commands, not run; the scripts they name must exist.
Each section runs in a child interpreter of its own (the data client and the log output are fixed for the
life of a process), in a working directory of its own that holds the files the sections before it saved, its
blocks in order in one namespace, as cells of one notebook. A section with a block marked `data-service` runs against the loopback data service and node, with
DALVORIN_CONFIG naming them; every other section runs without any DALVORIN_ variable.
"""
import concurrent.futures
import importlib
import math
import multiprocessing
import pathlib
import re
import sys
import tomllib

import pytest

from dalvorin_child import DataService, Node, abi_word, run_in_child, write_config

ROOT = pathlib.Path(__file__).resolve().parents[2]
GUIDE = ROOT / "docs" / "guide.md"
WORDS = {"python": {"no-run", "file", "data-service"}, "yaml": {"file", "data-service"}, "toml": set(), "sh": set()}
FENCE = re.compile(r"^```(\S*)(.*)$")


def read_blocks(text):
    """[(section title, language, {word: value}, code, line)] for every fenced block, in order."""
    blocks, section, fence = [], None, None
    for number, line in enumerate(text.splitlines(), 1):
        if fence is None and line.startswith("## "):
            section = line[3:].strip()
        match = FENCE.match(line)
        if match and fence is None:
            words = dict((w.split("=", 1) + [True])[:2] for w in match.group(2).split())
            fence = (section, match.group(1), words, [], number + 1)
        elif line == "```" and fence is not None:
            title, language, words, code, first = fence
            blocks.append((title, language, words, "\n".join(code) + "\n", first))
            fence = None
        elif fence is not None:
            fence[3].append(line)
    assert fence is None, f"guide.md: the block at line {fence[4] - 1} is not closed"
    return blocks


BLOCKS = read_blocks(GUIDE.read_text())
SECTIONS = list(dict.fromkeys(title for title, *_ in BLOCKS
                              if any(b[0] == title and b[1] in ("python", "yaml") for b in BLOCKS)))


def test_every_block_has_a_known_language_and_words():
    for title, language, words, _, line in BLOCKS:
        assert language in WORDS, f"guide.md:{line}: language {language!r}"
        assert set(words) <= WORDS[language], f"guide.md:{line}: {sorted(words)}"
        assert title is not None, f"guide.md:{line}: a block before the first section"


def test_python_blocks_compile():
    for _, language, _, code, line in BLOCKS:
        if language == "python":
            compile(code, f"guide.md:{line}", "exec")


def test_data_source_files_name_only_known_keys():
    for _, language, _, code, line in BLOCKS:
        if language == "toml":
            tables = tomllib.loads(code)
            assert set(tables) <= {"grpc", "eth-rpc"}, f"guide.md:{line}"
            for table in tables.values():
                assert "url" in table and set(table) <= {"url", "api-key", "enable-compression"}, f"guide.md:{line}"


def test_commands_name_scripts_that_exist():
    for _, language, _, code, line in BLOCKS:
        if language == "sh":
            for script in re.findall(r"scripts/[\w-]+", code):
                assert (ROOT / script).exists(), f"guide.md:{line}: {script}"


def run_section(blocks, folder):
    """Runs one section's blocks in this (child) interpreter, in `folder`."""
    import os
    import sys

    import ombrelix

    os.chdir(folder)
    sys.path.insert(0, folder)
    namespace = vars(sys.modules["__main__"])  # as a notebook's: dill pickles what it defines the same way
    try:
        for language, words, code, line in blocks:
            if "file" in words:
                pathlib.Path(words["file"]).write_text(code)
            if language == "python" and "file" not in words and "no-run" not in words:
                exec(compile(code, f"guide.md:{line}", "exec"), namespace)
            elif language == "yaml":
                ombrelix.SimulatorConfig.from_yaml(code).build()
    except BaseException:
        # The text of the whole traceback, so that the parent's report shows the guide's failing line.
        import traceback

        raise RuntimeError(traceback.format_exc()) from None


# What the loopback peers answer in the back-test section: the blocks of mainnet's USDC/WETH 0.05 % pool
# from START on, one position over the whole range, slot0 at 2000 USDC per WETH, and one recorded swap.
POOL = "0x88e6a0c2ddd26feeb64f039a2c41296fcb3f5640"
START, START_TIME = 17_000_000, 1_681_000_000


def recorded_swap():
    """The call data of swap(recipient, true, 1000 USDC, MIN_SQRT_RATIO + 1, "")."""
    return "128acb08" + "".join(abi_word(v) for v in (int("55" * 20, 16), 1, 10**9, 4295128740, 0xA0))


def service_env(service, node, folder):
    blocks = {"messages": [{"fields": {"number": START - 1, "timestamp": START_TIME - 12}, "repeat": 200,
                            "step": {"number": 1, "timestamp": 12}}]}
    service.script("GetBlocksByNumber", blocks)
    service.script("GetBlocksByTimestamp", blocks)
    position = {"tick_lower": -887220, "tick_upper": 887220, "liquidity": "%032x" % 10**18, "owner": "11" * 20}
    service.script("GetPoolPositions", {"messages": [{"fields": {"positions": [position]}}]})
    swap = {"block_number": START + 5, "tx_index": 1, "address_from": "55" * 20, "input": recorded_swap()}
    service.script("GetTraces", {"messages": [{"fields": swap}]})
    raw_price = 10**18 / (2000 * 10**6)  # WETH's smallest units per USDC unit
    sqrt_price = int(math.sqrt(raw_price) * 2**96)
    rates = {"fields": {"block_number": START - 1, "sqrt_price_x96": "%040x" % sqrt_price}, "repeat": 200,
             "step": {"block_number": 1}}
    service.script("GetExchangeRates", {"messages": [rates]})
    slot0 = f"{sqrt_price}/{math.floor(math.log(raw_price) / math.log(1.0001))}"
    return {"DALVORIN_CONFIG": write_config(folder, service.url, f"{node.url}/slot0/{slot0}"),
            "DALVORIN_CACHE_DIR": str(folder / "cache")}


@pytest.mark.parametrize("title", SECTIONS)
def test_section_runs(title, tmp_path):
    blocks = [(language, words, code, line) for t, language, words, code, line in BLOCKS
              if t == title and language in ("python", "yaml")]
    folder = tmp_path / "work"
    folder.mkdir()
    for t, _, words, code, _ in BLOCKS[:[b[0] for b in BLOCKS].index(title)]:
        if "file" in words:  # the files that the sections before this one saved
            (folder / words["file"]).write_text(code)
    if not any("data-service" in words for _, words, _, _ in blocks):
        run_in_child(run_section, blocks, str(folder))
        return
    with DataService(tmp_path) as service, Node(tmp_path) as node:
        run_in_child(run_section, blocks, str(folder), env=service_env(service, node, tmp_path))


RESTORE_AND_FORK = """\
import copy
import json
import pathlib
import sys

import ombrelix

restored = ombrelix.Simulator.from_json(pathlib.Path(sys.argv[1]).read_text(), allow_pickle=True)
again = copy.deepcopy(restored)
print(json.dumps([restored.run_to_dict(), again.run_to_dict()]))
"""


def save_a_fork_and_restore_it_elsewhere(blocks, folder):
    """In a child: the section's blocks, then a fork of their base whose generator holds an order, saved and read
    in a new process that forks it again. The fork's run, and the restored run's and its fork's."""
    import copy
    import json
    import subprocess
    import sys

    run_section(blocks, folder)
    recipe = vars(sys.modules["__main__"])
    fork, fork_orders = copy.deepcopy([recipe["base"], recipe["orders"]])
    fork_orders.orders = [recipe["swap"](2000)]
    pathlib.Path("fork.json").write_text(fork.to_json())
    pathlib.Path("restore.py").write_text(RESTORE_AND_FORK)
    restored = subprocess.run([sys.executable, "restore.py", "fork.json"], capture_output=True, text=True)
    assert restored.returncode == 0, restored.stderr
    return fork.run_to_dict(), json.loads(restored.stdout.splitlines()[-1])


def test_a_fork_of_the_scenarios_recipe_saves_restores_in_a_new_process_and_forks_again(tmp_path):
    blocks = [(language, words, code, line) for title, language, words, code, line in BLOCKS
              if title == "A simulation assembled in Python" and language == "python"]
    ran, (restored, again) = run_in_child(save_a_fork_and_restore_it_elsewhere, blocks, str(tmp_path))
    assert restored == again == ran
    assert ran['alice.all.wallet_holdings:{token="USDC"}']["values"] == [7000.0, 7000.0]  # the held order ran


def test_a_failed_sweep_run_raises_the_workers_error_in_the_parent(tmp_path, monkeypatch):
    """The sweep section's worker with a configuration that fails: the parent gets the worker's own error, of the
    type and with the message that the same run raises in the parent itself."""
    for _, _, words, code, _ in BLOCKS:
        if words.get("file") in ("market.yaml", "sweep_worker.py"):
            (tmp_path / words["file"]).write_text(code)
    monkeypatch.syspath_prepend(str(tmp_path))  # the spawned worker gets this search path too
    run_one = importlib.import_module("sweep_worker").run_one  # the file this test just saved
    try:
        with pytest.raises(Exception) as here:
            run_one((-0.4, 1))
        context = multiprocessing.get_context("spawn")
        with concurrent.futures.ProcessPoolExecutor(max_workers=1, mp_context=context) as pool:
            with pytest.raises(Exception) as there:
                pool.submit(run_one, (-0.4, 1)).result()
    finally:
        sys.modules.pop("sweep_worker", None)
    assert type(there.value) is type(here.value) and type(here.value).__name__ == "SimulatorBuilderError"
    assert str(there.value) == str(here.value) == (
        "Error when creating builder: [0].spot.spot_list[0].gbm.vol: lower than 0\n")
