"""The raised-exception check names each place outside bindings/py/ that takes, clears or reports as unraisable the
raised exception with the C API itself (a call that clears inside what the code it runs raises too), and passes on
the layer's own code, on comments and texts, and on the forms of the calls that keep the exception raised."""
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
    ("bindings/a.cpp", "if (!PyObject_HasAttr(o, name)) return;\n", "bindings/a.cpp:1: PyObject_HasAttr outside"),
    ("bindings/a.cpp", "f(PyObject_HasAttrString(o, \"x\"));\n", "bindings/a.cpp:1: PyObject_HasAttrString outside"),
    ("bindings/a.cpp", "v = PyDict_GetItem(d, k);\n", "bindings/a.cpp:1: PyDict_GetItem outside"),
    ("bindings/a.cpp", "v = PyDict_GetItemString(d, \"k\");\n", "bindings/a.cpp:1: PyDict_GetItemString outside"),
    ("bindings/a.cpp", "if (PyMapping_HasKey(m, k)) {}\n", "bindings/a.cpp:1: PyMapping_HasKey outside"),
    ("bindings/a.cpp", "if (PyMapping_HasKeyString(m, \"k\")) {}\n",
     "bindings/a.cpp:1: PyMapping_HasKeyString outside"),
    ("bindings/a.cpp", "PyErr_Restore(NULL, NULL, NULL);\n", "bindings/a.cpp:1: PyErr_Restore(NULL, ...) outside"),
    ("bindings/a.cpp", "x();\nPyErr_Restore(\n    nullptr, nullptr, nullptr);\n",
     "bindings/a.cpp:2: PyErr_Restore(NULL, ...) outside"),
    ("bindings/a.cpp", "PyErr_SetRaisedException( nullptr );\n",
     "bindings/a.cpp:1: PyErr_SetRaisedException(NULL) outside"),
    ("src/ombrelix/a.cpp", "PyErr_SetRaisedException(NULL);\n",
     "src/ombrelix/a.cpp:1: PyErr_SetRaisedException(NULL) outside"),
    ("bindings/a.cpp", "PyErr_Print();\n", "bindings/a.cpp:1: PyErr_Print outside"),
    ("bindings/a.cpp", "PyErr_PrintEx(0);\n", "bindings/a.cpp:1: PyErr_PrintEx outside"),
    ("bindings/a.cpp", "if (!done) PyErr_WriteUnraisable(type);\n",
     "bindings/a.cpp:1: PyErr_WriteUnraisable outside bindings/py/ (report it with py::report_unraisable()"),
])
def test_a_take_or_a_clear_outside_the_layer_fails(tmp_path, name, text, expected):
    path = tmp_path / name
    path.parent.mkdir(parents=True)
    path.write_text(text)
    result = run_check(tmp_path)
    assert result.returncode == 1
    named = [line for line in result.stdout.splitlines() if line.startswith(name)]
    assert len(named) == 1 and named[0].startswith(expected), result.stdout


def test_the_layer_comments_texts_and_the_calls_that_keep_an_exception_pass(tmp_path):
    (tmp_path / "bindings/py").mkdir(parents=True)
    (tmp_path / "bindings/py/interrupt.cpp").write_text(
        "Ref exc = Ref::steal(PyErr_GetRaisedException());\nPyObject* v = PyDict_GetItemString(d, \"k\");\n"
        "PyErr_WriteUnraisable(object);\n")
    (tmp_path / "bindings/b.cpp").write_text(
        "// never PyErr_Clear() here\n/* nor\n PyErr_Clear() */\n"
        "PyErr_SetRaisedException(error.release());\nPyErr_Restore(type, value, traceback);\n"
        "PyObject* v = PyDict_GetItemWithError(d, k);\n"
        "log(\"PyErr_Print() // is refused\"); g('\"'); x = PyErr_Occurred();\n")
    result = run_check(tmp_path)
    assert result.returncode == 0, result.stdout
