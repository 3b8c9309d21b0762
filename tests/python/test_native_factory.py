"""UniswapV3NativeFactory.build: the configuration dumped raw and sanitised on fd 1, read as one pool's start,
and the pool built into the shared-state builder's world."""
import collections
import decimal
import io
import json
import contextlib
import pathlib
import subprocess
import sys

import jsonschema
import pytest

import ombrelix
from module_errors import raises_module_error

UniswapV3NativeFactory = ombrelix.implementations.UniswapV3NativeFactory
BLOCK0 = 1438269973  # the synthetic chain's first block


def world():
    spot = ombrelix.SpotOracleBuilder("USDC")
    spot.add_custom_process("WETH/USDC", [BLOCK0], [2000])
    return ombrelix.SimulationTime.block_range(0, 10, False), ombrelix.SharedStateBuilder(spot)


def custom(fee_tier=decimal.Decimal("0.0005"), **extra):
    state = {"symbol_token0": "WETH", "symbol_token1": "USDC", "fee_tier": fee_tier, "decimals0": 18,
             "decimals1": 6, "initial_balance": {"amount": 1000, "unit": "token1"}}
    state.update(extra)
    return {"Custom": state}


def build(config, name="pool"):
    time, shared = world()
    return UniswapV3NativeFactory().build(name, time, shared, config)


def test_class():
    assert UniswapV3NativeFactory.__module__ == "ombrelix"
    assert UniswapV3NativeFactory.__text_signature__ == "()"
    assert UniswapV3NativeFactory.build.__text_signature__ == "($self, name, time, shared_state, config)"
    assert UniswapV3NativeFactory.one_schema.__text_signature__ == "($self)"


GOLDEN = pathlib.Path(__file__).resolve().parents[1] / "data" / "config" / "schema_initial_state.json"


def required_sorted(schema):
    """The golden document as the method writes it: its "required" lists in ascending order."""
    if isinstance(schema, dict):
        return {k: sorted(v) if k == "required" else required_sorted(v) for k, v in schema.items()}
    return [required_sorted(item) for item in schema] if isinstance(schema, list) else schema


def test_one_schema_is_the_draft7_document_of_what_build_reads():
    text = UniswapV3NativeFactory().one_schema()
    assert text == UniswapV3NativeFactory().one_schema() and text.startswith("{\n  \"$schema\"")
    schema = json.loads(text)
    assert schema == required_sorted(json.loads(GOLDEN.read_text()))
    jsonschema.Draft7Validator.check_schema(schema)
    validator = jsonschema.Draft7Validator(schema)
    state = custom(fee_tier="0.0005")["Custom"]
    historical = {"address": "0x88e6a0c2ddd26feeb64f039a2c41296fcb3f5640"}
    assert validator.is_valid({"Custom": state}) and validator.is_valid({"Historical": historical})
    broken = [{"Custom": state, "Historical": historical}, {"custom": state}, {"Historical": {}},
              {"Custom": dict(state, fee_tier="x")}, {"Custom": dict(state, initial_balance={"amount": 1})}, "Custom"]
    assert [validator.is_valid(config) for config in broken] == [False] * len(broken)


def test_custom_pool_is_a_protocol_without_generators(capfd):
    out = io.StringIO()
    with contextlib.redirect_stdout(out):
        protocol, generators = build(custom())
    assert type(protocol).__name__ == "ProtocolAdapter" and generators == []
    assert out.getvalue() == ""  # written to the process's standard output, not to sys.stdout
    dumped = capfd.readouterr().out
    raw, sanitized = dumped.split("SANITIZED CONFIG:\n")
    assert "'fee_tier': Decimal('0.0005')" in raw
    assert "'fee_tier': '0.0005'" in sanitized and "Decimal" not in sanitized


@pytest.mark.parametrize("fee_tier", [decimal.Decimal("0.0005"), "0.0005", 0.0005])
def test_the_pool_joins_a_simulator(fee_tier, capfd):
    time, shared = world()
    protocol, _ = UniswapV3NativeFactory().build("pool", time, shared, custom(fee_tier, unknown_key=[None, {"x": 1.5}]))
    builder = ombrelix.SimulatorBuilder(time, shared)
    builder.add_protocol(protocol)
    saved = json.loads(builder.build().to_json())["inner"]["shared_state"]["protocols"]
    pool = saved["pool"]["UniswapV3Native"]
    start = pool["initial_state"]
    assert (pool["fee"], start["liquidity"], start["slot0"]["tick"]) == ("0x1f4", "0x1456405ffb16", "-200312")


