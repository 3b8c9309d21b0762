"""The package and its module's start-up, build information, logging activation and exception types."""
import os
import pathlib
import pickle
import shutil
import subprocess
import sys
import tomllib
import zipfile

import pytest

import ombrelix

SUBMODULES = ["implementations", "fee", "execution_cost", "dalvorin", "calibration", "mc_stats", "risk_metrics", "test_common"]
MAIN_CLASSES = ["ActorBuilder", "ActorHandle", "MetricName", "ObservableDescription", "Metrics", "MetricRegistry",
                "ObservableRegistration", "MutSharedState", "RefSharedState", "RevertibleSharedState",
                "SharedStateBuilder", "SimulationClock", "RefSimulationTime", "SimulationTime", "Simulator",
                "SimulatorBuilder", "SimulatorConfig", "SpotOracleBuilder", "TxRequest", "Wallet", "LPTokenUniv3",
                "StateERC721", "TokenMetadata", "WalletState"]


ROOT = pathlib.Path(__file__).resolve().parents[2]


def run_python(code, **env):
    """Runs code in a fresh interpreter (logging can be activated once per process)."""
    full_env = {k: v for k, v in os.environ.items() if k not in ("OMBRELIX_LOG", "NO_COLOR")}
    full_env.update(env)
    return subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, env=full_env, check=True)


def test_module_doc_and_members_in_order():
    assert ombrelix.__doc__ == "This module is the python Binding API.\nIt's expose every public item available for python."
    built = [name for name in MAIN_CLASSES if hasattr(ombrelix, name)]  # the classes join as their areas land
    assert built[-5:] == ["Wallet", "LPTokenUniv3", "StateERC721", "TokenMetadata", "WalletState"]
    assert ombrelix.__all__ == built + SUBMODULES + ["version", "full_version", "activate_log"]


def test_main_classes():
    for name in ["Wallet", "LPTokenUniv3", "StateERC721", "TokenMetadata", "WalletState"]:
        cls = getattr(ombrelix, name)
        assert (cls.__module__, cls.__name__) == ("ombrelix", name)
        if name == "LPTokenUniv3":
            with pytest.raises(TypeError):
                type("Sub", (cls,), {})
        else:
            assert issubclass(type("Sub", (cls,), {}), cls)
    holdings = ombrelix.Wallet({}, {}, [], "alice").holdings
    assert type(holdings).__module__ == "builtins" and type(iter(holdings)).__module__ == "builtins"
    assert not hasattr(ombrelix, "HoldingsMap")


def test_submodules_are_attributes_only():
    assert ombrelix.fee.__name__ == "fee"
    assert "ombrelix.fee" not in sys.modules and "fee" not in sys.modules
    from ombrelix import fee  # noqa: F401 - importing the name from the module works
    with pytest.raises(ModuleNotFoundError, match=r"^No module named 'ombrelix\.fee'$"):
        __import__("ombrelix.fee")


def test_package_re_exports_the_extension():
    extension = sys.modules["ombrelix._ombrelix"]
    assert ombrelix.__all__ == extension.__all__ and "state" not in ombrelix.__all__
    assert ombrelix.__doc__ == extension.__doc__
    assert all(getattr(ombrelix, name) is getattr(extension, name) for name in extension.__all__)
    assert [ombrelix.version.__module__, ombrelix.activate_log.__module__] == ["ombrelix", "ombrelix"]
    from ombrelix.state import StateCERC20, StateScaledBalanceToken

    token = StateCERC20("Compound USDC", "cUSDC", 8)
    token.underlying = "USDC"
    back = pickle.loads(token.dumps())
    assert type(back) is StateCERC20 and str(back) == str(token) and back.underlying == "USDC"
    assert isinstance(StateScaledBalanceToken(), ombrelix.TokenMetadata)


