"""ombrelix.test_common.assert_protocol_native: the simulator's one native pool against expected texts of its
square-root price, tick and liquidity, compared byte for byte in that order."""
import pytest

import ombrelix

assert_protocol_native = ombrelix.test_common.assert_protocol_native

# A custom pool of two 6-decimal tokens at the price 0.99951 stands at tick -5.
POOL = {"sqrt_price_x96": "79208358939348018173455069825", "tick": "-5", "liquidity": "1000245090"}


def simulator(pools=("pool",)):
    spot = ombrelix.SpotOracleBuilder("USDC")
    spot.add_custom_process("WETH/USDC", [1438269973], ["0.99951"])
    time = ombrelix.SimulationTime.block_range(0, 3, False)
    shared = ombrelix.SharedStateBuilder(spot)
    state = {"Custom": {"symbol_token0": "WETH", "symbol_token1": "USDC", "fee_tier": "0.0005", "decimals0": 6,
                        "decimals1": 6, "initial_balance": {"amount": 1000, "unit": "token1"}}}
    built = [ombrelix.implementations.UniswapV3NativeFactory().build(name, time, shared, state)[0] for name in pools]
    builder = ombrelix.SimulatorBuilder(time, shared)
    builder.add_protocols(built)
    return builder.build()


def test_the_pool_matches_its_own_texts():
    assert assert_protocol_native(simulator(), dict(POOL, other="ignored")) is None


@pytest.mark.parametrize("change, message", [
    ({"tick": "-05"}, "bad tick: left -5, right -05"),
    ({"tick": "- 5"}, "bad tick: left -5, right - 5"),
    ({"liquidity": "0" + POOL["liquidity"]}, f"bad liquidity: left {POOL['liquidity']}, right 0{POOL['liquidity']}"),
    ({"sqrt_price_x96": "1", "tick": "0"}, f"bad sqrt_price_x96: left {POOL['sqrt_price_x96']}, right 1"),
])
def test_a_different_text_names_the_first_value_that_differs(change, message):
    with pytest.raises(AssertionError) as raised:
        assert_protocol_native(simulator(), dict(POOL, **change))
    assert str(raised.value) == message


@pytest.mark.parametrize("pools, value, message", [
    (("pool",), {"sqrt_price_x96": "1", "liquidity": "1"}, "missing key tick"),
    ((), {}, "missing key sqrt_price_x96"),  # the keys are read before the simulator is looked at
    (("a", "b"), POOL, "Too many elements are matching the query"),
    ((), POOL, "No element is matching the query"),
])
def test_the_query_needs_the_keys_and_one_native_pool(pools, value, message):
    with pytest.raises(AssertionError) as raised:
        assert_protocol_native(simulator(pools), value)
    assert str(raised.value) == message


@pytest.mark.parametrize("value, message", [
    ([], "argument 'value': 'list' object cannot be cast as 'PyDict'"),
    ({"tick": 5}, "argument 'value': 'int' object cannot be cast as 'str'"),
])
def test_arguments_are_a_simulator_and_a_dict_of_texts(value, message):
    with pytest.raises(TypeError) as raised:
        assert_protocol_native(simulator(), value)
    assert str(raised.value) == message
    with pytest.raises(TypeError, match="^argument 'simulator': "):
        assert_protocol_native(object(), POOL)
