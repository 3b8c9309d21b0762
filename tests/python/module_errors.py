"""The module's exception types are made on first use and are no attributes of the module: tests name them."""
import contextlib

import pytest


@contextlib.contextmanager
def raises_module_error(name, match=None):
    """Like pytest.raises, for the module error type `name` (its __name__, e.g. "SimulatorBuilderError")."""
    with pytest.raises(Exception, match=match) as info:
        yield info
    assert (type(info.value).__module__, type(info.value).__name__) == ("ombrelix", name)


def failure(call):
    """(type name, message) of what call() raises, None when it raises nothing: for several failures checked at
    once."""
    try:
        call()
    except Exception as error:  # noqa: BLE001 - the type is what is returned
        return type(error).__name__, str(error)
    return None
