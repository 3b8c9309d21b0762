"""The calibration submodule and its CalibrationParams result class."""
import inspect
import math

import pytest

import ombrelix

cal = ombrelix.calibration

FIELDS = ["drift_annual", "volatility_annual", "drift_per_obs", "volatility_per_obs", "skewness", "kurtosis",
          "hurst_exponent", "jarque_bera", "is_normal", "last_price", "first_price", "num_observations",
          "annualization_factor", "historical_return_pct", "historical_max_dd_pct", "historical_sharpe"]

CALIBRATE_DOC = (
    "Calibrate GBM parameters from a historical price series.\n\nArgs:\n"
    "    prices: List of historical prices (at least 3 values).\n"
    "    observe_interval: Blocks between observations (e.g. 100).\n"
    "    blocks_per_year: Blocks per year (default: 2_628_000; assuming 1 block per 12 seconds).\n\n"
    "Returns:\n    CalibrationParams with 16 fields."
)


def test_default_of_blocks_per_year_is_ellipsis():
    signature = inspect.signature(cal.calibrate_gbm)
    assert str(signature) == "(prices, observe_interval, blocks_per_year=Ellipsis)"
    assert signature.parameters["blocks_per_year"].default is Ellipsis


def test_class_description():
    cls = cal.CalibrationParams
    assert cls.__module__ == "ombrelix.calibration"
    assert cls.__bases__ == (object,)
    with pytest.raises(TypeError):
        cls()
    with pytest.raises(TypeError):
        type("Sub", (cls,), {})
    assert [name for name in cls.__dict__ if name in FIELDS] == FIELDS
    for name in FIELDS:
        assert type(cls.__dict__[name]).__name__ == "getset_descriptor"
        assert cls.__dict__[name].__doc__ is None


def test_calibration_of_growing_prices():
    p = cal.calibrate_gbm([100, 110, 121], 7200)
    assert p.annualization_factor == 365.0
    assert p.num_observations == 2 and type(p.num_observations) is int
    assert p.drift_per_obs == pytest.approx(math.log(1.1))
    assert p.volatility_per_obs == 0.0
    assert p.drift_annual == pytest.approx(365 * math.log(1.1))
    assert math.isnan(p.skewness) and math.isnan(p.kurtosis) and math.isnan(p.jarque_bera)
    assert p.is_normal is False
    assert p.hurst_exponent == 0.5
    assert math.isnan(p.historical_sharpe)
    assert p.historical_return_pct == pytest.approx(21.0)
    assert p.historical_max_dd_pct == 0.0
    assert (p.first_price, p.last_price) == (100.0, 121.0)
    assert repr(p) == str(p) == "CalibrationParams(drift=34.7882, vol=0.0000, hurst=0.500, is_normal=false, n=2)"


def test_repr_of_non_finite_values():
    assert repr(cal.calibrate_gbm([], 100)) == "CalibrationParams(drift=NaN, vol=NaN, hurst=0.500, is_normal=false, n=0)"
    rising = cal.calibrate_gbm([1, math.exp(3), math.exp(6)], 1, 1e308)
    assert repr(rising).startswith("CalibrationParams(drift=inf, vol=")
    falling = cal.calibrate_gbm([1, math.exp(-3), math.exp(-6)], 1, 1e308)
    assert repr(falling).startswith("CalibrationParams(drift=-inf, vol=")


def test_jarque_bera_property_and_is_normal():
    prices = [100 * math.exp(0.01 * math.sin(i * 1.7) + 0.002 * i) for i in range(40)]
    p = cal.calibrate_gbm(prices, 100, blocks_per_year=1000.0)
    expected = p.num_observations / 6 * (p.skewness ** 2 + p.kurtosis ** 2 / 4)
    assert p.jarque_bera == pytest.approx(expected, rel=1e-12)
    assert p.is_normal == (p.jarque_bera < 5.991)
    assert p.annualization_factor == 10.0
    assert p.jarque_bera == p.jarque_bera  # the stored value, read again


def test_immutable():
    p = cal.calibrate_gbm([100, 110, 121], 7200)
    for name in ("jarque_bera", "drift_annual", "is_normal"):
        with pytest.raises(AttributeError):
            setattr(p, name, 1.0)
    with pytest.raises(AttributeError):
        p.extra = 1


def test_free_functions():
    assert cal.jarque_bera(6, 1, 2) == 2.0
    assert cal.jarque_bera(n=60, skewness=1, kurtosis=2) == 20.0
    assert cal.jarque_bera(100, 0, 0) == 0.0
    assert cal.log_returns([1, 2, -1, 4, 8]) == [math.log(2), math.log(2)]
    assert cal.hurst_exponent([1.0] * 100) == 0.5
    assert cal.hurst_exponent([(-1.0) ** i for i in range(200)]) < 0.2


def test_argument_errors():
    with pytest.raises(OverflowError) as info:
        cal.calibrate_gbm([1, 2], -1)
    assert not str(info.value).startswith("argument")
    with pytest.raises(TypeError, match=r"^argument 'blocks_per_year': "):
        cal.calibrate_gbm([1, 2], 100, blocks_per_year=None)
    with pytest.raises(TypeError, match=r"^argument 'observe_interval': "):
        cal.calibrate_gbm([1, 2], 1.5)
    with pytest.raises(TypeError, match=r"^argument 'prices': Can't extract `str` to `Vec`$"):
        cal.log_returns("12")
    with pytest.raises(OverflowError):
        cal.jarque_bera(2 ** 64, 0, 0)
