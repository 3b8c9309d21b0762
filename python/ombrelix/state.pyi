"""Token metadata of tokens whose balance a wallet reads in a special way.

A script gives such objects to a ``Wallet`` as its token metadata (they are ``TokenMetadata``), and
``Wallet.get_cerc20_tokens`` / ``Wallet.get_scaled_tokens`` list the tokens whose metadata object is an instance
of these classes. The simulator keeps them with its copy of a wallet as the bytes of ``dumps()``, which
``pickle.loads`` reads back. Attributes set on them (an underlying token, an index) travel with them.
"""

from . import TokenMetadata

__all__ = ["StateCERC20", "StateScaledBalanceToken"]

class _TokenState(TokenMetadata):
    """Token metadata that the simulator keeps with its copy of a wallet (pickled, with its attributes)."""

    def dumps(self) -> bytes:
        """The pickled object, as the simulator keeps it with its copy of a wallet."""

class StateCERC20(_TokenState):
    """A Compound-style cERC20 token: a claim on an underlying token that grows with its exchange rate."""

class StateScaledBalanceToken(_TokenState):
    """A token whose balance is scaled by an index that grows over time (interest-bearing tokens)."""
