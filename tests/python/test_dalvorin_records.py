"""The data provider's record classes: BlockNumberOrTimestamp (built by scripts), and TokenInfo,
UniswapV3PoolInfo and UniswapV3PoolSlot0Data (made by queries, so read in child interpreters)."""
import datetime

import pytest

import ombrelix
from dalvorin_child import run_in_child, write_config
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
