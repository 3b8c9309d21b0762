"""Back-tests from Python: real pools started from their state at the block before the run (slot0 from the
loopback node, positions from the loopback data service) with the generators that replay their recorded
calls (traces of the data service), through UniswapV3NativeFactory and through a configuration text. The
data-library client is the process's, so every case runs in a child interpreter (dalvorin_child)."""
import json

import pytest

from dalvorin_child import DataService, Node, T0, abi_word, blocks_from, run_in_child, write_config
from module_errors import failure

POOL_500 = "0x88e6a0c2ddd26feeb64f039a2c41296fcb3f5640"  # USDC/WETH 0.05 %
POOL_3000 = "0x8ad599c3a0ff1de082011efddc58f1908eb6e6d8"  # USDC/WETH 0.3 %
LIQUIDITY = 10**6  # one position over the whole usable range
SWAPPED = 100_000  # raw USDC the recorded swap sells, at block 105


def recorded_swap(recipient):
    """The call data of swap(recipient, true, SWAPPED, MIN_SQRT_RATIO + 1, "")."""
    return "128acb08" + "".join(abi_word(v) for v in (int(recipient, 16), 1, SWAPPED, 4295128740, 0xA0))


def alice():
    """The wallet address the engine gives the actor "alice"."""
    import ombrelix

    return ombrelix.TxRequest.new_random("p", "alice", None).sender


@pytest.fixture
def peers(tmp_path):
    """The loopback data service (blocks from 99, one position, the swap) and node (slot0 at price 1, tick 0),
    and the environment of a child that uses them."""
    with DataService(tmp_path) as service, Node(tmp_path) as node:
        service.script("GetBlocksByNumber", blocks_from(99, 30))
        position = {"tick_lower": -887220, "tick_upper": 887220, "liquidity": "%032x" % LIQUIDITY}
        service.script("GetPoolPositions", {"messages": [{"fields": {"positions": [position]}}]})
        swap = {"block_number": 105, "tx_index": 1, "address_from": "55" * 20, "input": recorded_swap(alice()[2:])}
        service.script("GetTraces", {"messages": [{"fields": swap}]})
        env = {"DALVORIN_CONFIG": write_config(tmp_path, service.url, f"{node.url}/slot0/{2**96}/0"),
               "DALVORIN_CACHE_DIR": str(tmp_path / "cache")}
        yield service, env


def world():
    import ombrelix

    spot = ombrelix.SpotOracleBuilder("USDC")
    spot.add_custom_process("WETH/USDC", [1438269973], [2000])  # the synthetic chain's first block
    return ombrelix.SimulationTime.block_range(100, 110, False), ombrelix.SharedStateBuilder(spot)


def contents(protocol, generators):
    """The protocol ids of a simulator holding `protocol` and `generators` alone, and each generator's id and
    replayed pool address."""
    import ombrelix

    builder = ombrelix.SimulatorBuilder(*world())
    builder.add_protocol(protocol)
    for generator in generators:
        builder.add_tx_generator(generator)
    inner = json.loads(builder.build().to_json())["inner"]
    replays = [g["DalvorinHistoricalGenerator"] for g in inner["generators"]]
    return list(inner["shared_state"]["protocols"]), [(g["id"], g["cache"]["gen"]["pool_address"]) for g in replays]


def factory_cases():
    import ombrelix

    factory = ombrelix.implementations.UniswapV3NativeFactory()
    protocol, generators = factory.build("pool_a", *world(), {"Historical": {"address": POOL_500}})
    backtest = {"pools": [{"pool_name": "pool_a", "address": POOL_500}, {"pool_name": "pool_b", "address": POOL_3000}]}
    protocols, paired = factory.build_from_config(*world(), backtest)
    custom = {"pool_name": "made", "symbol_token0": "WETH", "symbol_token1": "USDC", "fee_tier": "0.0005",
              "decimals0": 18, "decimals1": 6, "initial_balance": {"amount": 1000, "unit": "token1"}}
    simulation = {"initial_state": {"historical_state": {"pools": [{"pool_name": "real", "address": POOL_3000}]},
                                    "custom_state": {"pools": [custom]}}}
    simulated, none = factory.build_from_config(*world(), simulation)
    bad_name = {"pool_name": "1pool", "address": POOL_500}
    return {
        "build": contents(protocol, generators),
        "backtest": [contents(p, [g]) for p, g in zip(protocols, paired, strict=True)],
        "simulation": ([contents(p, [])[0] for p in simulated], none),
        "bad names": [failure(lambda c=config: factory.build_from_config(*world(), c))
                      for config in ({"pools": [bad_name]}, {"initial_state": {"historical_state": {"pools": [bad_name]}}})],
    }


