# Type stubs of ombrelix.implementations (an attribute of the module; see __init__.pyi).
from collections.abc import Mapping
from typing import Any, Self, final

from . import ProtocolAdapter, SharedStateBuilder, SimulationTime, TxGeneratorAdapter

__all__ = ["UniswapV3NativeFactory"]

@final
class UniswapV3NativeFactory:
    """The factory of native Uniswap V3 pools."""

    def __new__(cls) -> Self: ...
    def one_schema(self) -> str:
        """The JSON schema (draft 7) of what build reads."""

    def build(
        self, name: str, time: SimulationTime, shared_state: SharedStateBuilder, config: Mapping[str, Any]
    ) -> tuple[ProtocolAdapter, list[TxGeneratorAdapter]]:
        """A native pool and its generators, from market values ({"Custom": {...}}) or history ({"Historical": ...})."""

    def build_from_config(
        self, time: SimulationTime, shared_state: SharedStateBuilder, config: Mapping[str, Any]
    ) -> tuple[list[ProtocolAdapter], list[TxGeneratorAdapter]]:
        """Every pool of a simulation or back-test configuration, and their generators."""
