"""The package's type stubs (python/ombrelix/*.pyi, with py.typed): mypy's stubtest finds no difference from the
built module (run_stubtest.py), and mypy, reading them, reports a misused argument and accepts correct use.
That the wheel carries them is checked with the wheel's other contents (test_module.py)."""
import os
import pathlib
import subprocess
import sys

import pytest

import ombrelix
from dalvorin_child import DataService, Node, blocks_from, write_config

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parents[1]
PACKAGE_FOLDER = pathlib.Path(ombrelix.__file__).resolve().parents[1]


@pytest.fixture
def peers(tmp_path):
    """The loopback data service and node, answering one query of each kind the data provider has (blocks from
    99, one position, slot0 at price 1, an exchange rate), and the environment of a process that uses them."""
    with DataService(tmp_path) as service, Node(tmp_path) as node:
        service.script("GetBlocksByNumber", blocks_from(99, 30))
        position = {"tick_lower": -887220, "tick_upper": 887220, "liquidity": "%032x" % 10**6}
        service.script("GetPoolPositions", {"messages": [{"fields": {"positions": [position]}}]})
        service.script("GetLastBlockBeforeTimestamp", {"messages": [{"fields": {"block": {"number": 100}}}]})
        service.script("GetExchangeRates", {"messages": [{"fields": {"block_number": 100,
                                                                     "sqrt_price_x96": "01" + "00" * 12}}]})
        yield {"DALVORIN_CONFIG": write_config(tmp_path, service.url, f"{node.url}/slot0/{2**96}/0"),
               "DALVORIN_CACHE_DIR": str(tmp_path / "cache")}


def run(args, folder, **env):
    """A Python process in `folder` (mypy's cache goes there) that finds the package this one imported, with
    this one's environment and `env`."""
    package_path = os.pathsep.join(filter(None, [str(PACKAGE_FOLDER), os.environ.get("PYTHONPATH")]))
    full_env = dict(os.environ, PYTHONPATH=package_path, MYPY_CACHE_DIR=str(folder / "mypy_cache"), **env)
    return subprocess.run([sys.executable, *args], cwd=folder, env=full_env, capture_output=True, text=True,
                          timeout=600)


def test_stubtest_finds_no_difference(peers, tmp_path):
    checked = run([str(HERE / "run_stubtest.py")], tmp_path, **peers)
    assert checked.returncode == 0, checked.stdout + checked.stderr


MISUSED = '''\
import ombrelix

time = ombrelix.SimulationTime.block_range(0, "10", False)
ombrelix.risk_metrics.sharpe_ratio([0.01, 0.02], risk_free_rate="0")
ombrelix.Wallet({"USDC": 5}, {}, [], 7)
'''

CORRECT = '''\
import datetime
import decimal

import ombrelix
from ombrelix import fee
from ombrelix.state import StateCERC20


class Hold:
    def id(self) -> str:
        return "hold"

    def next(self, clock: ombrelix.SimulationClock, state: ombrelix.MutSharedState,
             metrics: ombrelix.Metrics) -> tuple[list[ombrelix.TxRequest], int | None]:
        return [], clock.current_block() + 1


time = ombrelix.SimulationTime.block_range(0, 10, False)
spot = ombrelix.SpotOracleBuilder("USDC")
spot.add_gbm_process(1, time, "WETH/USDC", 2000.0, 0.0, 0.5)
builder = ombrelix.SimulatorBuilder(time, ombrelix.SharedStateBuilder(spot))
builder.add_tx_generator(Hold())
handle = builder.add_actor(ombrelix.ActorBuilder("alice").with_balance("USDC", decimal.Decimal("1.5")))
handle.submit_tx(ombrelix.TxRequest.new_random("pool", "alice", {"name": "swap", "args": {"amount1_in": 500}}))
holdings: dict[str, int] = {"USDC": 5}
metadata = {"cUSDC": StateCERC20("Compound USDC", "cUSDC", 8)}
wallet = ombrelix.Wallet(holdings, metadata, [], "alice")
balance: int | None = wallet.holdings.get("USDC")
builder.set_fee_model("pool", fee.FeeModel.constant(0.5))
simulator = builder.build()
for step in simulator:
    at: datetime.datetime = step.time
values: list[float] = simulator.run_to_dict()["alice.USDC"]["values"]
sharpe: float = ombrelix.risk_metrics.sharpe_ratio([0.01, 0.02], risk_free_rate=0.0)
'''


def test_mypy_reports_a_misused_argument(tmp_path):
    (tmp_path / "misused.py").write_text(MISUSED)
    checked = run(["-m", "mypy", "--strict", "--no-error-summary", "misused.py"], tmp_path)
    errors = [line.split(" error: ")[1] for line in checked.stdout.splitlines() if " error: " in line]
    assert errors == [
        'Argument 2 to "block_range" of "SimulationTime" has incompatible type "str"; expected "SupportsIndex"  '
        "[arg-type]",
        'Argument "risk_free_rate" to "sharpe_ratio" has incompatible type "str"; expected "float"  [arg-type]',
        'No overload variant of "Wallet" matches argument types "dict[str, int]", "dict[Never, Never]", '
        '"list[Never]", "int"  [call-overload]',
    ], checked.stdout


def test_mypy_accepts_the_stubs_correct_use_and_the_examples(tmp_path):
    (tmp_path / "correct.py").write_text(CORRECT)
    examples = [str(path) for path in sorted((ROOT / "examples").glob("*.py"))]
    for args in (["--strict", "-p", "ombrelix"], ["--strict", "correct.py"], ["--check-untyped-defs", *examples]):
        checked = run(["-m", "mypy", "--no-error-summary", *args], tmp_path)
        assert (checked.returncode, checked.stdout) == (0, ""), checked.stdout + checked.stderr
