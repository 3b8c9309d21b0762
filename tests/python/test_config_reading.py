"""Reading simulation configurations from Python: SimulatorConfig.from_json / from_yaml and their messages."""
import json

import pytest

import ombrelix
from test_module import run_python

COMMON = {"timestamp_start": 0, "timestamp_end": 86400, "numeraire": "USDC"}


def config(**parts):
    text = {"version": "1.0.0", "common": COMMON, "backtest_environment": {}}
    text.update(parts)
    return {k: v for k, v in text.items() if v is not None}


def read(text_or_config, form):
    """Reads with from_json or from_yaml; returns the error text after its prefix, or None."""
    if isinstance(text_or_config, str):
        text = text_or_config
    else:
        text = json.dumps(text_or_config)  # JSON text is YAML too (flow style)
    reader = ombrelix.SimulatorConfig.from_json if form == "json" else ombrelix.SimulatorConfig.from_yaml
    prefix = "Error json: " if form == "json" else "Error yaml: "
    try:
        reader(text)
    except Exception as error:  # noqa: BLE001 - the type is checked below
        assert type(error).__name__ == ("JsonError" if form == "json" else "YamlError")
        assert str(error).startswith(prefix)
        return str(error)[len(prefix):]
    return None


FORMS = ["json", "yaml"]


@pytest.mark.parametrize("form", FORMS)
@pytest.mark.parametrize("text", [
    config(),
    config(backtest_environment=None, simulation_environment={"seed": 7}),
    config(common={"numeraire": "USDC", "block_number_start": "16_000_000", "block_number_end": 16.1e6}),
    config(actors=[{"name": "alice"}]),
])
def test_configurations_that_read(form, text):
    assert read(text, form) is None


@pytest.mark.parametrize("form", FORMS)
@pytest.mark.parametrize("text, message", [
    (config(version="1.0"), "unknown variant `1.0`, expected `1.0.0`"),
    (config(simulation_environment={}), "unknown field `simulation_environment`"),
    (config(backtest_environment=None, foo=1), "no variant of enum SimulationOrBacktestEnvironment found in flattened data"),
    (config(foo=1), "unknown field `foo`"),
    (config(backtest_environment={"tokens": []}),
     "unknown field `tokens`, expected `token_addresses` or `protocols_to_replay`"),
    (config(backtest_environment=None, simulation_environment={"seed": -1}),
     "invalid value: integer `-1`, expected u64"),
    (config(actors=[{"name": "alice", "comment": "x"}]),
     "unknown field `comment`, expected one of `name`, `wallet`, `strategy`, `benchmarks`"),
    (config(actors=[{"name": "alice", "wallet": {"USDC": True}}]),
     "invalid type: boolean `true`, expected a Decimal type representing a fixed-point number"),
    (config(actors=[[]]), "invalid length 0, expected struct ActorConfig with 4 elements"),
])
def test_configurations_refused(form, text, message):
    error = read(text, form)
    assert error is not None and message in error


@pytest.mark.parametrize("form, text, message", [
    ("json", "5", "invalid type: integer `5`, expected internally tagged enum ConfigFile at line 1 column 1"),
    ("json", json.dumps(config()) + "{}", "trailing characters at line 1 column"),
    ("yaml", json.dumps(config()) + "\n---\n" + json.dumps(config()) + "\n",
     "deserializing from YAML containing more than one document is not supported"),
    # A second document is refused before the first is read.
    ("yaml", "a: 1\n---\nb: 2\n", "deserializing from YAML containing more than one document is not supported"),
    ("json", json.dumps(config(backtest_environment=None)) [:-1] + ', "backtest_environment": null}',
     "invalid type: null, expected struct BackTestEnv"),
])
def test_texts_refused(form, text, message):
    error = read(text, form)
    assert error is not None and message in error


def test_no_constructor_and_no_unknown_factory():
    with pytest.raises(TypeError):
        ombrelix.SimulatorConfig()
    simulator_config = ombrelix.SimulatorConfig.from_json(json.dumps(config()))
    for factory in (None, "uniswap_v3", object()):
        with pytest.raises(Exception) as raised:
            simulator_config.add_protocol_factory(factory)
        assert type(raised.value).__name__ == "FactoryError"
        assert str(raised.value) == ("Error factory: Unknown protocol factory type. "
                                     "Expected UniswapV3NativeFactory or UniswapV3EvmFactory")


TRACED = """
import ombrelix
ombrelix.activate_log()
config = ombrelix.SimulatorConfig.from_json({text!r})
config.add_protocol_factory(ombrelix.implementations.UniswapV3NativeFactory())
config.build()
try:
    ombrelix.SimulatorConfig.from_yaml("5")
except Exception:
    pass
"""


def test_methods_run_in_trace_spans_with_their_results():
    code = TRACED.format(text=json.dumps(config(backtest_environment=None, simulation_environment={"seed": 7})))
    out = run_python(code, OMBRELIX_LOG="ombrelix::simulator_config=trace", NO_COLOR="1").stdout
    traced = [line.split(" TRACE ", 1)[1] for line in out.splitlines() if " TRACE " in line]
    assert [line.split(":", 1)[0] for line in traced] == ["from_json", "build", "from_yaml"]
    assert "return=Ok(PySimulatorConfig { config_file: Version100(ConfigVersion {" in traced[0]
    assert traced[1].endswith("return=Ok(Simulator)")
    assert "return=Err(Yaml {" in traced[2]
