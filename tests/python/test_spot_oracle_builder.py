"""SpotOracleBuilder and the SharedStateBuilder constructor that takes its engine builder."""
import pytest

import ombrelix

from dalvorin_child import DataService, run_in_child, write_config
from module_errors import raises_module_error
from ombrelix import SharedStateBuilder, SpotOracleBuilder

TAKEN = "^Uninitialized or already taken SpotOracleBuilder$"


def test_new_builder():
    builder = SpotOracleBuilder("USDC")
    assert builder.numeraire == "USDC"
    assert builder.mandatory_tokens() == set()
    assert SpotOracleBuilder.__doc__ == "mirror of [`simulator::SpotOracleBuilder`]"
    assert SharedStateBuilder.__text_signature__ == "(spot_oracle_builder)"


@pytest.mark.parametrize("numeraire", ["", "a/b"])
def test_invalid_numeraire(numeraire):
    with pytest.raises(ValueError, match=r"^\[0\]: does not match pattern"):
        SpotOracleBuilder(numeraire)


@pytest.mark.parametrize("name, message", [
    ("WETH", "\"WETH\" is not a valid token pair"),  # the pair reader quotes the text
    ("WETH/WETH", "Tokens in token pair WETH/WETH cannot be the same"),
    ("WETH/a/b", r"\[0\]: does not match pattern"),
])
def test_invalid_pairs(name, message):
    with raises_module_error("SimulatorBuilderError", match=f"^Error when creating builder: {message}"):
        SpotOracleBuilder("USDC").add_custom_process(name, [0], [1])


def test_custom_series():
    builder = SpotOracleBuilder("USDC")
    assert builder.add_custom_process("WETH/USDC", [1_700_000_000, 1_700_000_012], [2000, "2001.5"]) is None
    assert builder.add_custom_process("DAI/USDC", (0,), [1.0]) is None
    with raises_module_error("SimulatorBuilderError", match=(
            r"^Error when creating builder: Spot error: Timestamps length \(2\) and path length \(1\) do not match$")):
        builder.add_custom_process("WBTC/USDC", [1, 2], [1])
    with raises_module_error("SimulatorBuilderError",
                       match="^Error when creating builder: Cannot convert 4611686018427387904 to a datetime$"):
        builder.add_custom_process("WBTC/USDC", [2**62], [1])
    with pytest.raises(ValueError):
        builder.add_custom_process("WBTC/USDC", [1], ["abc"])
    with pytest.raises(TypeError, match="^argument 'timestamps': "):
        builder.add_custom_process("WBTC/USDC", "1", [1])
    with pytest.raises(TypeError, match="^argument 'timestamps': "):
        builder.add_custom_process("WBTC/USDC", [1.5], [1])


def synthetic_time():
    return ombrelix.SimulationTime.block_range(0, 100, False)


@pytest.mark.parametrize("method", ["add_gbm_process", "add_wgn_process", "add_ou_process"])
def test_stochastic_processes_offline(method):
    builder = SpotOracleBuilder("USDC")
    assert getattr(builder, method)(7, synthetic_time(), "WETH/USDC", 2000, 0.0, 0.1) is None
    assert getattr(builder, method)(seed=2**64 - 1, time=synthetic_time(), pair="DAI/USDC", s0=1.0, mean=0.0,
                                    vol=0.0) is None
    with pytest.raises(OverflowError):
        getattr(builder, method)(-1, synthetic_time(), "WBTC/USDC", 1.0, 0.0, 0.1)
    with pytest.raises(TypeError, match="^argument 'time': "):
        getattr(builder, method)(1, "t", "WBTC/USDC", 1.0, 0.0, 0.1)
    with pytest.raises(TypeError, match="^argument 'vol': "):
        getattr(builder, method)(1, synthetic_time(), "WBTC/USDC", 1.0, 0.0, None)
    with raises_module_error("SimulatorBuilderError", match="cannot be the same"):
        getattr(builder, method)(1, synthetic_time(), "USDC/USDC", 1.0, 0.0, 0.1)


def test_refused_process_parameters_leave_the_builder():
    builder = SpotOracleBuilder("USDC")
    with raises_module_error("SimulatorBuilderError", match="^Error when creating builder: .*negative values"):
        builder.add_gbm_process(1, synthetic_time(), "WETH/USDC", -1.0, 0.0, 0.1)
    builder.add_gbm_process(1, synthetic_time(), "WETH/USDC", 1.0, 0.0, 0.1)


def test_taken_builder():
    builder = SpotOracleBuilder("USDC")
    shared = SharedStateBuilder(builder)
    assert type(shared) is SharedStateBuilder
    with pytest.raises(ValueError, match=TAKEN):
        builder.numeraire
    with pytest.raises(ValueError, match=TAKEN):
        builder.mandatory_tokens()
    with pytest.raises(ValueError, match=TAKEN):
        builder.add_custom_process("WETH/USDC", [0], [1])
    with pytest.raises(ValueError, match=TAKEN):
        builder.add_ou_process(1, synthetic_time(), "WETH/USDC", 1.0, 0.0, 0.1)
    with pytest.raises(ValueError, match=TAKEN):
        SharedStateBuilder(builder)
    # a bad pair is reported before the taken builder
    with raises_module_error("SimulatorBuilderError", match="is not a valid token pair"):
        builder.add_custom_process("WETH", [0], [1])
    with pytest.raises(TypeError, match="^argument 'spot_oracle_builder': "):
        SharedStateBuilder("USDC")


