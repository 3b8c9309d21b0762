"""The documented surface of the module, read from its one table, bindings/docstrings.inc."""
import ast
import pathlib
import re

TABLE = pathlib.Path(__file__).resolve().parents[2] / "bindings" / "docstrings.inc"
_LITERALS = r'((?:\s*"(?:[^"\\\n]|\\.)*")+)'
_ENTRY = re.compile(r"^OMBRELIX_DOC\((\w+), (\w+)," + _LITERALS + "," + _LITERALS + r"\)", re.M)


def _text(literals):
    return ast.literal_eval("(" + literals + ")")  # adjacent C literals join as Python's do


def entries():
    """(module, name, text signature, docstring) of every entry, in table order."""
    return [(m.group(1), m.group(2), _text(m.group(3)), _text(m.group(4)))
            for m in _ENTRY.finditer(TABLE.read_text())]


def names(module):
    return [name for area, name, _, _ in entries() if area == module]
