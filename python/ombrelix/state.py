"""Python-side states of tokens that a wallet keeps beside its balances.

A script hands such objects to a ``Wallet`` as its token metadata; ``Wallet.get_cerc20_tokens`` and
``Wallet.get_scaled_tokens`` list the tokens whose object is an instance of these classes. The simulator keeps
them with its copy of the wallet as the bytes of their ``dumps()``, which ``pickle.loads`` reads back.
"""
import pickle

__all__ = ["StateCERC20", "StateScaledBalanceToken"]


class _TokenState:
    """Named fields given as keywords, kept as attributes."""

    def __init__(self, **fields):
        self.__dict__.update(fields)

    def dumps(self) -> bytes:
        return pickle.dumps(self)

    def __eq__(self, other):
        return type(self) is type(other) and self.__dict__ == other.__dict__

    __hash__ = None

    def __repr__(self):
        fields = ", ".join(f"{name}={value!r}" for name, value in self.__dict__.items())
        return f"{type(self).__name__}({fields})"


class StateCERC20(_TokenState):
    """A Compound-style cERC20 token: a claim on an underlying token that grows with the exchange rate."""


class StateScaledBalanceToken(_TokenState):
    """A token whose balance is scaled by an index that grows over time (interest-bearing tokens)."""
