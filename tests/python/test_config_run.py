"""A whole simulation from one configuration text: SimulatorConfig.from_yaml(text).build()."""
import pathlib

import pytest

import ombrelix
from module_errors import raises_module_error

EXAMPLE = (pathlib.Path(__file__).parents[2] / "examples" / "arbitrage.yaml").read_text()
WITHOUT_ARBITRAGE = EXAMPLE.replace("use_arbitrageur: true", "use_arbitrageur: false")
DEX = "univ3_weth_usdc_500.dex_spot"
MARKET = 'common.market_spot:{pair="WETH/USDC"}'

BUYER = """  - name: alice
    wallet: {USDC: 100000, WETH: 0}
    strategy:
      timed_events:
        - block_number: 100
          name: buy
          actions:
            - action_name: skipped
              protocol_id: univ3_weth_usdc_500
              condition: common.market_spot:{pair="WETH/USDC"} < 0
              name: raw_swap
              args: {zero_for_one: true, amount_specified: "1000000000000000000"}
            - action_name: buy_weth
              protocol_id: univ3_weth_usdc_500
              condition: common.market_spot:{pair="WETH/USDC"} > 0
              name: raw_swap
              args: {zero_for_one: false, amount_specified: "50000000000"}"""


def run(text):
    return ombrelix.SimulatorConfig.from_yaml(text).build().run_to_dict()


def test_observations_every_step_from_the_configured_seed():
    first = run(WITHOUT_ARBITRAGE)
    blocks = list(range(0, 1001, 10))
    for field in (DEX, MARKET):
        assert first[field]["block_timestamps"] == [1438269973 + 12 * b for b in blocks]
    assert run(WITHOUT_ARBITRAGE) == first
    other_seed = run(WITHOUT_ARBITRAGE.replace("seed: 7", "seed: 8"))
    assert other_seed[MARKET]["values"] != first[MARKET]["values"]


def test_the_arbitrageur_keeps_the_pool_at_the_market_price():
    result = run(EXAMPLE)
    dex = result[DEX]["values"]
    market = result[MARKET]["values"]
    assert len(dex) == len(market) == 101
    assert max(abs(d / m - 1) for d, m in zip(dex, market)) <= 0.005
    assert len(set(dex)) > 50
    assert run(EXAMPLE) == result


def test_without_arbitrage_the_pool_stays_while_the_market_moves():
    result = run(WITHOUT_ARBITRAGE)
    dex = result[DEX]["values"]
    market = result[MARKET]["values"]
    assert len(set(dex)) == 1
    assert dex[0] == pytest.approx(2000, rel=1e-3)
    assert max(abs(m / dex[0] - 1) for m in market) > 0.005


def test_an_actor_event_fires_its_actions_whose_conditions_hold():
    text = WITHOUT_ARBITRAGE.replace('  - name: alice      # an empty wallet: its core generator observes "common"', BUYER)
    result = run(text)
    dex = result[DEX]["values"]
    assert dex[9] == dex[0]  # block 90
    assert dex[10] > dex[9] * 1.005  # block 100: USDC bought WETH, the skipped sale did not happen
    assert len(set(dex[10:])) == 1
    assert result['alice.all.wallet_holdings:{token="WETH"}']["values"][-1] > 0


def moved_blocks(frequency):
    """Blocks 0 to 199 with one actor and a market that leaves the pool's fee band at nearly every block: the
    blocks at which the arbitrageur moved the pool's price (nothing else trades)."""
    text = (EXAMPLE.replace("timestamp_end: 1438281973     # block 1000", "timestamp_end: 1438272361")
            .replace("block_step_metrics: 10", "block_step_metrics: 1").replace("vol: 0.8", "vol: 100")
            .replace("arbitrage_block_frequency: 1", f"arbitrage_block_frequency: {frequency}"))
    dex = run(text)[DEX]["values"]
    assert len(dex) == 200
    return [block for block in range(1, 200) if dex[block] != dex[block - 1]]


def test_the_arbitrageur_trades_once_every_frequency_blocks_from_the_start():
    assert len(moved_blocks(1)) == 197  # the market stayed within the band at two blocks
    every_seventh = moved_blocks(7)
    assert all(block % 7 == 0 for block in every_seventh)
    assert 25 <= len(every_seventh) <= 29
    assert moved_blocks(2**64 - 1) == []  # only block 0, where the pool still is at the market


