# Type stubs of ombrelix.calibration (an attribute of the module; see __init__.pyi).
from collections.abc import Sequence
from typing import SupportsIndex, final

__all__ = [
    "CalibrationParams",
    "calibrate_gbm",
    "hurst_exponent",
    "jarque_bera",
    "log_returns",
]

@final
class CalibrationParams:
    """GBM calibration result with 16 fields."""

    @property
    def drift_annual(self) -> float:
        """Annualised drift: drift_per_obs * annualization_factor + volatility_annual ** 2 / 2."""

    @property
    def volatility_annual(self) -> float:
        """Annualised volatility: volatility_per_obs * sqrt(annualization_factor)."""

    @property
    def drift_per_obs(self) -> float:
        """Mean log return per observation."""

    @property
    def volatility_per_obs(self) -> float:
        """Sample standard deviation of the log returns."""

    @property
    def skewness(self) -> float:
        """Skewness of the log returns."""

    @property
    def kurtosis(self) -> float:
        """Excess kurtosis of the log returns."""

    @property
    def hurst_exponent(self) -> float:
        """Hurst exponent of the log returns."""

    @property
    def jarque_bera(self) -> float:
        """Jarque-Bera statistic of the log returns."""

    @property
    def is_normal(self) -> bool:
        """Whether jarque_bera < 5.991 (normal at 5% significance)."""

    @property
    def last_price(self) -> float:
        """The series' last price."""

    @property
    def first_price(self) -> float:
        """The series' first price."""

    @property
    def num_observations(self) -> int:
        """The number of log returns."""

    @property
    def annualization_factor(self) -> float:
        """blocks_per_year / observe_interval."""

    @property
    def historical_return_pct(self) -> float:
        """Total return of the series, in percent."""

    @property
    def historical_max_dd_pct(self) -> float:
        """Maximum drawdown of the series, in percent."""

    @property
    def historical_sharpe(self) -> float:
        """Annualised Sharpe ratio of the simple returns (risk-free rate 0)."""

def calibrate_gbm(
    prices: Sequence[float], observe_interval: SupportsIndex, blocks_per_year: float = ...
) -> CalibrationParams:
    """Calibrate GBM parameters from a historical price series.

    Args:
        prices: List of historical prices (at least 3 values).
        observe_interval: Blocks between observations (e.g. 100).
        blocks_per_year: Blocks per year (default: 2_628_000; assuming 1 block per 12 seconds).

    Returns:
        CalibrationParams with 16 fields."""

def hurst_exponent(returns: Sequence[float]) -> float:
    """Hurst exponent via R/S analysis.

    Returns 0.5 for random walk, <0.5 mean-reverting, >0.5 trending."""

def jarque_bera(n: SupportsIndex, skewness: float, kurtosis: float) -> float:
    """Jarque-Bera normality test statistic.

    JB < 5.991 => normal at 5% significance."""

def log_returns(prices: Sequence[float]) -> list[float]:
    """Compute log returns from a price series."""
