"""SpotOracleBuilder and the SharedStateBuilder constructor that takes its engine builder."""
import pytest

import ombrelix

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
