"""The execution-cost classes: static constructors and constructors, their defaults and argument errors."""
import inspect

import pytest

from ombrelix import execution_cost as ec

WITHOUT_CONSTRUCTOR = [ec.VolatilityEstimator, ec.SpreadEstimator, ec.VolumeImpactEstimator, ec.ExecutionCostModel]


@pytest.mark.parametrize("cls", WITHOUT_CONSTRUCTOR, ids=lambda c: c.__name__)
def test_classes_without_constructor_cannot_be_called(cls):
    with pytest.raises(TypeError):
        cls()


def test_module_and_signatures():
    assert [c.__module__ for c in WITHOUT_CONSTRUCTOR] == ["ombrelix.execution_cost"] * 4
    assert str(inspect.signature(ec.SpreadEstimator.fixed)) == "(spread_bps, bps_per_unit=10000.0)"
    assert str(inspect.signature(ec.NaiveSlippageEstimator)) == (
        "(volatility, sigma_weight=0.1, volume_impact=None, spread=None, spread_factor=0.5, "
        "min_deviation=0.0001, noise_sigma=0.001)")


def test_every_static_constructor_makes_its_class():
    made = [
        (ec.VolatilityEstimator, ec.VolatilityEstimator.constant(0.2)),
        (ec.SpreadEstimator, ec.SpreadEstimator.none()),
        (ec.SpreadEstimator, ec.SpreadEstimator.fixed(5.0)),
        (ec.SpreadEstimator, ec.SpreadEstimator.fixed(spread_bps=5, bps_per_unit=100)),
        (ec.SpreadEstimator, ec.SpreadEstimator.proportional(0.5)),
        (ec.VolumeImpactEstimator, ec.VolumeImpactEstimator.none()),
        (ec.VolumeImpactEstimator, ec.VolumeImpactEstimator.linear(0.1, 1e6)),
        (ec.VolumeImpactEstimator, ec.VolumeImpactEstimator.square_root(0.1, 1e6)),
        (ec.VolumeImpactEstimator, ec.VolumeImpactEstimator.power_law(0.1, 0.5, 1e6)),
    ]
    for cls, obj in made:
        assert type(obj) is cls


def test_estimators_take_their_ingredients_and_defaults():
    vol = ec.VolatilityEstimator.constant(0.2)
    ec.AlmgrenChrisEstimator(vol, 0.1, 1e6)
    ec.AlmgrenChrisEstimator(vol, 0.1, 1e6, None, 0.002)
    ec.AlmgrenChrisEstimator(vol, 0.1, 1e6, spread=ec.SpreadEstimator.none())
    ec.NaiveSlippageEstimator(vol, volume_impact=None, spread=None)
    ec.NaiveSlippageEstimator(vol, 0.2, ec.VolumeImpactEstimator.linear(1, 2), ec.SpreadEstimator.proportional(1))
    assert type(ec.ConstantDeviationEstimator(-0.01)) is ec.ConstantDeviationEstimator  # kept as given


@pytest.mark.parametrize("call, argument", [
    (lambda: ec.SpreadEstimator.fixed(5.0, None), "bps_per_unit"),
    (lambda: ec.VolatilityEstimator.constant("x"), "sigma"),
    (lambda: ec.AlmgrenChrisEstimator(ec.SpreadEstimator.none(), 0.1, 1.0), "volatility"),
    (lambda: ec.AlmgrenChrisEstimator(ec.VolatilityEstimator.constant(1), 0.1, 1.0, noise_sigma=None), "noise_sigma"),
    (lambda: ec.NaiveSlippageEstimator(ec.VolatilityEstimator.constant(1), volume_impact=ec.SpreadEstimator.none()),
     "volume_impact"),
    (lambda: ec.ExecutionCostModel.uniswap_naive(
        ec.AlmgrenChrisEstimator(ec.VolatilityEstimator.constant(1), 0.1, 1.0), True), "estimator"),
    (lambda: ec.ExecutionCostModel.uniswap_constant(ec.ConstantDeviationEstimator(0.01), 1),
     "apply_to_unprotected_only"),
    (lambda: ec.UniswapV3NativeTxTransformer(1), "apply_to_unprotected_only"),
    (lambda: ec.UniswapV3NativeTxTransformer(None), "apply_to_unprotected_only"),
])
def test_argument_errors_name_the_argument(call, argument):
    with pytest.raises(TypeError, match=rf"^argument '{argument}': "):
        call()


def test_constant_model_leaves_its_estimator_usable():
    estimator = ec.ConstantDeviationEstimator(0.01)
    for flag in (True, False):
        model = ec.ExecutionCostModel.uniswap_constant(estimator, apply_to_unprotected_only=flag)
        assert type(model) is ec.ExecutionCostModel


def test_slippage_models_are_not_available():
    vol = ec.VolatilityEstimator.constant(0.2)
    with pytest.raises(NotImplementedError,
                       match="^the NaiveSlippageEstimator estimate is not available in this version$"):
        ec.ExecutionCostModel.uniswap_naive(ec.NaiveSlippageEstimator(vol), True)
    with pytest.raises(NotImplementedError,
                       match="^the AlmgrenChrisEstimator estimate is not available in this version$"):
        ec.ExecutionCostModel.uniswap_almgren_chris(ec.AlmgrenChrisEstimator(vol, 0.1, 1.0), False)


def test_transformer_defaults_to_true_and_takes_a_bool():
    assert type(ec.UniswapV3NativeTxTransformer()) is ec.UniswapV3NativeTxTransformer
    ec.UniswapV3NativeTxTransformer(False)
    ec.UniswapV3NativeTxTransformer(apply_to_unprotected_only=False)
