"""The module's exception types are made on first use and are no attributes of the module: tests name them."""
import contextlib

import pytest


@contextlib.contextmanager
def raises_module_error(name, match=None):
    """Like pytest.raises, for the module error type `name` (its __name__, e.g. "SimulatorBuilderError")."""
    with pytest.raises(Exception, match=match) as info:
        yield info
    assert (type(info.value).__module__, type(info.value).__name__) == ("ombrelix", name)
