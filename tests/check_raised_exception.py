#!/usr/bin/env python3
"""Fails when C++ code outside bindings/py/ takes, clears or reports as unraisable the raised Python exception with
the C API itself.

An interrupt (KeyboardInterrupt, SystemExit) raised by Python code that native code ran must reach the call's
end, where the call boundary raises it. Code that makes something else of a raised exception (an error's text,
a fallback, nothing) takes it with py::take_raised_exception() or py::clear_raised_exception(), and code with no
caller to raise it to reports it with py::report_unraisable() (bindings/py/interrupt.hpp): all three keep an
interrupt. Two kinds of C API calls would lose it, so only bindings/py/, the layer those tools belong to, makes
them:
- the calls that take or clear the raised exception: PyErr_Clear, PyErr_Fetch, PyErr_GetRaisedException,
  PyErr_Restore(NULL, ...), PyErr_SetRaisedException(NULL), PyErr_Print, PyErr_PrintEx and
  PyErr_WriteUnraisable (a non-null first argument of the two setters raises an exception and passes);
- the calls that clear inside what the Python code they run raises (an object's __getattribute__, a key's
  __eq__): PyObject_HasAttr, PyObject_HasAttrString, PyDict_GetItem, PyDict_GetItemString, PyMapping_HasKey
  and PyMapping_HasKeyString. Their forms that report it are PyObject_GetAttr (AttributeError told apart),
  PyDict_GetItemWithError (py::dict_item for a text key) and PyObject_GetItem.
Comments and string literals are not read; a call may span lines.
Usage: check_raised_exception.py <repository root>
"""
import pathlib
import re
import sys

ROOTS = ("src", "bindings")
LAYER = pathlib.PurePosixPath("bindings/py")
SOURCES = (".hpp", ".cpp", ".h", ".inc")
NULL = r"\s*(?:NULL|nullptr|0)\s*"
TAKES = {
    "PyErr_Clear": r"PyErr_Clear\s*\(",
    "PyErr_Fetch": r"PyErr_Fetch\s*\(",
    "PyErr_GetRaisedException": r"PyErr_GetRaisedException\s*\(",
    "PyErr_Restore(NULL, ...)": rf"PyErr_Restore\s*\({NULL},",
    "PyErr_SetRaisedException(NULL)": rf"PyErr_SetRaisedException\s*\({NULL}\)",
    "PyErr_Print": r"PyErr_Print\s*\(",
    "PyErr_PrintEx": r"PyErr_PrintEx\s*\(",
    "PyErr_WriteUnraisable": r"PyErr_WriteUnraisable\s*\(",
}
SWALLOWS = {name: rf"{name}\s*\(" for name in ("PyObject_HasAttr", "PyObject_HasAttrString", "PyDict_GetItem",
                                                "PyDict_GetItemString", "PyMapping_HasKey", "PyMapping_HasKeyString")}
CALLS = {name: re.compile(rf"\b{pattern}") for name, pattern in (TAKES | SWALLOWS).items()}
TAKE_ADVICE = ("take the raised exception with py::take_raised_exception() or py::clear_raised_exception(), which "
               "keep an interrupt")
UNRAISABLE_ADVICE = "report it with py::report_unraisable(), which keeps an interrupt"
SWALLOW_ADVICE = ("it clears what the code it runs raises: use the call that reports it and take that with "
                  "py::take_raised_exception() or py::clear_raised_exception(), which keep an interrupt")
# Comments become the line breaks they held, string and character literals empty ones, so that line numbers stay.
HIDDEN = re.compile(r"//[^\n]*|/\*.*?\*/|\"(?:\\.|[^\"\\\n])*\"|'(?:\\.|[^'\\\n])*'", re.S)


def code_of(text: str) -> str:
    def hide(m: re.Match) -> str:
        found = m.group()
        if found.startswith("/"):
            return "\n" * found.count("\n")
        return found[0] * 2
    return HIDDEN.sub(hide, text)


def problems(repository: pathlib.Path):
    for root in ROOTS:
        for path in sorted((repository / root).rglob("*")):
            if path.suffix not in SOURCES or not path.is_file():
                continue
            shown = pathlib.PurePosixPath(path.relative_to(repository).as_posix())
            if LAYER in shown.parents:
                continue
            text = path.read_text(encoding="utf-8")
            lines, code = text.splitlines(), code_of(text)
            for start, name in sorted((m.start(), name) for name, call in CALLS.items() for m in call.finditer(code)):
                number = code.count("\n", 0, start) + 1
                advice = (SWALLOW_ADVICE if name in SWALLOWS else
                          UNRAISABLE_ADVICE if name == "PyErr_WriteUnraisable" else TAKE_ADVICE)
                yield f"{shown}:{number}: {name} outside bindings/py/ ({advice}): {lines[number - 1].strip()}"


def main() -> int:
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    found = list(problems(pathlib.Path(sys.argv[1])))
    for p in found:
        print(p)
    if found:
        print(f"\n{len(found)} raised exception(s) taken, cleared or reported outside bindings/py/ "
              "(bindings/py/interrupt.hpp has the tools that keep an interrupt)")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
