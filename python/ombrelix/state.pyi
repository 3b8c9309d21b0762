"""Token metadata of tokens whose balance a wallet reads in a special way.

A script gives such objects to a ``Wallet`` as its token metadata (they are ``TokenMetadata``), and
``Wallet.get_cerc20_tokens`` / ``Wallet.get_scaled_tokens`` list the tokens whose metadata object is an instance
of these classes. The simulator keeps them with its copy of a wallet as the bytes of ``dumps()``, which
``pickle.loads`` reads back. Attributes set on them (an underlying token, an index) travel with them.
"""

from typing import Any

from . import TokenMetadata

__all__ = ["StateCERC20", "StateScaledBalanceToken"]

class _TokenState(TokenMetadata):
    """Token metadata that keeps the attributes set on it when pickled."""

    def dumps(self) -> bytes:
        """The pickled object, as the simulator keeps it with its copy of a wallet."""

    def __getstate__(self) -> tuple[bytes, dict[str, Any]]: ...  # type: ignore[override]
    def __setstate__(self, state: tuple[bytes, dict[str, Any]]) -> None: ...  # type: ignore[override]

class StateCERC20(_TokenState):
    """A Compound-style cERC20 token: a claim on an underlying token that grows with its exchange rate."""

class StateScaledBalanceToken(_TokenState):
    """A token whose balance is scaled by an index that grows over time (interest-bearing tokens)."""
