"""The data provider's record classes: BlockNumberOrTimestamp (built by scripts), and TokenInfo,
UniswapV3PoolInfo and UniswapV3PoolSlot0Data (made by queries, so read in child interpreters)."""
import datetime

import pytest

import ombrelix
from dalvorin_child import edit_cache_body, run_in_child, write_config
from docstring_table import entries

Bound = ombrelix.dalvorin.BlockNumberOrTimestamp
UTC = datetime.timezone.utc


def test_bounds_compare_by_value():
    assert Bound.timestamp(0) == Bound.timestamp(datetime.datetime(1970, 1, 1, tzinfo=UTC))
    assert Bound.timestamp(datetime.datetime(1970, 1, 1, 0, 0, 0, 500, tzinfo=UTC)) != Bound.timestamp(0)
    assert Bound.block_number(5) == Bound.block_number(5)
    assert not Bound.block_number(5) != Bound.block_number(5)
    assert Bound.block_number(0) != Bound.timestamp(0)
    assert (Bound.block_number(5) == 5, Bound.block_number(5) != 5) == (False, True)
    with pytest.raises(TypeError):
        Bound.block_number(5) < Bound.block_number(6)
    with pytest.raises(TypeError, match="unhashable"):
        hash(Bound.block_number(5))


@pytest.mark.parametrize("bound, text, representation", [
    (Bound.block_number(100), "BlockNumber(100)", "BlockNumberOrTimestamp.block_number(100)"),
    (Bound.timestamp(-1), "Timestamp(1969-12-31 23:59:59 UTC)",
     "BlockNumberOrTimestamp.timestamp(datetime.datetime(1969, 12, 31, 23, 59, 59, tzinfo=datetime.timezone.utc))"),
    (Bound.timestamp(datetime.datetime(2024, 1, 2, 3, 4, 5, 250000, tzinfo=UTC)), "Timestamp(2024-01-02 03:04:05 UTC)",
     "BlockNumberOrTimestamp.timestamp(datetime.datetime(2024, 1, 2, 3, 4, 5, tzinfo=datetime.timezone.utc))"),
    (Bound.timestamp(0), "Timestamp(1970-01-01 00:00:00 UTC)",
     "BlockNumberOrTimestamp.timestamp(datetime.datetime(1970, 1, 1, 0, 0, 0, tzinfo=datetime.timezone.utc))"),
])
def test_bound_texts(bound, text, representation):
    assert (str(bound), repr(bound)) == (text, representation)


@pytest.mark.parametrize("t", [datetime.datetime(2024, 1, 1), "0", 1.5, 2**63,
                               datetime.datetime(2024, 1, 1, tzinfo=datetime.timezone(datetime.timedelta(hours=1)))])
def test_timestamp_refuses_what_is_no_utc_datetime_or_int(t):
    with pytest.raises(TypeError, match="^Expected datetime.datetime or int$"):
        Bound.timestamp(t)


def test_timestamp_range_is_the_years_1_to_9999():
    first, last = -62135596800, 253402300799
    assert str(Bound.timestamp(first)) == "Timestamp(0001-01-01 00:00:00 UTC)"
    assert str(Bound.timestamp(last)) == "Timestamp(9999-12-31 23:59:59 UTC)"
    for t in (first - 1, last + 1):
        with pytest.raises(ValueError, match=f"^Cannot convert {t} to a datetime$"):
            Bound.timestamp(t)


def test_block_number_takes_an_unsigned_64_bit_int():
    assert Bound.block_number(2**64 - 1) == Bound.block_number(2**64 - 1)
    for n in (-1, 2**64):
        with pytest.raises(OverflowError):
            Bound.block_number(n)
    with pytest.raises(TypeError, match="^argument 'n': "):
        Bound.block_number("5")


def test_bound_class_cannot_be_instantiated():
    with pytest.raises(TypeError):
        Bound()


# ---- records made by queries ----

def token_records():
    provider = ombrelix.dalvorin.DalvorinDataProvider()
    weth = provider.token_info("Ethereum", "WETH")
    cls = type(weth)
    try:
        cls()
        instantiable = True
    except TypeError:
        instantiable = False
    return {
        "attributes": (weth.address, weth.name, weth.symbol, weth.decimals, weth.verified),
        "dict": weth.to_dict(),
        "str is repr": str(weth) == repr(weth),
        "class": (cls.__module__, cls.__name__, cls.__doc__, instantiable),
        "to_dict doc": (cls.to_dict.__text_signature__, cls.to_dict.__doc__),
        "read-only": _assign_fails(weth, "name"),
    }


def _assign_fails(obj, name):
    try:
        setattr(obj, name, "x")
    except AttributeError:
        return True
    return False


