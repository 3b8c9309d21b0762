#!/usr/bin/env python3
"""Fails when C++ code outside bindings/py/ takes the raised Python exception with the C API itself.

An interrupt (KeyboardInterrupt, SystemExit) raised by Python code that native code ran must reach the call's
end, where the call boundary raises it. Code that makes something else of a raised exception (an error's text,
a fallback, nothing) takes it with py::take_raised_exception() or py::clear_raised_exception()
(bindings/py/interrupt.hpp), which keep an interrupt; PyErr_Clear, PyErr_Fetch and PyErr_GetRaisedException
would lose it, so only bindings/py/, the layer those tools belong to, calls them. Comments are not read.
Usage: check_raised_exception.py <repository root>
"""
import pathlib
import re
import sys

ROOTS = ("src", "bindings")
LAYER = pathlib.PurePosixPath("bindings/py")
SOURCES = (".hpp", ".cpp", ".h", ".inc")
TAKES = re.compile(r"\b(PyErr_Clear|PyErr_Fetch|PyErr_GetRaisedException)\s*\(")
COMMENT = re.compile(r"//.*|/\*.*?\*/")


def problems(repository: pathlib.Path):
    for root in ROOTS:
        for path in sorted((repository / root).rglob("*")):
            if path.suffix not in SOURCES or not path.is_file():
                continue
            shown = pathlib.PurePosixPath(path.relative_to(repository).as_posix())
            if LAYER in shown.parents:
                continue
            in_comment = False
            for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), start=1):
                if in_comment:
                    end = line.find("*/")
                    if end < 0:
                        continue
                    line, in_comment = line[end + 2:], False
                code = COMMENT.sub("", line)
                if "/*" in code:
                    code, in_comment = code[:code.index("/*")], True
                for m in TAKES.finditer(code):
                    yield (f"{shown}:{number}: {m.group(1)} outside bindings/py/ (take the raised exception with "
                           f"py::take_raised_exception() or py::clear_raised_exception(), which keep an interrupt): "
                           f"{line.strip()}")


def main() -> int:
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    found = list(problems(pathlib.Path(sys.argv[1])))
    for p in found:
        print(p)
    if found:
        print(f"\n{len(found)} raised exception(s) taken outside bindings/py/ (bindings/py/interrupt.hpp has the "
              "tools that keep an interrupt)")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
