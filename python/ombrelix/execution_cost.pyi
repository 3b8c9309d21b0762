# Type stubs of ombrelix.execution_cost (an attribute of the module; see __init__.pyi).
from typing import NoReturn, Self, final

__all__ = [
    "AlmgrenChrisEstimator",
    "ConstantDeviationEstimator",
    "ExecutionCostModel",
    "NaiveSlippageEstimator",
    "SpreadEstimator",
    "UniswapV3NativeTxTransformer",
    "VolatilityEstimator",
    "VolumeImpactEstimator",
]

@final
class AlmgrenChrisEstimator:
    """The parameters of an Almgren-Chriss slippage estimate (no model takes it yet)."""

    def __new__(
        cls,
        volatility: VolatilityEstimator,
        eta: float,
        adv_usd: float,
        spread: SpreadEstimator | None = None,
        noise_sigma: float = 0.001,
    ) -> Self: ...

@final
class ConstantDeviationEstimator:
    """A constant deviation of the execution price from the pool's price."""

    def __new__(cls, deviation: float) -> Self: ...

@final
class ExecutionCostModel:
    """An estimator paired with the native pool's transaction transformer."""

    @staticmethod
    def uniswap_naive(estimator: NaiveSlippageEstimator, apply_to_unprotected_only: bool) -> NoReturn:
        """Not available in this version: raises NotImplementedError."""

    @staticmethod
    def uniswap_almgren_chris(estimator: AlmgrenChrisEstimator, apply_to_unprotected_only: bool) -> NoReturn:
        """Not available in this version: raises NotImplementedError."""

    @staticmethod
    def uniswap_constant(estimator: ConstantDeviationEstimator, apply_to_unprotected_only: bool) -> ExecutionCostModel:
        """The native pool's swaps moved by a constant deviation."""

@final
class NaiveSlippageEstimator:
    """The parameters of a naive slippage estimate (no model takes it yet)."""

    def __new__(
        cls,
        volatility: VolatilityEstimator,
        sigma_weight: float = 0.1,
        volume_impact: VolumeImpactEstimator | None = None,
        spread: SpreadEstimator | None = None,
        spread_factor: float = 0.5,
        min_deviation: float = 0.0001,
        noise_sigma: float = 0.001,
    ) -> Self: ...

@final
class SpreadEstimator:
    """The spread part of a slippage estimate."""

    @staticmethod
    def none() -> SpreadEstimator:
        """No spread."""

    @staticmethod
    def fixed(spread_bps: float, bps_per_unit: float = 10000.0) -> SpreadEstimator:
        """A fixed spread in basis points."""

    @staticmethod
    def proportional(factor: float) -> SpreadEstimator:
        """A spread proportional to the volatility."""

@final
class UniswapV3NativeTxTransformer:
    """The native pool's transformer of transactions by an execution cost."""

    def __new__(cls, apply_to_unprotected_only: bool = True) -> Self: ...

@final
class VolatilityEstimator:
    """The volatility part of a slippage estimate."""

    @staticmethod
    def constant(sigma: float) -> VolatilityEstimator:
        """A constant volatility."""

@final
class VolumeImpactEstimator:
    """The volume-impact part of a slippage estimate."""

    @staticmethod
    def none() -> VolumeImpactEstimator:
        """No impact."""

    @staticmethod
    def linear(lambda_: float, adv_usd: float) -> VolumeImpactEstimator:
        """An impact linear in the trade's share of the average daily volume."""

    @staticmethod
    def square_root(eta: float, adv_usd: float) -> VolumeImpactEstimator:
        """An impact growing with the square root of the trade's share of the average daily volume."""

    @staticmethod
    def power_law(c: float, alpha: float, adv_usd: float) -> VolumeImpactEstimator:
        """An impact growing with a power of the trade's share of the average daily volume."""
