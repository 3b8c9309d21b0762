"""The risk_metrics submodule: list statistics of returns, prices and benchmarks."""
import math

import pytest

import ombrelix

rm = ombrelix.risk_metrics

def test_functions_are_builtins():
    for name in rm.__all__:
        assert type(getattr(rm, name)).__name__ == "builtin_function_or_method"


@pytest.mark.parametrize(
    "call, expected",
    [
        (lambda: rm.ulcer_index([100, 90, 100]), 5.773502691896258),
        (lambda: rm.max_drawdown([100, 120, 90, 130]), 0.25),
        (lambda: rm.last_drawdown([100, 120, 90]), 0.25),
        (lambda: rm.value_at_risk([-0.05, 0.01, -0.02, 0.03], 0.5), -0.01),
        (lambda: rm.cvar([-0.05, 0.01, -0.02, 0.03], confidence=0.5), 0.035),
        (lambda: rm.omega_ratio([0.02, -0.01, 0.03]), 5.0),
        (lambda: rm.volatility((1, 2, 3)), 1.0),
        (lambda: rm.correlation(a=[1, 2, 3], b=[2, 4, 6]), 1.0),
        (lambda: rm.correlation([1, 2, 3, 4, 2.5], [1, 2, 3, 4]), 1.0),
        (lambda: rm.sortino_ratio([0.1, -0.1, 0.05, 0.0]), 0.0125 / math.sqrt(0.01 / 4)),
        (lambda: rm.win_rate([]), 0.0),
        (lambda: rm.max_drawdown([]), 0.0),
        (lambda: rm.profit_factor([0.1, 0.2]), 0.0),
        (lambda: rm.recovery_factor([100, 110]), 0.0),
        (lambda: rm.treynor_ratio([0.02, 0.04], [0.01, 0.02], rfr=0.01), 0.01),
        (lambda: rm.upside_capture([0.02, -0.03, 0.01, 0.05], [0.01, -0.02, 0.0, 0.03]), 1.75),
    ],
)
def test_worked_examples(call, expected):
    assert call() == pytest.approx(expected, rel=1e-12, abs=1e-15)


def test_exact_values():
    assert rm.ulcer_index([100, 90, 100]) == 5.773502691896258
    assert rm.value_at_risk([-0.05, 0.01, -0.02, 0.03], 0.5) == -0.01
    assert rm.pain_ratio([100, 90, 100]) == pytest.approx(0.0962250448649376)


def test_degenerate_input_gives_nan_without_raising():
    for value in (rm.sharpe_ratio([0.01]), rm.mean_return([]), rm.sharpe_ratio([0.5, 0.5, 0.5]),
                  rm.calmar_ratio([0.1, 0.2]), rm.beta([1, 2, 3], [5]), rm.skewness([1, 2]), rm.kurtosis([1, 2, 3])):
        assert isinstance(value, float) and math.isnan(value)


@pytest.mark.parametrize("sample", [[0.01] * 20, [0.1] * 20, [0.003] * 100, [1.0] * 20])
def test_a_constant_sample_has_no_spread(sample):
    # Summed and divided by their count, the first three do not give back their value: still no spread.
    assert rm.mean_return(sample) == sample[0]
    assert rm.volatility(sample) == 0.0
    for value in (rm.skewness(sample), rm.kurtosis(sample), rm.sharpe_ratio(sample)):
        assert math.isnan(value)


def test_defaults_and_keywords():
    by_position = rm.sharpe_ratio([0.01, 0.02], 0.005)
    assert rm.sharpe_ratio(returns=[0.01, 0.02], risk_free_rate=0.005) == by_position
    assert rm.cvar([0.1] * 19 + [-0.5]) == rm.cvar([0.1] * 19 + [-0.5], 0.95) == 0.5
    assert rm.calmar_ratio([0.1, -0.5, 0.2]) == rm.calmar_ratio([0.1, -0.5, 0.2], 365.0)
    assert rm.value_at_risk([0.1, -0.2, 0.3], 1.5) == 0.2  # not range-checked


def test_returns_is_a_list():
    assert rm.returns([5]) == []
    assert rm.returns([0, 1, 2]) == [1.0]
    assert rm.returns((100, 110)) == [pytest.approx(0.1)]


def test_argument_errors():
    with pytest.raises(TypeError, match=r"^argument 'returns': Can't extract `str` to `Vec`$"):
        rm.mean_return("abc")
    with pytest.raises(TypeError, match=r"^argument 'benchmark': ") as info:
        rm.beta([1, 2], None)
    assert "NoneType" in str(info.value) and "Sequence" in str(info.value)
    with pytest.raises(TypeError, match=r"^argument 'returns': "):
        rm.volatility([1, "x"])
    with pytest.raises(TypeError, match=r"^argument 'risk_free_rate': "):
        rm.sharpe_ratio([1, 2], "0.1")
    with pytest.raises(TypeError, match=r"^argument 'returns': "):
        rm.mean_return(x for x in [1.0])
    with pytest.raises(TypeError, match=r"missing 1 required positional argument: 'returns'"):
        rm.sharpe_ratio()
    with pytest.raises(TypeError, match=r"takes from 1 to 2 positional arguments but 3 were given"):
        rm.sharpe_ratio([1], 0.0, 1)
    with pytest.raises(TypeError, match=r"unexpected keyword argument 'rate'"):
        rm.sharpe_ratio([1], rate=0.0)
    with pytest.raises(TypeError, match=r"multiple values for argument 'returns'"):
        rm.sharpe_ratio([1], returns=[1])


def test_arguments_are_not_modified():
    returns = [0.03, -0.05, 0.01]
    rm.value_at_risk(returns)
    rm.cvar(returns)
    assert returns == [0.03, -0.05, 0.01]
