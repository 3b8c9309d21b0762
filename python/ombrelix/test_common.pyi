# Type stubs of ombrelix.test_common (an attribute of the module; see __init__.pyi).
from . import Simulator

__all__ = ["assert_protocol_native"]

def assert_protocol_native(simulator: Simulator, value: dict[str, str]) -> None:
    """Raise AssertionError unless the simulator's one native pool has these sqrt_price_x96, liquidity and tick."""
