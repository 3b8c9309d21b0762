"""The column classes of the data provider's list queries: describe(), move_as_dict() and data frames.
Column objects come only from queries, so each case runs in a child interpreter."""
import pandas

import ombrelix
from dalvorin_child import abi_word, edit_cache_body, run_in_child, write_config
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


def edited_history(cache_dir):
    bound = ombrelix.dalvorin.BlockNumberOrTimestamp
    p = provider()
    pool = "0x88e6a0c2ddd26feeb64f039a2c41296fcb3f5640"
    calls = lambda: p.uniswap_v3_pool_calls(pool, bound.block_number(100), bound.block_number(101))  # noqa: E731
    rates = lambda: p.uniswap_v3_pool_exchange_rate(pool, bound.block_number(100))  # noqa: E731
    call_class, rate_class = type(calls()), type(rates())

    def edit(rows):
        rows[0]["timestamp"] = "1970-01-01T00:00:00.9Z"
        rows[0]["data"] = {"big": 9223372036854775808, "neg": -1, "float": 1.5, "none": None,
                           "nested": {"list": [1, "x", None]}}
        return rows

    edit_cache_body(cache_dir, "uniswap_v3_pool_calls", edit)
    moved_calls, moved_rates = calls().move_as_dict(), rates().move_as_dict()
    frames = [list(pandas.DataFrame.from_dict(dict(m)).columns) for m in (moved_calls, moved_rates)]
    return describe(call_class), describe(rate_class), moved_calls, moved_rates, frames


def test_pool_call_and_exchange_rate_columns(tmp_path):
    from dalvorin_child import DataService

    burn = "a34123a7" + abi_word(-10) + abi_word(20) * 2
    with DataService(tmp_path) as service:
        service.script("GetTraces", {"messages": [{"fields": {"block_number": 100, "tx_index": 1, "input": burn}},
                                                  {"fields": {"block_number": 101, "tx_index": 2, "input": burn}}]})
        service.script("GetExchangeRates", {"messages": [{"fields": {"block_number": 100,
                                                                     "sqrt_price_x96": "01" + "00" * 12}}]})
        service.script("GetBlocksByNumber", {"messages": [{"fields": {"number": 100, "timestamp": 1200}, "repeat": 2,
                                                           "step": {"number": 1, "timestamp": 12}}]})
        cache = tmp_path / "cache"
        cache.mkdir()
        env = {"DALVORIN_CONFIG": write_config(tmp_path, service.url), "DALVORIN_CACHE_DIR": cache,
               "DALVORIN_CACHE_FORMAT": "JSON"}
        call_fields, rate_fields, calls, rates, frames = run_in_child(edited_history, cache, env=env)
    assert call_fields == [("timestamp", None, "Sequence[int]"), ("block_number", None, "Sequence[int]"),
                           ("trace_index", None, "Sequence[int]"), ("call_name", None, "Sequence[str]"),
                           ("from", None, "Sequence[PyWallet]"), ("data", None, "Sequence[PyJsonMap]")]
    assert rate_fields == [("timestamp", None, "Sequence[int]"), ("block_number", None, "Sequence[int]"),
                           ("exchange_rate", None, "Sequence[float]")]
    assert calls["timestamp"] == [0, 1212], "a fraction of a second is dropped"
    assert calls["from"] == ["0x" + "00" * 20] * 2
    data = calls["data"][0]
    assert list(data) == ["big", "neg", "float", "none", "nested"]
    assert data == {"big": 9223372036854775808, "neg": -1, "float": 1.5, "none": None,
                    "nested": {"list": [1, "x", None]}}
    assert calls["data"][1] == {"tickLower": "-10", "tickUpper": "20", "amount": "20"}
    assert rates == {"timestamp": [1200], "block_number": [100], "exchange_rate": [1e-12]}
    assert frames == [[name for name, _, _ in call_fields], [name for name, _, _ in rate_fields]]
