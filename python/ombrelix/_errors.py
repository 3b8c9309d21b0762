"""Pickling of the module's exception types.

The types are made on first use and are no attributes of the module, so pickle cannot find one by its name.
The extension registers each type here as it makes it; an exception of it then pickles as a call of
`_restore` with the type's dotted name, which the receiving process answers with its own type of that name
(made there if needed). The extension hands over its lookup of the types by dotted name at start-up.
"""
import copyreg
from collections.abc import Callable
from typing import Any, cast

# The extension's lookup, dotted name -> exception type (made on first use), set by _install at its start-up:
# importing this module imports the package, and so the extension, first.
_exception_type: Callable[[str], type[BaseException]]


def _install(exception_type: Callable[[str], type[BaseException]]) -> None:
    global _exception_type
    _exception_type = exception_type


def _register(exception_type: type[BaseException]) -> None:
    copyreg.pickle(exception_type, _reduce)


def _reduce(exception: BaseException) -> tuple[Any, ...]:
    # BaseException's own reduce gives the arguments and the __dict__ (notes included): only the type is
    # named through its dotted name instead of as an attribute of its module.
    _, args, *state = cast(tuple[Any, ...], BaseException.__reduce__(exception))
    cls = type(exception)
    return (_restore, (f"{cls.__module__}.{cls.__qualname__}", args), *state)


def _restore(name: str, args: tuple[Any, ...]) -> BaseException:
    return _exception_type(name)(*args)
