# Type stubs of ombrelix.mc_stats (an attribute of the module; see __init__.pyi).
from collections.abc import Sequence

__all__ = [
    "antithetic_estimator",
    "confidence_interval_95",
    "control_variate_adjust",
    "cornish_fisher_var",
    "cornish_fisher_z",
    "effective_sample_size",
    "mc_mean",
    "moment_match",
    "normal_quantile",
    "percentile_summary",
    "prob_above",
    "prob_below",
    "quantile",
    "running_mean",
    "running_stderr",
    "sample_std",
    "standard_error",
]

def antithetic_estimator(normal: Sequence[float], antithetic: Sequence[float]) -> tuple[list[float], float]:
    """Antithetic estimator: average paired normal/antithetic samples.

    Returns (averaged_values, variance_reduction_pct)."""

def confidence_interval_95(values: Sequence[float]) -> tuple[float, float]:
    """95% confidence interval: (lower, upper)."""

def control_variate_adjust(
    target: Sequence[float], control: Sequence[float], expected_control: float
) -> tuple[list[float], float, float]:
    """Control variate adjustment: reduces MC variance using a correlated control.

    Returns (adjusted_values, beta, r_squared)."""

def cornish_fisher_var(confidence: float, mean: float, std: float, skewness: float, kurtosis: float) -> float:
    """Cornish-Fisher adjusted VaR.

    Returns loss amount (positive = loss) adjusted for fat tails."""

def cornish_fisher_z(z_normal: float, skewness: float, kurtosis: float) -> float:
    """Cornish-Fisher z-score adjustment for non-normality."""

def effective_sample_size(values: Sequence[float]) -> float:
    """Effective sample size (autocorrelation-aware)."""

def mc_mean(values: Sequence[float]) -> float:
    """Sample mean."""

def moment_match(values: Sequence[float], target_mean: float, target_std: float) -> list[float]:
    """Moment-match a sample to target mean and standard deviation."""

def normal_quantile(p: float) -> float:
    """Normal quantile (inverse CDF)."""

def percentile_summary(values: Sequence[float]) -> dict[str, float]:
    """Full distributional summary: percentiles, robust stats, shape.

    Returns a Python dict with 19 keys: count, min, p01..p99, max, mean, std,
    iqr, mad, skewness, kurtosis, cv."""

def prob_above(values: Sequence[float], threshold: float) -> float:
    """Fraction of samples strictly above threshold."""

def prob_below(values: Sequence[float], threshold: float) -> float:
    """Fraction of samples strictly below threshold."""

def quantile(sorted: Sequence[float], p: float) -> float:
    """Quantile with linear interpolation (input must be sorted)."""

def running_mean(values: Sequence[float]) -> list[float]:
    """Running mean over the sample (convergence diagnostic)."""

def running_stderr(values: Sequence[float]) -> list[float]:
    """Running standard error over the sample."""

def sample_std(values: Sequence[float]) -> float:
    """Sample standard deviation (Bessel-corrected)."""

def standard_error(values: Sequence[float]) -> float:
    """Standard error of the mean."""
