"""The configuration's parts from Python: SpotOracleBuilder.with_config, UniswapV3NativeFactory.build_from_config
and SimulatorConfig.add_protocol_factory."""
import decimal
import pathlib

import pytest

import ombrelix
from module_errors import raises_module_error

UniswapV3NativeFactory = ombrelix.implementations.UniswapV3NativeFactory
EXAMPLE = (pathlib.Path(__file__).parents[2] / "examples" / "arbitrage.yaml").read_text()
SPOT_LIST = {"spot_list": [{"name": "WETH/USDC", "gbm": {"s0": 2000, "mu": 0, "vol": 0.8}},
                           {"name": "WBTC/USDC", "custom": {"timestamps": [1438269973], "path": [30000]}}],
             "correlation": [[1.0]]}
POOL = {"pool_name": "univ3_weth_usdc_500", "symbol_token0": "WETH", "symbol_token1": "USDC",
        "fee_tier": decimal.Decimal("0.0005"), "decimals0": 18, "decimals1": 6,
        "initial_balance": {"amount": 1000, "unit": "token1"}}


def time():
    return ombrelix.SimulationTime.block_range(0, 100, False)


def test_with_config_appends_the_spot_list_processes():
    spot = ombrelix.SpotOracleBuilder("USDC")
    assert spot.with_config(time(), None) is None
    spot.with_config(time(), SPOT_LIST)
    spot.with_config(time(), SPOT_LIST)  # twice: appended again
    ombrelix.SharedStateBuilder(spot)
    with pytest.raises(ValueError, match="Uninitialized or already taken SpotOracleBuilder"):
        spot.with_config(time(), SPOT_LIST)


def test_with_config_failures():
    spot = ombrelix.SpotOracleBuilder("USDC")
    with raises_module_error("ObjectConversionError", match="untagged enum Spot"):
        spot.with_config(time(), {"spot_list": [{"gbm": {"s0": 2000, "mu": 0, "vol": 1}}]})
    negative = {"spot_list": [SPOT_LIST["spot_list"][0], {"name": "DAI/USDC", "gbm": {"s0": 1, "mu": 0, "vol": -1}}]}
    with raises_module_error("SimulatorBuilderError", match="^Error when creating builder: InitializationError: negative values$"):
        spot.with_config(time(), negative)


def test_with_config_refuses_calibrated_noise_and_skips_unknown_keys_unread():
    spot = ombrelix.SpotOracleBuilder("USDC")
    calibrated = {"spot_list": [{"name": "WETH/USDC", "wgn": {"calibrate": True}}]}
    with raises_module_error("SimulatorBuilderError",
                             match="^Error when creating builder: calibration needs a price history; give s0, mean and vol$"):
        spot.with_config(time(), calibrated)
    spot.with_config(time(), dict(SPOT_LIST, walet=object()))
    with raises_module_error("ObjectConversionError", match="unsupported type object"):
        spot.with_config(time(), {"spot_list": [{"name": "WETH/USDC", "gbm": object()}]})
    with raises_module_error("ObjectConversionError", match="dict keys must have type str"):
        spot.with_config(time(), {object(): object(), "spot_list": []})


def shared_state():
    spot = ombrelix.SpotOracleBuilder("USDC")
    spot.add_custom_process("WETH/USDC", [1438269973], [2000])
    return ombrelix.SharedStateBuilder(spot)


def test_build_from_config_builds_every_pool():
    second = dict(POOL, pool_name="univ3_weth_usdc_3000", fee_tier="0.003")
    config = {"initial_state": {"custom_state": {"pools": [POOL, second]}}}
    protocols, generators = UniswapV3NativeFactory().build_from_config(time(), shared_state(), config)
    assert [type(p).__name__ for p in protocols] == ["ProtocolAdapter", "ProtocolAdapter"]
    assert generators == []
    assert UniswapV3NativeFactory.build_from_config.__text_signature__ == "($self, time, shared_state, config)"


def test_build_from_config_refuses_other_forms():
    with raises_module_error("ObjectConversionError", match="data did not match any variant of untagged enum SimulationOrBacktest"):
        UniswapV3NativeFactory().build_from_config(time(), shared_state(), {"neither": 1})


def test_build_from_config_checks_the_fields_it_reads():
    negative_fee = {"initial_state": {"custom_state": {"pools": [dict(POOL, fee_tier="-0.1")]}}}
    path = r"\[0\]\.initial_state\.custom_state\.pools\[0\]\.data\.fee_tier"
    with raises_module_error("FactoryError", match=f"^Error factory: {path}: lower than 0\n$"):
        UniswapV3NativeFactory().build_from_config(time(), shared_state(), negative_fee)


def test_added_factories_serve_the_configuration():
    config = ombrelix.SimulatorConfig.from_yaml(EXAMPLE.replace("use_arbitrageur: true", "use_arbitrageur: false"))
    factory = UniswapV3NativeFactory()
    config.add_protocol_factory(factory)
    config.add_protocol_factory(factory)
    assert "univ3_weth_usdc_500.dex_spot" in config.build().run_to_dict()
    with raises_module_error("FactoryError", match="Unknown protocol factory type"):
        config.add_protocol_factory(object())