def test_second_import_returns_the_same_module():
    import importlib

    assert importlib.import_module("ombrelix") is ombrelix
    code = """
import importlib, sys
import ombrelix

def wallet_error():
    try:
        ombrelix.Wallet().is_empty()
    except Exception as e:
        return type(e)

extension = sys.modules["ombrelix._ombrelix"]
first = wallet_error()
del sys.modules["ombrelix._ombrelix"]
print(importlib.import_module("ombrelix._ombrelix") is extension, wallet_error() is first)
"""
    assert run_python(code).stdout == "True True\n"


def test_import_in_a_sub_interpreter_fails():
    code = """
import _xxsubinterpreters as interpreters
import ombrelix
sub = interpreters.create(isolated=False)
try:
    interpreters.run_string(sub, "import ombrelix")
except interpreters.RunFailedError as e:
    print(e)
print(ombrelix.risk_metrics.mean_return([1.0, 3.0]))
"""
    failure, still_working = run_python(code).stdout.splitlines()
    assert failure == "<class 'ImportError'>: ombrelix does not support sub-interpreters"
    assert still_working == "2.0"


def suite_build_options():
    """The compiler and options of the build this suite runs against (its CMakeCache.txt), so that the wheel's
    compiles are ccache hits of that build's instead of a second compile of the whole library."""
    cache = pathlib.Path(ombrelix._ombrelix.__file__).resolve().parents[2] / "CMakeCache.txt"
    if not cache.exists():
        return {}, []
    entries = dict(line.split("=", 1) for line in cache.read_text().splitlines() if "=" in line and line[0].isalpha())
    value = {key.split(":")[0]: text for key, text in entries.items()}
    env = {"CXX": value["CMAKE_CXX_COMPILER"]} if value.get("CMAKE_CXX_COMPILER") else {}
    options = [f"-Ccmake.define.{name}={value[name]}" for name in ("OMBRELIX_ASSERTIONS", "OMBRELIX_WERROR")
               if name in value]
    if value.get("CMAKE_BUILD_TYPE"):
        options.append(f"-Ccmake.build-type={value['CMAKE_BUILD_TYPE']}")
    return env, options


def test_wheel_holds_the_package():
    # The wheel's build folder lies as deep as build/test: with CCACHE_BASEDIR the relative paths match too.
    build, dist = ROOT / "build" / "wheel-test", ROOT / "build" / "wheel-dist"
    shutil.rmtree(dist, ignore_errors=True)
    env = dict(os.environ, CMAKE_BUILD_PARALLEL_LEVEL=os.environ.get("OMBRELIX_JOBS", "4"))
    if shutil.which("ccache"):
        env["CMAKE_CXX_COMPILER_LAUNCHER"] = "ccache"
    compiler, options = suite_build_options()
    env.update(compiler)
    subprocess.run([sys.executable, "-m", "pip", "wheel", "-q", "--no-build-isolation", "--no-deps",
                    "-w", str(dist), "-C", f"build-dir={build}", *options, str(ROOT)],
                   check=True, env=env, capture_output=True)
    (wheel,) = dist.glob("ombrelix-*.whl")
    names = zipfile.ZipFile(wheel).namelist()
    assert "ombrelix/__init__.py" in names and "ombrelix/state.py" in names
    assert [n for n in names if n.startswith("ombrelix/_ombrelix.") and n.endswith(".so")]
    # The type stubs of the module, of each submodule and of ombrelix.state, and the mark that they are there.
    stubs = {f"ombrelix/{name}.pyi" for name in ["__init__", "state", *SUBMODULES]}
    assert stubs | {"ombrelix/py.typed"} <= set(names)


def test_dalvorin_exception_type():
    err = ombrelix.dalvorin.DalvorinDataProviderError
    assert issubclass(err, Exception)
    assert (err.__module__, err.__name__) == ("ombrelix", "DalvorinDataProviderError")
    assert ombrelix.dalvorin.__all__[-1] == "DalvorinDataProviderError"
    assert not hasattr(ombrelix, "SimulatorRunError")


def project_version():
    with open(ROOT / "pyproject.toml", "rb") as f:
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
    assert lines[10] == "Features:           default,evm"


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
