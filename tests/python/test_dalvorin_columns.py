"""The column classes of the data provider's list queries: describe(), move_as_dict() and data frames.
Column objects come only from queries, so each case runs in a child interpreter."""
import pandas

import ombrelix
from dalvorin_child import run_in_child, write_config
from docstring_table import entries


def provider():
    return ombrelix.dalvorin.DalvorinDataProvider()


def describe(cls):
    return [(f.name, f.doc, f.type) for f in cls.describe()]


def token_columns():
    columns = provider().all_token_info("Ethereum")
    cls = type(columns)
    moved = columns.move_as_dict()
    frame = pandas.DataFrame.from_dict(moved)
    return {
        "class": (cls.__module__, cls.__name__, cls.__doc__, sorted(n for n in vars(cls) if not n.startswith("__"))),
        "describe": describe(cls),
        "describe on the instance": describe(columns) == describe(cls),
        "moved": {k: (len(v), v[:1]) for k, v in moved.items()},
        "frame": (list(frame.columns), len(frame)),
        "after": columns.move_as_dict(),
        "docs": {name: (getattr(cls, name).__text_signature__, getattr(cls, name).__doc__)
                 for name in ("describe", "move_as_dict")},
        "instantiable": _instantiable(cls),
    }


def _instantiable(cls):
    try:
        cls()
    except TypeError:
        return False
    return True


def test_all_token_columns(tmp_path):
    got = run_in_child(token_columns, env={"DALVORIN_CONFIG": write_config(tmp_path)})
    names = ["address", "name", "symbol", "decimals", "verified"]
    assert got["class"] == ("ombrelix", "AllTokenColumns", None, ["describe", "move_as_dict"])
    assert got["describe"] == [("address", None, "Sequence[str]"), ("name", None, "Sequence[str]"),
                               ("symbol", None, "Sequence[str]"), ("decimals", None, "Sequence[int]"),
                               ("verified", None, "Sequence[bool]")]
    assert got["describe on the instance"]
    assert list(got["moved"]) == names
    sizes = {size for size, _ in got["moved"].values()}
    assert len(sizes) == 1 and sizes.pop() > 1000
    first = [sample[0] for _, sample in got["moved"].values()]
    assert first[0].startswith("0x") and len(first[0]) == 42 and first[0] == first[0].lower()
    assert isinstance(first[3], int) and isinstance(first[4], bool)
    assert got["frame"][0] == names and got["frame"][1] == got["moved"]["address"][0]
    assert got["after"] == {name: [] for name in names}
    table = {name: (signature, doc) for area, name, signature, doc in entries() if area == "columns"}
    assert got["docs"] == table
    assert not got["instantiable"]
