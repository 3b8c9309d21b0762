"""The mc_stats submodule: statistics for judging Monte-Carlo samples."""
import math

import pytest

import ombrelix

mc = ombrelix.mc_stats
NAN = float("nan")

SUMMARY_KEYS = ["count", "min", "p01", "p05", "p10", "p25", "p50", "p75", "p90", "p95", "p99", "max", "mean", "std",
                "iqr", "mad", "skewness", "kurtosis", "cv"]


def test_quantile():
    assert mc.quantile([1, 2, 3, 4], 0.5) == 2.5
    assert mc.quantile([5], 0.3) == 5.0
    assert mc.quantile([3, 1, 2], 1.0) == 2.0
    for p in (-0.1, 1.1, NAN):
        assert math.isnan(mc.quantile([1, 2], p))
    assert math.isnan(mc.quantile([], 0.5))


def test_normal_quantile_and_cornish_fisher():
    assert mc.normal_quantile(0.5) == 0.0
    assert mc.normal_quantile(0.0) == -math.inf
    assert mc.normal_quantile(1.0) == math.inf
    assert mc.normal_quantile(0.975) == pytest.approx(1.96039, abs=1e-5)  # the approximation, not 1.95996
    assert mc.cornish_fisher_z(1.3, 0, 0) == 1.3
    assert mc.cornish_fisher_var(0.95, 0, 1, 0, 0) == 1.645211440143815


def test_moments_and_probabilities():
    assert mc.mc_mean([1, 2, 3]) == 2.0
    assert math.isnan(mc.sample_std([1]))
    assert mc.standard_error([1, 1, 1]) == 0.0
    assert mc.prob_above([1, 2, 3], 2) == mc.prob_below([1, 2, 3], 2) == pytest.approx(1 / 3)
    assert mc.effective_sample_size([1, 100, -7]) == 3.0
    assert mc.moment_match([2, 2, 2], 5, 1) == [5.0, 5.0, 5.0]
    assert mc.running_mean([]) == []
    stderr = mc.running_stderr([1, 3])
    assert len(stderr) == 2 and math.isnan(stderr[0])


def test_result_shapes():
    interval = mc.confidence_interval_95([1])
    assert type(interval) is tuple and len(interval) == 2 and all(math.isnan(x) for x in interval)
    averaged, reduction = mc.antithetic_estimator([1, 2, 3, 4, 5], (5, 4, 3))
    assert averaged == [3.0, 3.0, 3.0] and reduction == 100.0
    result = mc.control_variate_adjust([1, 5, 2, 8], [1, 5, 2, 8], expected_control=3)
    assert type(result) is tuple and result == ([3.0, 3.0, 3.0, 3.0], 1.0, 1.0)
    assert mc.control_variate_adjust([1, 2, 3], [1, 2], 0.0) == ([1.0, 2.0, 3.0], 0.0, 0.0)


def test_percentile_summary():
    empty = mc.percentile_summary([])
    assert list(empty) == SUMMARY_KEYS
    assert empty["count"] == 0 and type(empty["count"]) is int
    assert all(math.isnan(empty[k]) for k in SUMMARY_KEYS[1:])

    summary = mc.percentile_summary([1, NAN, 3, math.inf])
    assert list(summary) == SUMMARY_KEYS
    assert (summary["count"], summary["p50"], summary["iqr"], summary["mad"]) == (2, 2.0, 1.0, 1.0)
    assert all(type(summary[k]) is float for k in SUMMARY_KEYS[1:])


def test_argument_errors():
    with pytest.raises(TypeError, match=r"^argument 'sorted': Can't extract `str` to `Vec`$"):
        mc.quantile("abc", 0.5)
    with pytest.raises(TypeError, match=r"^argument 'threshold': "):
        mc.prob_above([1, 2], "x")
    with pytest.raises(TypeError, match=r"^argument 'values': "):
        mc.mc_mean(iter([1.0]))
    with pytest.raises(TypeError, match=r"missing 1 required positional argument: 'p'"):
        mc.quantile([1])
