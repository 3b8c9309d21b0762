"""The module's exception types pickle, in this process and into a fresh one, as the receiving process's own
type of the same name: through a private copyreg reducer, with no member of the module and no entry on the
types, and without making any type before its first use."""
import concurrent.futures
import multiprocessing
import pickle
import subprocess
import sys

import pytest

from ombrelix import _errors

NAMES = ["SetGlobalDefaultError", "SimulatorBuilderError", "SimulatorBuildError", "SimulatorRunError",
         "ObjectConversionError", "FactoryError", "FactoryAttrNotCallableError", "BindingError", "StackBindingError",
         "AttrNotCallableError", "GuardDroppedError", "SimulatorError", "ParametersError", "JsonError", "YamlError",
         "MsgpackEncodeError", "MsgpackDecodeError", "DownCastPayloadError", "DownCastProtocolError",
         "MutexLockFailedError", "MicroLanguageError", "ParseError", "ParseAddrError", "ConstraintError",
         "ValidationError", "InvalidTimeStampError", "PyWalletError", "DecimalConversionError",
         "DalvorinDataProviderError", "PanicException"]


def exception_type(name):
    """The module's type `name`, made on first use, as the module raises it."""
    return _errors._exception_type(f"ombrelix.{name}")


def an_error(name):
    return exception_type(name)(f"the message of {name}")


def described(error):
    """What a process sees of a received error; run in the workers too."""
    return type(error).__module__, type(error).__name__, str(error), error.args


@pytest.mark.parametrize("name", NAMES)
def test_round_trip_in_this_process(name):
    error = an_error(name)
    back = pickle.loads(pickle.dumps(error))
    assert type(back) is type(error)
    assert described(back) == ("ombrelix", name, f"the message of {name}", (f"the message of {name}",))
    assert "__reduce__" not in vars(type(error)) and "__reduce_ex__" not in vars(type(error))


def test_arguments_notes_and_attributes_are_kept():
    error = exception_type("JsonError")("first", 2)
    error.add_note("a note")
    error.position = (1, 5)
    back = pickle.loads(pickle.dumps(error, protocol=0))
    assert (back.args, str(back), back.__notes__, back.position) == (("first", 2), "('first', 2)", ["a note"], (1, 5))


def echo(error):
    """In a worker: what it received, and the error itself to pickle back."""
    return described(error), error


def test_round_trip_into_a_fresh_process():
    errors = [an_error(name) for name in NAMES]
    context = multiprocessing.get_context("spawn")
    with concurrent.futures.ProcessPoolExecutor(max_workers=1, mp_context=context) as pool:
        answers = list(pool.map(echo, errors))
    for error, (seen, back) in zip(errors, answers):
        assert seen == described(error)
        assert type(back) is type(error) and back.args == error.args


def test_import_makes_no_type_and_lists_no_new_member():
    code = """
import copyreg, pickle
import ombrelix

def made():
    return sorted(t.__name__ for t in copyreg.dispatch_table if getattr(t, "__module__", None) == "ombrelix")

members, at_import = dir(ombrelix), made()
try:
    ombrelix.SimulatorConfig.from_yaml("version: 9\\n")
except Exception as error:
    back = pickle.loads(pickle.dumps(error))
    print(at_import, made(), type(back) is type(error), dir(ombrelix) == members)
print(sorted(set(dir(ombrelix)) - set(ombrelix.__all__) - {n for n in members if n.startswith("__")}))
"""
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True).stdout
    assert out.splitlines() == ["['DalvorinDataProviderError'] ['DalvorinDataProviderError', 'YamlError'] True True",
                                "['_errors', '_ombrelix']"]


def test_an_unknown_type_name_is_refused():
    with pytest.raises(LookupError, match=r"^ombrelix has no exception type ombrelix\.Nope$"):
        _errors._restore("ombrelix.Nope", ("text",))


def test_an_interrupt_while_a_type_is_registered_is_raised_from_the_call_that_made_it():
    code = """
import copyreg, pickle
import ombrelix

register, registered = copyreg.pickle, []

def interrupted_once(exception_type, reduce):
    registered.append(exception_type.__name__)
    if len(registered) == 1:
        raise KeyboardInterrupt
    register(exception_type, reduce)

copyreg.pickle = interrupted_once
for _ in range(2):
    try:
        ombrelix.SimulatorConfig.from_yaml("version: 9\\n")
    except KeyboardInterrupt:
        print("interrupted")
    except Exception as error:
        print(type(pickle.loads(pickle.dumps(error))) is type(error))
print(registered)
"""
    run = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True)
    # The type made in the interrupted call is registered at its next use.
    assert (run.stdout.splitlines(), run.stderr) == (["interrupted", "True", "['YamlError', 'YamlError']"], "")