def test_a_saved_configured_run_goes_on_as_the_unsaved_one():
    config = ombrelix.SimulatorConfig.from_yaml(EXAMPLE.replace(
        '  - name: alice      # an empty wallet: its core generator observes "common"', BUYER))
    restored = ombrelix.Simulator.from_json(config.build().to_json())
    assert restored.run_to_dict() == config.build().run_to_dict()


def test_build_leaves_the_configuration_for_another_build():
    config = ombrelix.SimulatorConfig.from_yaml(WITHOUT_ARBITRAGE)
    assert config.build().run_to_dict() == config.build().run_to_dict()


def test_build_failures():
    breach = WITHOUT_ARBITRAGE.replace("vol: 0.8", "vol: -0.8")
    with raises_module_error("SimulatorBuilderError", match=r"\[0\]\.spot\.spot_list\[0\]\.gbm\.vol: lower than 0"):
        ombrelix.SimulatorConfig.from_yaml(breach).build()
    unknown = WITHOUT_ARBITRAGE.replace("    uniswap_v3:\n", "    uni:\n")
    with raises_module_error("SimulatorBuildError", match="^Error when building simulator: Expected protocol kind uni which does not exist$"):
        ombrelix.SimulatorConfig.from_yaml(unknown).build()


def test_build_refuses_what_would_run_anyway():
    backwards = WITHOUT_ARBITRAGE.replace("timestamp_end: 1438281973", "timestamp_end: 1438269972")
    with raises_module_error("SimulatorBuilderError",
                             match=r"\[0\]\.common\.timestamp_end: lower than 1438269973\n$"):
        ombrelix.SimulatorConfig.from_yaml(backwards).build()
    elsewhere = WITHOUT_ARBITRAGE.replace('  - name: alice      # an empty wallet: its core generator observes "common"',
                                          BUYER.replace("protocol_id: univ3_weth_usdc_500\n              condition: "
                                                        "common.market_spot:{pair=\"WETH/USDC\"} > 0",
                                                        "protocol_id: univ3_weth_usdc_3000\n              condition: "
                                                        "common.market_spot:{pair=\"WETH/USDC\"} > 0"))
    assert "univ3_weth_usdc_3000" in elsewhere
    with raises_module_error("SimulatorBuildError",
                             match=r"^Error when building simulator: \[0\]\.actors\[0\]\.strategy\.timed_events\[0\]"
                                   r"\.event\.actions\[1\]\.protocol_id: unknown protocol `univ3_weth_usdc_3000`, "
                                   r"expected `univ3_weth_usdc_500`\n$"):
        ombrelix.SimulatorConfig.from_yaml(elsewhere).build()


BACKTEST = """version: 1.0.0
common:
  block_number_start: 100
  block_number_end: 110
  numeraire: USDC
  use_arbitrageur: true
  arbitrage_block_frequency: 1
backtest_environment: {}
"""


def build_backtest_with_logs(log_path):
    """Builds BACKTEST with the log written to log_path (the log goes to standard output); the texts of the
    build's UserWarnings."""
    import os
    import sys
    import warnings

    sys.stdout.flush()
    with open(log_path, "w") as log:
        os.dup2(log.fileno(), 1)
    ombrelix.activate_log()
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("default")
        assert ombrelix.SimulatorConfig.from_yaml(BACKTEST).build() is not None
    return [str(w.message) for w in caught if w.category is UserWarning]


def test_a_backtest_warns_that_it_gets_no_arbitrageur(tmp_path):
    from dalvorin_child import DataService, run_in_child, write_config

    with DataService(tmp_path) as service:
        service.script("GetBlocksByNumber", {"messages": [{"fields": {"number": 99, "timestamp": 1_600_000_000},
                                                           "repeat": 12, "step": {"number": 1, "timestamp": 12}}]})
        env = {"DALVORIN_CONFIG": write_config(tmp_path, service.url), "OMBRELIX_LOG": "warn", "NO_COLOR": "1"}
        issued = run_in_child(build_backtest_with_logs, str(tmp_path / "log.txt"), env=env)
    warning = "use_arbitrageur has no effect in a back-test: its pools replay their recorded calls"
    assert issued == [warning]
    assert warning in (tmp_path / "log.txt").read_text()