def test_token_info_record(tmp_path):
    got = run_in_child(token_records, env={"DALVORIN_CONFIG": write_config(tmp_path)})
    weth = "0xc02aaa39b223fe8d0a0e5c4f27ead9083c756cc2"
    assert got["attributes"] == (weth, "Wrapped Ether", "WETH", 18, True)
    assert list(got["dict"].items()) == [("address", weth), ("name", "Wrapped Ether"), ("symbol", "WETH"),
                                         ("decimals", 18), ("verified", True)]
    assert got["str is repr"] and got["read-only"]
    assert got["class"] == ("ombrelix", "TokenInfo", None, False)
    signature, doc = next((s, d) for area, name, s, d in entries() if (area, name) == ("TokenInfo", "to_dict"))
    assert got["to_dict doc"] == (signature, doc or None)


USDC_WETH_005 = "0x88e6a0c2ddd26feeb64f039a2c41296fcb3f5640"


def pool_info_record():
    pool = ombrelix.dalvorin.DalvorinDataProvider().uniswap_v3_pool_info(USDC_WETH_005)
    return {
        "attributes": [getattr(pool, name) for name in ("token0", "token1", "token0_symbol", "token1_symbol",
                                                         "token0_decimals", "token1_decimals", "created_at_timestamp",
                                                         "created_at_block", "fee_tier", "tick_spacing")],
        "dict": pool.to_dict(),
        "dicts are new": pool.to_dict() is not pool.to_dict() and pool.to_dict() == pool.to_dict(),
        "class": (type(pool).__module__, type(pool).__doc__),
        "to_dict doc": (type(pool).to_dict.__text_signature__, type(pool).to_dict.__doc__),
    }


def test_pool_info_record(tmp_path):
    got = run_in_child(pool_info_record, env={"DALVORIN_CONFIG": write_config(tmp_path)})
    created = datetime.datetime(2021, 5, 5, 21, 42, 11, tzinfo=UTC)
    values = ["0xa0b86991c6218b36c1d19d4a2e9eb0ce3606eb48", "0xc02aaa39b223fe8d0a0e5c4f27ead9083c756cc2", "USDC",
              "WETH", 6, 18, created, 12376729, __import__("decimal").Decimal("0.0005"), 10]
    assert got["attributes"] == values
    keys = ["token0", "token1", "token0_symbol", "token1_symbol", "token0_decimals", "token1_decimals",
            "created_at_timestamp", "fee_tier", "tick_spacing"]
    assert list(got["dict"].items()) == list(zip(keys, values[:7] + values[8:]))
    assert got["dicts are new"]
    assert got["class"] == ("ombrelix", None)
    signature, doc = next((s, d) for area, name, s, d in entries() if (area, name) == ("UniswapV3PoolInfo", "to_dict"))
    assert got["to_dict doc"] == (signature, doc or None)


def edited_pool_info(cache_dir, created_at, token1_symbol):
    import warnings

    provider = ombrelix.dalvorin.DalvorinDataProvider()
    provider.uniswap_v3_pool_info(USDC_WETH_005)

    def edit(row):
        return dict(row, created_at_timestamp=created_at, token1_symbol=token1_symbol, fee_tier=3000)

    edit_cache_body(cache_dir, "uniswap_v3_pool_info", edit)
    pool = provider.uniswap_v3_pool_info(USDC_WETH_005)
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("default")  # each read warns, even from the same line
        for _ in range(2):
            created = pool.created_at_timestamp
    texts = [str(w.message) for w in caught]
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        try:
            pool.created_at_timestamp
        except UserWarning as error:  # turned into an error, the warning is raised
            texts.append(str(error))
    return repr(pool), created, pool.to_dict()["fee_tier"], texts


@pytest.mark.parametrize("created_at, symbol, shown, created, warned", [
    ("2021-05-05T21:42:11.123456789Z", None, "2021-05-05 21:42:11.123456789 UTC",
     datetime.datetime(2021, 5, 5, 21, 42, 11, 123456, tzinfo=UTC), []),
    ("2016-12-31T23:59:60.5Z", "WETH", "2016-12-31 23:59:60.500 UTC",
     datetime.datetime(2016, 12, 31, 23, 59, 59, 500000, tzinfo=UTC),
     3 * ["ignored leap-second, `datetime` does not support leap-seconds"]),
])
def test_pool_info_values_the_table_never_holds(tmp_path, created_at, symbol, shown, created, warned):
    cache = tmp_path / "cache"
    cache.mkdir()
    env = {"DALVORIN_CONFIG": write_config(tmp_path), "DALVORIN_CACHE_DIR": cache, "DALVORIN_CACHE_FORMAT": "JSON"}
    text, got_created, fee, got_warned = run_in_child(edited_pool_info, cache, created_at, symbol, env=env)
    assert f"token1_symbol={symbol or ''}, " in text and f"created_at_timestamp={shown}, fee_tier=0.003," in text
    assert (got_created, str(fee), got_warned) == (created, "0.003", warned)
