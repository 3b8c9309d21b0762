# Type stubs of ombrelix.risk_metrics (an attribute of the module; see __init__.pyi).
from collections.abc import Sequence

__all__ = [
    "annualized_return",
    "beta",
    "calmar_ratio",
    "correlation",
    "cvar",
    "downside_capture",
    "excess_return",
    "information_ratio",
    "kurtosis",
    "last_drawdown",
    "max_drawdown",
    "mean_return",
    "omega_ratio",
    "pain_ratio",
    "profit_factor",
    "recovery_factor",
    "returns",
    "sharpe_ratio",
    "skewness",
    "sortino_ratio",
    "tracking_error",
    "treynor_ratio",
    "ulcer_index",
    "upside_capture",
    "value_at_risk",
    "volatility",
    "win_rate",
]

def annualized_return(returns: Sequence[float], periods_per_year: float = 365.0) -> float:
    """Annualized return (geometric compounding)."""

def beta(returns: Sequence[float], benchmark: Sequence[float]) -> float:
    """CAPM Beta."""

def calmar_ratio(returns: Sequence[float], periods_per_year: float = 365.0) -> float:
    """Calmar ratio: annualized return / max drawdown."""

def correlation(a: Sequence[float], b: Sequence[float]) -> float:
    """Pearson correlation coefficient."""

def cvar(returns: Sequence[float], confidence: float = 0.95) -> float:
    """Conditional Value at Risk (Expected Shortfall)."""

def downside_capture(returns: Sequence[float], benchmark: Sequence[float]) -> float:
    """Downside capture ratio."""

def excess_return(returns: Sequence[float], benchmark: Sequence[float]) -> float:
    """Excess return vs benchmark."""

def information_ratio(returns: Sequence[float], benchmark: Sequence[float]) -> float:
    """Information ratio: excess return / tracking error."""

def kurtosis(returns: Sequence[float]) -> float:
    """Excess kurtosis (normal = 0)."""

def last_drawdown(prices: Sequence[float]) -> float:
    """Last (current) drawdown from all-time high."""

def max_drawdown(prices: Sequence[float]) -> float:
    """Maximum drawdown from a price series."""

def mean_return(returns: Sequence[float]) -> float:
    """Mean return."""

def omega_ratio(returns: Sequence[float], threshold: float = 0.0) -> float:
    """Omega ratio: gains / losses above/below threshold."""

def pain_ratio(prices: Sequence[float], rfr: float = 0.0) -> float:
    """Pain ratio: excess return / ulcer index."""

def profit_factor(returns: Sequence[float]) -> float:
    """Profit factor: gross profits / gross losses."""

def recovery_factor(prices: Sequence[float]) -> float:
    """Recovery factor: total return / max drawdown."""

def returns(prices: Sequence[float]) -> list[float]:
    """Compute simple returns from prices."""

def sharpe_ratio(returns: Sequence[float], risk_free_rate: float = 0.0) -> float:
    """Sharpe ratio: (mean return - rfr) / volatility."""

def skewness(returns: Sequence[float]) -> float:
    """Sample skewness (adjusted Fisher-Pearson)."""

def sortino_ratio(returns: Sequence[float], risk_free_rate: float = 0.0) -> float:
    """Sortino ratio with correct TDD (divides by N, not n_neg)."""

def tracking_error(returns: Sequence[float], benchmark: Sequence[float]) -> float:
    """Tracking error vs benchmark."""

def treynor_ratio(returns: Sequence[float], benchmark: Sequence[float], rfr: float = 0.0) -> float:
    """Treynor ratio: excess return / beta."""

def ulcer_index(prices: Sequence[float]) -> float:
    """Ulcer index: sqrt(mean of squared drawdowns)."""

def upside_capture(returns: Sequence[float], benchmark: Sequence[float]) -> float:
    """Upside capture ratio."""

def value_at_risk(returns: Sequence[float], confidence: float = 0.95) -> float:
    """Historical Value at Risk."""

def volatility(returns: Sequence[float]) -> float:
    """Volatility (sample standard deviation)."""

def win_rate(returns: Sequence[float]) -> float:
    """Win rate: fraction of positive returns."""