@pytest.mark.parametrize("config, message", [
    ("Custom", "invalid type: unit variant, expected newtype variant"),
    ({"Custom": {}, "Historical": {}}, "expected tagged enum dict to have exactly 1 key"),
    ({}, "expected tagged enum dict to have exactly 1 key"),
    (5, "expected either a str or dict for enum"),
    ({1: {}}, "dict keys must have type str"),
    ({"Custom": {"symbol_token0": "WETH", "symbol_token1": "USDC"}}, "missing field `fee_tier`"),
    ({"Historical": {"address": "0x" + "1" * 39}}, None),
    ({"Historical": {"address": "1" * 41}}, None),
])
def test_unreadable_configurations(config, message, capfd):
    with raises_module_error("ObjectConversionError", match="^Error ObjectConversion: " + (message or "")):
        build(config)


def test_historical_pool_needs_a_data_client(capfd):
    for address in ["0x" + "88e6a0c2ddd26feeb64f039a2c41296fcb3f5640", "88e6a0c2ddd26feeb64f039a2c41296fcb3f5640"]:
        with raises_module_error("FactoryError", match="^Error factory: Dalvorin client is unavailable$"):
            build({"Historical": {"address": address}})


def test_invalid_name(capfd):
    with raises_module_error("ParseError", match="^Parsing error: "):
        build(custom(), name="1pool")


def test_time_or_shared_state_already_taken(capfd):
    time, shared = world()
    ombrelix.SimulatorBuilder(time, shared)  # takes both
    fresh_time, fresh_shared = world()
    cases = [(time, fresh_shared, "Uninitialized SimulationTime"),
             (fresh_time, shared, "Uninitialized or already taken BuilderSharedState")]
    for time_arg, shared_arg, message in cases:
        with raises_module_error("SimulatorBuilderError", match=f"^Error when creating builder: {message}$"):
            UniswapV3NativeFactory().build("pool", time_arg, shared_arg, custom())
    assert capfd.readouterr().out == ""


def test_argument_errors(capfd):
    time, shared = world()
    factory = UniswapV3NativeFactory()
    with pytest.raises(TypeError, match="^argument 'name': "):
        factory.build(1, time, shared, custom())
    with pytest.raises(TypeError, match="^argument 'time': "):
        factory.build("p", shared, shared, custom())
    with pytest.raises(TypeError, match="^argument 'shared_state': "):
        factory.build("p", time, time, custom())
    assert capfd.readouterr().out == ""


def test_sanitising_walks_dicts_lists_and_tuples_only(capfd):
    D = decimal.Decimal
    nested = {"a": [D("1.5"), (D("2"),)]}
    ordered = collections.OrderedDict([("b", D("3")), ("a", 1)])
    kept = {D("1")}
    with raises_module_error("ObjectConversionError"):
        build({"x": nested, "y": ordered, "z": kept})
    sanitized = capfd.readouterr().out.split("SANITIZED CONFIG:\n")[1]
    # pprint sorts the keys of every dict, so the plain dict made from the OrderedDict shows as a dict
    assert sanitized == "{'x': {'a': ['1.5', ('2',)]}, 'y': {'a': 1, 'b': '3'}, 'z': {Decimal('1')}}\n"
    assert nested == {"a": [D("1.5"), (D("2"),)]}  # the input is left as it was


def test_no_pprint_builds_silently():
    code = ("import sys; sys.modules['pprint'] = None\n"
            "import ombrelix\n"
            "UniswapV3NativeFactory = ombrelix.implementations.UniswapV3NativeFactory\n"
            "spot = ombrelix.SpotOracleBuilder('USDC')\n"
            f"spot.add_custom_process('WETH/USDC', [{BLOCK0}], [2000])\n"
            "time = ombrelix.SimulationTime.block_range(0, 10, False)\n"
            "p, g = UniswapV3NativeFactory().build('pool', time, ombrelix.SharedStateBuilder(spot), "
            f"{custom(fee_tier='0.0005')!r})\n"
            "assert g == []\n")
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    assert done.stdout == ""
