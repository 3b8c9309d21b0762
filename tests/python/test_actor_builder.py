"""ActorBuilder: a name, balances as decimals, required metrics; changing methods return the object itself."""
import decimal

import pytest

from module_errors import raises_module_error
from ombrelix import ActorBuilder


def test_new_builder():
    builder = ActorBuilder("_a1")
    assert builder.get_name() == "_a1"
    assert builder.get_wallet() == {}
    assert ActorBuilder.__module__ == "ombrelix" and ActorBuilder.__text_signature__ == "(name)"


@pytest.mark.parametrize("name", ["1abc", "a-b", ""])
def test_invalid_name(name):
    with raises_module_error("PyWalletError", match=f"^wallet: Identifier conversion error: {name}$"):
        ActorBuilder(name)


def test_balances_are_decimals_read_from_their_text():
    builder = ActorBuilder("alice")
    assert builder.with_balance("WETH", 0.1) is builder
    builder.with_balance("USDC", "1e3").with_balance("DAI", 5).with_balance("X", decimal.Decimal("2.50"))
    builder.with_balance("DAI", 7)
    wallet = builder.get_wallet()
    assert wallet == {"WETH": decimal.Decimal("0.1"), "USDC": decimal.Decimal("1000"), "DAI": 7,
                      "X": decimal.Decimal("2.50")}
    assert all(type(k) is str and type(v) is decimal.Decimal for k, v in wallet.items())
    assert str(wallet["X"]) == "2.50" and str(wallet["WETH"]) == "0.1"


def test_refused_balances_keep_the_record():
    builder = ActorBuilder("alice").with_balance("WETH", 1)
    with raises_module_error("PyWalletError", match="^wallet: TokenSymbol conversion error: a/b$"):
        builder.with_balance("a/b", 1)
    with pytest.raises(ValueError):
        builder.with_balance("USDC", "abc")
    with pytest.raises(TypeError, match="^argument 'token': "):
        builder.with_balance(5, 1)
    assert builder.get_wallet() == {"WETH": 1}


def test_required_metrics():
    builder = ActorBuilder("alice")
    assert builder.require_metric("a.b") is builder
    assert builder.require_metric("a.b").require_metrics([]) is builder
    assert builder.require_metrics(("x", "y")) is builder
    with pytest.raises(TypeError, match=r"^argument 'metrics': Can't extract `str` to `Vec`$"):
        builder.require_metrics("x")
    with pytest.raises(TypeError, match="^argument 'metrics': "):
        builder.require_metrics(["x", 1])
    with pytest.raises(TypeError, match="^argument 'metric': "):
        builder.require_metric(None)
