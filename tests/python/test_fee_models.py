"""The fee and gas-price classes: static constructors, the default fee token and argument errors."""
import pytest

from ombrelix import fee


@pytest.mark.parametrize("cls", [fee.FeeModel, fee.GasPriceModel], ids=lambda c: c.__name__)
def test_classes_cannot_be_called(cls):
    assert cls.__module__ == "ombrelix.fee"
    with pytest.raises(TypeError):
        cls()


def test_static_constructors():
    price = fee.GasPriceModel.constant(20.0)
    assert type(fee.GasPriceModel.eip1559(30.0, priority_tip_gwei=2.5)) is fee.GasPriceModel
    assert type(fee.FeeModel.gas(21000, price, 2000.0)) is fee.FeeModel
    assert type(fee.FeeModel.gas(21000, price, 2000, fee_token="WETH")) is fee.FeeModel
    assert type(fee.FeeModel.gas(21000, price, 2000.0)) is fee.FeeModel  # the price stays usable
    assert type(fee.FeeModel.constant(1.5)) is fee.FeeModel


@pytest.mark.parametrize("call, error, message", [
    (lambda: fee.FeeModel.gas(-1, fee.GasPriceModel.constant(1), 1.0), OverflowError, None),
    (lambda: fee.FeeModel.gas(2**64, fee.GasPriceModel.constant(1), 1.0), OverflowError, None),
    (lambda: fee.FeeModel.gas(1.5, fee.GasPriceModel.constant(1), 1.0), TypeError, "^argument 'gas_units': "),
    (lambda: fee.FeeModel.gas(1, 20.0, 1.0), TypeError, "^argument 'gas_price': "),
    (lambda: fee.FeeModel.gas(1, fee.GasPriceModel.constant(1), "x"), TypeError, "^argument 'eth_usd_price': "),
    (lambda: fee.FeeModel.constant(1.0, fee_token=5), TypeError, "^argument 'fee_token': "),
    (lambda: fee.FeeModel.constant(None), TypeError, "^argument 'amount': "),
    (lambda: fee.GasPriceModel.eip1559(1.0, None), TypeError, "^argument 'priority_tip_gwei': "),
    (lambda: fee.FeeModel.constant(1.0, "a/b"), ValueError, r"^\[0\]: does not match pattern /\^\[\^/\]\+\$/\n$"),
    (lambda: fee.FeeModel.gas(1, fee.GasPriceModel.constant(1), 1.0, ""), ValueError,
     r"^\[0\]: does not match pattern /\^\[\^/\]\+\$/\n$"),
])
def test_argument_errors(call, error, message):
    with pytest.raises(error, match=message):
        call()
