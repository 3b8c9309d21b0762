# Type stubs of ombrelix.fee (an attribute of the module; see __init__.pyi).
from typing import SupportsIndex, final

__all__ = ["FeeModel", "GasPriceModel"]

@final
class FeeModel:
    """A fee charged to an actor's wallet after each of its transactions on a protocol."""

    @staticmethod
    def gas(
        gas_units: SupportsIndex, gas_price: GasPriceModel, eth_usd_price: float, fee_token: str = "USDC"
    ) -> FeeModel:
        """The gas of each transaction at a gas price, converted at an ETH/USD price and paid in fee_token."""

    @staticmethod
    def constant(amount: float, fee_token: str = "USDC") -> FeeModel:
        """The same amount of fee_token for each transaction."""

@final
class GasPriceModel:
    """The price of a unit of gas."""

    @staticmethod
    def constant(gwei: float) -> GasPriceModel:
        """A fixed price in gwei."""

    @staticmethod
    def eip1559(base_fee_gwei: float, priority_tip_gwei: float) -> GasPriceModel:
        """A base fee and a priority tip, in gwei."""
