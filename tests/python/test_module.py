"""Module start-up, build information, logging activation and exception types."""
import os
import pathlib
import subprocess
import sys
import tomllib

import pytest

import ombrelix

SUBMODULES = ["implementations", "fee", "execution_cost", "dalvorin", "calibration", "mc_stats", "risk_metrics", "test_common"]


def run_python(code, **env):
    """Runs code in a fresh interpreter (logging can be activated once per process)."""
    full_env = {k: v for k, v in os.environ.items() if k not in ("OMBRELIX_LOG", "NO_COLOR")}
    full_env.update(env)
    return subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, env=full_env, check=True)


def test_module_doc_and_members_in_order():
    assert ombrelix.__doc__ == "This module is the python Binding API.\nIt's expose every public item available for python."
    names = [n for n in ombrelix.__all__ if n in SUBMODULES or n in ("version", "full_version", "activate_log")]
    assert names == SUBMODULES + ["version", "full_version", "activate_log"]


def test_submodules_are_attributes_only():
    assert ombrelix.fee.__name__ == "fee"
    assert "ombrelix.fee" not in sys.modules and "fee" not in sys.modules
    from ombrelix import fee  # noqa: F401 - importing the name from the module works
    with pytest.raises(ModuleNotFoundError):
        __import__("ombrelix.fee")


def test_second_import_returns_the_same_module():
    import importlib

    assert importlib.import_module("ombrelix") is ombrelix


def test_dalvorin_exception_type():
    err = ombrelix.dalvorin.DalvorinDataProviderError
    assert issubclass(err, Exception)
    assert (err.__module__, err.__name__) == ("ombrelix", "DalvorinDataProviderError")
    assert ombrelix.dalvorin.__all__[-1] == "DalvorinDataProviderError"
    assert not hasattr(ombrelix, "SimulatorRunError")


def project_version():
    with open(pathlib.Path(__file__).resolve().parents[2] / "pyproject.toml", "rb") as f:
        return tomllib.load(f)["project"]["version"]


def test_version():
    assert ombrelix.version() == project_version()


def test_full_version_layout():
    text = ombrelix.full_version()
    lines = text.split("\n")
    assert len(lines) == 11 and not text.endswith("\n")
    assert lines[0] == "-" * 61
    labels = ["Package semver:", "Build timestamp:", "Commit timestamp:", "Commit branch:", "Commit SHA:",
              "Commit description:", "Compiler version:", "Target:", "Profile:", "Features:"]
    for line, label in zip(lines[1:], labels):
        assert line.startswith(label.ljust(20)), line
    assert lines[1] == f"Package semver:     v{project_version()} [development]"
    assert lines[2].endswith("Z") and len(lines[2][20:]) == len("2026-05-01T16:00:45.755986300Z")
    assert lines[7].endswith(" [release]")
    assert lines[9] == "Profile:            release"
    assert lines[10] == "Features:           default"


def test_activate_log_default_filter_prints_nothing():
    out = run_python("import ombrelix; print(repr(ombrelix.activate_log()))")
    assert out.stdout == "None\n"


@pytest.mark.parametrize("level", ["info", "debug"])
def test_activate_log_with_filter(level):
    out = run_python("import ombrelix; ombrelix.activate_log()", OMBRELIX_LOG=level, NO_COLOR="1")
    lines = out.stdout.splitlines()
    assert len(lines) == 1
    assert lines[0].endswith(f"ombrelix::ombrelix: Log enabled with level: {level}")
    assert "\x1b[" not in lines[0]


def test_activate_log_colour_with_empty_no_color():
    out = run_python("import ombrelix; ombrelix.activate_log()", OMBRELIX_LOG="info", NO_COLOR="")
    assert "\x1b[" in out.stdout


def test_activate_log_twice():
    code = """
import ombrelix
ombrelix.activate_log()
try:
    ombrelix.activate_log()
except Exception as e:
    t = type(e)
    print(t.__name__, t.__module__, t.__bases__[0].__name__, hasattr(ombrelix, t.__name__))
    print(e)
"""
    out = run_python(code, OMBRELIX_LOG="info", NO_COLOR="1")
    lines = out.stdout.splitlines()
    assert lines[-2:] == [
        "SetGlobalDefaultError ombrelix Exception False",
        "Error setting global default subscriber: a global default trace dispatcher has already been set",
    ]
    assert len(lines) == 3  # the first call's line only: the failed call logs nothing


def test_start_up_event_is_trace_level():
    code = "import ombrelix; ombrelix.activate_log()"
    out = run_python(code, OMBRELIX_LOG="trace", NO_COLOR="1")
    assert "Init ombrelix module" not in out.stdout  # emitted at import, before any output was installed