def test_historical_process_arguments():
    builder = SpotOracleBuilder("USDC")
    with raises_module_error("SimulatorBuilderError", match="is not a valid token pair"):
        builder.add_historical_process("WETH", synthetic_time())
    with pytest.raises(TypeError, match="^argument 'time': "):
        builder.add_historical_process("WETH/USDC", 1000)
    taken_time = synthetic_time()
    ombrelix.SimulatorBuilder(taken_time, SharedStateBuilder(builder))
    with raises_module_error("SimulatorBuilderError", match="^Error when creating builder: Uninitialized SimulationTime$"):
        builder.add_historical_process("WETH/USDC", taken_time)
    with pytest.raises(ValueError, match=TAKEN):
        builder.add_historical_process(name="WETH/USDC", time=synthetic_time())


def historical_source(requests_file):
    """In a child with the loopback service: a WETH/USDC source over blocks 1,000 to 1,050, its entry as the
    built simulator saves it, the exchange-rate requests once a block has been worked, and a failure."""
    import json
    import pathlib

    builder = SpotOracleBuilder("USDC")
    time = ombrelix.SimulationTime.block_range(1000, 1050, False)
    assert builder.add_historical_process("WETH/USDC", time) is None
    try:
        builder.add_historical_process("WETH/NOSUCHTOKEN", time)
    except Exception as error:
        failure = str(error)
    simulator = ombrelix.SimulatorBuilder(time, SharedStateBuilder(builder)).build()
    saved = json.loads(simulator.to_json())
    simulator.run()
    lines = pathlib.Path(requests_file).read_text().splitlines()
    asked = [json.loads(line)["fields"] for line in lines if "GetExchangeRates" in line]
    return saved, asked, failure


def find_key(value, key):
    if isinstance(value, dict):
        if key in value:
            return value[key]
        value = list(value.values())
    if isinstance(value, list):
        for item in value:
            found = find_key(item, key)
            if found is not None:
                return found
    return None


def test_historical_process_over_the_loopback_service(tmp_path):
    with DataService(tmp_path) as service:
        env = {"DALVORIN_CONFIG": write_config(tmp_path, service.url)}
        saved, asked, failure = run_in_child(historical_source, str(service.record), env=env)
    cache = find_key(saved, "cache")
    assert (cache["chunk_size"], cache["max_cache"], cache["ignore_past"]) == (100_000, 1_000_000, False)
    assert find_key(saved, "pool_address") == "0x88e6a0c2ddd26feeb64f039a2c41296fcb3f5640"
    assert asked == [{"pool_address": "88e6a0c2ddd26feeb64f039a2c41296fcb3f5640", "start_block": 999,
                      "end_block": 1050}]
    assert failure == "Error when creating builder: Spot error: No data source found for pair WETH/NOSUCHTOKEN"


# A synthetic run over blocks 1,000 to 1,050 (its times need no data service) priced from WETH/USDC's history.
HISTORICAL_CONFIG = """version: 1.0.0
common:
  timestamp_start: 1438281973
  timestamp_end: 1438282573
  numeraire: USDC
simulation_environment:
  seed: 1
  protocols_to_simulate: {}
spot:
  spot_list:
    - name: WETH/USDC
"""


def historical_spot_lists():
    """In a child with the loopback service: the pool of a historical entry given to with_config and in a
    configuration's spot list, each as its built simulator saves it, and the failure of a pair without a pool."""
    import json

    time = ombrelix.SimulationTime.block_range(1000, 1050, False)
    builder = SpotOracleBuilder("USDC")
    assert builder.with_config(time, {"spot_list": [{"name": "WETH/USDC", "historical": None}]}) is None
    try:
        builder.with_config(time, {"spot_list": [{"name": "WETH/NOSUCHTOKEN"}]})
    except Exception as error:
        failure = str(error)
    from_python = ombrelix.SimulatorBuilder(time, SharedStateBuilder(builder)).build()
    from_config = ombrelix.SimulatorConfig.from_yaml(HISTORICAL_CONFIG).build()
    pools = [find_key(json.loads(simulator.to_json()), "pool_address") for simulator in (from_python, from_config)]
    return pools, failure


def test_historical_entries_of_spot_lists_over_the_loopback_service(tmp_path):
    with DataService(tmp_path) as service:
        env = {"DALVORIN_CONFIG": write_config(tmp_path, service.url)}
        pools, failure = run_in_child(historical_spot_lists, env=env)
    assert pools == ["0x88e6a0c2ddd26feeb64f039a2c41296fcb3f5640"] * 2
    assert failure == "Error when creating builder: Spot error: No data source found for pair WETH/NOSUCHTOKEN"


def no_data_config():
    try:
        SpotOracleBuilder("USDC").add_historical_process("WETH/USDC", synthetic_time())
    except Exception as error:
        return type(error).__name__, str(error)


def test_historical_process_without_data_config():
    assert run_in_child(no_data_config) == (
        "SimulatorBuilderError", "Error when creating builder: Generic error: DALVORIN_CONFIG environment variable not set")
