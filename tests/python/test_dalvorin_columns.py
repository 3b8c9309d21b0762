"""The column classes of the data provider's list queries: describe(), move_as_dict() and data frames.
Column objects come only from queries, so each case runs in a child interpreter."""
import pandas

import ombrelix
from dalvorin_child import edit_cache_body, run_in_child, write_config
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


PAIR_COLUMNS = ["pool_address", "created_at", "token0_address", "token0_symbol", "token0_decimals", "token1_address",
                "token1_symbol", "token1_decimals", "fee_tier", "evaluated_at", "total_value_locked_usd", "volume_usd",
                "fees_usd"]


def edited_pair_pools(cache_dir):
    p = provider()
    cls = type(p.uniswap_v3_token_pair_pools("WETH", "USDC"))
    times = ["2021-05-04T20:07:45Z", "2021-05-04T20:07:45.5Z", "2021-05-04T20:07:45.000001Z", "2021-05-04T20:07:12.5Z"]

    def edit(rows):
        for row, created in zip(rows, times):
            row["created_at"] = created
        rows[0]["token0_symbol"] = None
        rows[1]["total_value_locked_usd"] = 5.0
        return rows

    edit_cache_body(cache_dir, "uniswap_v3_token_pair_pools", edit)
    moved = p.uniswap_v3_token_pair_pools("WETH", "USDC").move_as_dict()
    frame = pandas.DataFrame.from_dict(dict(moved))
    return describe(cls), moved, list(frame.columns), frame["fee_tier"].tolist()


def test_token_pair_pool_columns(tmp_path):
    cache = tmp_path / "cache"
    cache.mkdir()
    env = {"DALVORIN_CONFIG": write_config(tmp_path), "DALVORIN_CACHE_DIR": cache, "DALVORIN_CACHE_FORMAT": "JSON"}
    described, moved, frame_columns, fees = run_in_child(edited_pair_pools, cache, env=env)
    hints = ["str", "str", "str", "str", "int", "str", "str", "int", "decimal.Decimal", "str", "float", "float", "float"]
    assert described == [(name, None, f"Sequence[{hint}]") for name, hint in zip(PAIR_COLUMNS, hints)]
    assert list(moved) == PAIR_COLUMNS == frame_columns
    assert moved["created_at"] == ["2021-05-04 20:07:45 UTC", "2021-05-04 20:07:45.500 UTC",
                                   "2021-05-04 20:07:45.000001 UTC", "2021-05-04 20:07:12.500 UTC"]
    assert moved["token0_symbol"][0] == "" and moved["token0_symbol"][1] == "USDC"
    assert moved["total_value_locked_usd"][1] == 5.0
    assert moved["volume_usd"] == moved["fees_usd"] == [0.0] * 4
    assert [str(f) for f in fees] == [str(f) for f in moved["fee_tier"]] and "0.003" in map(str, fees)
    assert all(t.endswith(" UTC") for t in moved["evaluated_at"])
