"""The raised-exception check names each place outside bindings/py/ that takes the raised exception with the C
API itself, and passes on the layer's own code and on comments."""
import pathlib
import subprocess
import sys

import pytest

CHECK = pathlib.Path(__file__).resolve().parents[1] / "check_raised_exception.py"


def run_check(root: pathlib.Path) -> subprocess.CompletedProcess:
    return subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)


@pytest.mark.parametrize("name, text, expected", [
    ("bindings/object_binding/o.cpp", "int f() {\n    PyErr_Clear();\n}\n",
     "bindings/object_binding/o.cpp:2: PyErr_Clear outside bindings/py/"),
    ("bindings/o.hpp", "    Py_XDECREF(PyErr_GetRaisedException ());\n",
     "bindings/o.hpp:1: PyErr_GetRaisedException outside bindings/py/"),
    ("src/ombrelix/data/d.cpp", "/* a comment\n   PyErr_Clear() */ PyErr_Fetch(&a, &b, &c);\n",
     "src/ombrelix/data/d.cpp:2: PyErr_Fetch outside bindings/py/"),
])
def test_a_take_outside_the_layer_fails(tmp_path, name, text, expected):
    path = tmp_path / name
    path.parent.mkdir(parents=True)
    path.write_text(text)
    result = run_check(tmp_path)
    assert result.returncode == 1
    named = [line for line in result.stdout.splitlines() if ": PyErr_" in line]
    assert len(named) == 1 and named[0].startswith(expected), result.stdout


def test_the_layer_and_comments_pass(tmp_path):
    (tmp_path / "bindings/py").mkdir(parents=True)
    (tmp_path / "bindings/py/interrupt.cpp").write_text("Ref exc = Ref::steal(PyErr_GetRaisedException());\n")
    (tmp_path / "bindings/b.cpp").write_text("// never PyErr_Clear() here\n/* nor\n PyErr_Clear() */\n")
    result = run_check(tmp_path)
    assert result.returncode == 0, result.stdout