def test_the_factory_builds_real_pools_with_their_replay(peers, capfd):
    service, env = peers
    got = run_in_child(factory_cases, env=env)
    assert got["build"] == (["pool_a"], [("backtest_pool_a", POOL_500)])
    assert got["backtest"] == [(["pool_a"], [("backtest_pool_a", POOL_500)]),
                               (["pool_b"], [("backtest_pool_b", POOL_3000)])]
    assert got["simulation"] == ([["made"], ["real"]], [])
    unmatched = ("ObjectConversionError",
                 "Error ObjectConversion: data did not match any variant of untagged enum SimulationOrBacktest")
    assert got["bad names"] == [unmatched, unmatched]
    # Each real pool stands as it did at the end of block 99 (asked once: later loads read the call cache).
    positions = [r["fields"] for r in service.requests() if r["method"].endswith("/GetPoolPositions")]
    assert positions == [{"pool_address": address[2:], "block_number": 99} for address in (POOL_500, POOL_3000)]


BACKTEST = f"""version: 1.0.0
common:
  block_number_start: 100
  block_number_end: 110
  numeraire: USDC
  block_step_metrics: 1
actors:
  - name: alice
    wallet: {{USDC: 1, WETH: 0}}
backtest_environment:
  protocols_to_replay:
    uniswap_v3:
      pools:
        - pool_name: pool_a
          address: "{POOL_500}"
spot:
  spot_list:
    - name: WETH/USDC
      custom: {{timestamps: [{T0}], path: [2000]}}
"""


# A simulation over synthetic blocks 0 to 10 whose one pool starts as a real one stood.
SIMULATION = f"""version: 1.0.0
common:
  timestamp_start: 1438269973
  timestamp_end: 1438270093
  numeraire: USDC
simulation_environment:
  seed: 1
  protocols_to_simulate:
    uniswap_v3:
      initial_state:
        historical_state:
          pools:
            - pool_name: real
              address: "{POOL_3000}"
"""


def run_texts(backtest, simulation):
    import ombrelix

    result = ombrelix.SimulatorConfig.from_yaml(backtest).build().run_to_dict()
    simulated = json.loads(ombrelix.SimulatorConfig.from_yaml(simulation).build().to_json())["inner"]
    return ({name: result[name]["values"] for name in ("pool_a.dex_spot", 'alice.all.wallet_holdings:{token="USDC"}')},
            list(simulated["shared_state"]["protocols"]), simulated["generators"])


def text_failures(texts):
    import ombrelix

    return [failure(lambda t=text: ombrelix.SimulatorConfig.from_yaml(t).build()) for text in texts]


def test_a_whole_backtest_from_one_configuration_text(peers):
    service, env = peers
    got, simulated, generators = run_in_child(run_texts, BACKTEST, SIMULATION, env=env)
    # Blocks 100 to 110: the recorded swap sells alice's USDC at block 105, not before. Price 1 (raw units,
    # 10^-12 in tokens) becomes (L / (L + amount after the 0.05 % fee))^2.
    after = (LIQUIDITY / (LIQUIDITY + SWAPPED * 0.9995)) ** 2 * 1e-12
    assert got["pool_a.dex_spot"][:5] == [1e-12] * 5
    assert got["pool_a.dex_spot"][5:] == pytest.approx([after] * 6, rel=1e-12)
    assert got['alice.all.wallet_holdings:{token="USDC"}'] == [1.0] * 5 + [0.9] * 6
    calls = [r["fields"] for r in service.requests() if r["method"].endswith("/GetTraces")]
    assert [(c["start_block"], c["end_block"]) for c in calls] == [(100, 110)]
    assert (simulated, generators) == (["real"], [])

    bad_name = BACKTEST.replace("pool_name: pool_a", "pool_name: 1pool")
    assert run_in_child(text_failures, [bad_name], env=env) == [(
        "SimulatorBuildError", "Error when building simulator: Invalid JSON after validation: "
        "data did not match any variant of untagged enum SimulationOrBacktest")]


def no_client_cases():
    import ombrelix

    factory = ombrelix.implementations.UniswapV3NativeFactory()
    real = {"pools": [{"pool_name": "pool_a", "address": POOL_500}]}
    return {
        "factory": [failure(lambda c=config: factory.build_from_config(*world(), c))
                    for config in (real, {"initial_state": {"historical_state": real}})],
        "texts": text_failures([BACKTEST, SIMULATION]),
    }


def test_without_a_data_client(capfd):
    got = run_in_child(no_client_cases)
    assert got["factory"] == [("FactoryError", "Error factory: Dalvorin client is unavailable")] * 2
    assert got["texts"] == [
        ("SimulatorBuilderError", "Error when creating builder: Cannot load the blocks of the simulation: "
         "Dalvorin error: DALVORIN_CONFIG environment variable not set"),
        ("SimulatorBuildError", "Error when building simulator: Dalvorin client is unavailable")]
