"""The fee and gas-price classes: static constructors, the default fee token, argument errors and the units a
run debits."""
import pytest

import ombrelix
from ombrelix import fee
from simulation_run import new_builder, run_calls

ALICE = "0x1b1B569BC799682257848A97973a27aB021a4CA1"  # the address of the actor "alice"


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


def gas(price, eth_usd_price=2000.0, fee_token="USDC"):
    return fee.FeeModel.gas(21000, price, eth_usd_price, fee_token)


# A gas fee is computed in decimal from its inputs' digits, then rounded up to whole units: 0.84 USDC is
# 840000 units, where the double product 0.8400000000000001 would take 840001.
@pytest.mark.parametrize("model, token, units", [
    (gas(fee.GasPriceModel.constant(20.0)), "USDC", 840_000),
    (gas(fee.GasPriceModel.eip1559(30.0, 2.5)), "USDC", 1_365_000),
    (gas(fee.GasPriceModel.constant(0.1), eth_usd_price=2000.5), "USDC", 4_202),  # 4201.05 units
    (gas(fee.GasPriceModel.constant(0.1), fee_token="WETH"), "WETH", 2_100_000_000_000),
    (gas(fee.GasPriceModel.eip1559(0.1, 0.2), fee_token="WETH"), "WETH", 6_300_000_000_000),
    (fee.FeeModel.constant(0.84), "USDC", 840_000),
    (fee.FeeModel.constant(0.0000063, "WETH"), "WETH", 6_300_000_000_000),
    # A positive fee below the decimal's resolution still costs one unit; a fee of zero costs nothing.
    (fee.FeeModel.constant(1e-29), "USDC", 1),
    (fee.FeeModel.constant(5e-324, "WETH"), "WETH", 1),
    (fee.FeeModel.constant(1e-300, "WETH"), "WETH", 1),
    (gas(fee.GasPriceModel.constant(1e-20), eth_usd_price=1e-5), "USDC", 1),
    (fee.FeeModel.constant(0.0), "USDC", 0),
])
# The generator "calls" sends requests of its own, from an address without a wallet: their fees are warned of.
@pytest.mark.filterwarnings("ignore:1 fee could not be charged.*the sender has no wallet:RuntimeWarning")
def test_a_run_debits_the_fee_in_exact_units(model, token, units):
    builder = new_builder(0, 1)
    builder.set_fee_model("p", model)
    alice = ombrelix.ActorBuilder("alice").with_balance("USDC", 10).with_balance("WETH", 1)
    builder.add_actor(alice).submit_tx(ombrelix.TxRequest("p", "alice", ALICE, None))

    def balance(clock, state, metrics):  # at block 1, after the request of block 0 paid its fee
        return state.get_wallet(ALICE).get_balance_of(token)

    results, _ = run_calls([1], balance, on_execute=lambda clock, state, tx: None, builder=builder)
    start = {"USDC": 10 * 10**6, "WETH": 10**18}[token]
    assert results[1] == start - units
