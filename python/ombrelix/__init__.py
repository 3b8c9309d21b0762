# The package re-exports the extension: every member in the extension's order, its __all__ and its doc.
# Classes report the module "ombrelix", so pickle finds them here.
from ._ombrelix import *  # noqa: F401,F403
from ._ombrelix import __all__, __doc__  # noqa: F401
