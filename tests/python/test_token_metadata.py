"""TokenMetadata: construction, attributes, text form and the pickled form."""
import copy
import pickle

import pytest

from ombrelix import TokenMetadata
from ombrelix.state import StateCERC20

USDC_BYTES = bytes.fromhex("93 A8 55 53 44 20 43 6F 69 6E A4 55 53 44 43 06")
NAME, SYMBOL = b"\xa4name", b"\xa6symbol"
FORM_ERROR = "TokenMetadata requires either 3 positional arguments (name, symbol, decimals) or keyword arguments"


def fields(m):
    return (m.name, m.symbol, m.decimals)


def test_constructor_forms():
    assert fields(TokenMetadata("USD Coin", "USDC", 6)) == ("USD Coin", "USDC", 6)
    assert fields(TokenMetadata(decimals=6, symbol="USDC", name="USD Coin", other=1)) == ("USD Coin", "USDC", 6)
    empty = TokenMetadata()
    assert fields(empty) == ("", "", 0)
    assert str(empty) == repr(empty) == "TokenMetadata(name=, symbol=, decimals=0)"
    assert str(TokenMetadata("USD Coin", "USDC", 6)) == "TokenMetadata(name=USD Coin, symbol=USDC, decimals=6)"


@pytest.mark.parametrize("args, kwargs, error, message", [
    (("a", "b"), None, TypeError, FORM_ERROR),
    (("a", "b", 1, 2), None, TypeError, FORM_ERROR),
    (("a", "b", 1), {}, TypeError, FORM_ERROR),
    ((), {}, TypeError, "Missing required argument: name"),
    ((), {"name": "a", "decimals": 1}, TypeError, "Missing required argument: symbol"),
    (("a", "b", 256), None, OverflowError, "out of range integral type conversion attempted"),
    (("a", "b", -1), None, OverflowError, "out of range integral type conversion attempted"),
    (("a", "b", 6.0), None, TypeError, None),
    ((5, "b", 6), None, TypeError, "'int' object cannot be cast as 'str'"),
])
def test_constructor_refusals(args, kwargs, error, message):
    with pytest.raises(error) as info:
        TokenMetadata(*args, **kwargs) if kwargs is not None else TokenMetadata(*args)
    if message:
        assert str(info.value) == message


def test_attributes_are_read_only_and_equality_is_identity():
    m = TokenMetadata("USD Coin", "USDC", 255)
    for name in ("name", "symbol", "decimals"):
        with pytest.raises(AttributeError):
            setattr(m, name, "x")
    assert m != TokenMetadata("USD Coin", "USDC", 255) and m == m
    assert hash(m) == hash(m)


def test_pickled_bytes():
    assert TokenMetadata("USD Coin", "USDC", 6).__getstate__() == USDC_BYTES
    assert TokenMetadata("a", "b", 200).__getstate__()[-2:] == bytes.fromhex("CC C8")
    assert TokenMetadata("a", "b", 255).__getstate__()[-2:] == bytes.fromhex("CC FF")
    assert TokenMetadata().__getstate__() == bytes.fromhex("93 A0 A0 00")


@pytest.mark.parametrize("state", [
    USDC_BYTES,
    USDC_BYTES + b"\xc0\xff",  # bytes after the value are ignored
    b"\x83" + NAME + b"\xa8USD Coin" + b"\xa8decimals\x06" + SYMBOL + b"\xa4USDC",  # keys in any order
    b"\x84\x02\x06\x00\xa8USD Coin\x01\xa4USDC\x07\xc3",  # field indices; index 7 skipped
    b"\x84\xa5extra\x90" + NAME + b"\xc4\x08USD Coin" + SYMBOL + b"\xc4\x04USDC\xa8decimals\xd0\x06",  # bin texts
])
def test_pickled_form_readers(state):
    m = TokenMetadata()
    m.__setstate__(state)
    assert fields(m) == ("USD Coin", "USDC", 6)


@pytest.mark.parametrize("state, message", [
    (b"", "IO error while reading marker: failed to fill whole buffer"),
    (b"\x93\xa0\xa0\xcd\x01", "IO error while reading data: failed to fill whole buffer"),
    (b"\x92\xa0\xa0", "invalid length 2, expected struct PyTokenMetadata with 3 elements"),
    (b"\x90", "invalid length 0, expected struct PyTokenMetadata with 3 elements"),
    (b"\x94\xa0\xa0\x00\x00", "array had incorrect length, expected 3"),
    (b"\x82" + NAME + b"\xa0" + SYMBOL + b"\xa0", "missing field `decimals`"),
    (b"\x83" + NAME + b"\xa0" + NAME + b"\xa0" + SYMBOL + b"\xa0", "duplicate field `name`"),
    (b"\x93\x05\xa0\x00", "invalid type: integer `5`, expected a string"),
    (b"\x93\xa0\xa0\xcb" + bytes(8), "invalid type: floating point `0.0`, expected u8"),
    (b"\x93\xa0\xa0\xc0", "invalid type: unit value, expected u8"),
    (b"\x83\xc0\xa0\x01\xa0\x02\x07", "invalid type: unit value, expected field identifier"),
    (b"\xc4\x02\x01\x02", "invalid type: integer `1`, expected a string"),
    (b"\x93\xa0\xa0\xa1\x36", "wrong msgpack marker FixStr(1)"),  # the decoder's rule for a text in a number
    (b"\x93\xa0\xa0\xcd\x01\x00", "invalid value: integer `256`, expected u8"),
    (b"\x93\xa0\xa0\xff", "invalid value: integer `-1`, expected u8"),
    (b"\x93\xc4\x01\xff\xa0\x00", "invalid value: byte array, expected a string"),
    (b"\x81\xa1x" + b"\x91" * 1100, "depth limit exceeded"),
])
def test_pickled_form_failures_keep_the_fields(state, message):
    m = TokenMetadata("USD Coin", "USDC", 6)
    with pytest.raises(ValueError) as info:
        m.__setstate__(state)
    assert str(info.value) == message
    assert fields(m) == ("USD Coin", "USDC", 6)


def test_invalid_utf8_text():
    with pytest.raises(ValueError, match="^string found to be invalid utf8: "):
        TokenMetadata().__setstate__(b"\x93\xa1\xff\xa0\x00")


def test_set_state_needs_bytes():
    with pytest.raises(TypeError, match=r"^'str' object cannot be cast as 'bytes'$"):
        TokenMetadata().__setstate__("abc")
    TokenMetadata().__setstate__(state=USDC_BYTES)


def test_pickle_and_copy():
    m = TokenMetadata("USD Coin", "USDC", 6)
    for other in (pickle.loads(pickle.dumps(m)), copy.copy(m), copy.deepcopy(m)):
        assert fields(other) == fields(m) and other is not m and other != m


class Tagged(TokenMetadata):
    """A script's own metadata class, with attributes set on its instances."""


@pytest.mark.parametrize("copier", [lambda m: pickle.loads(pickle.dumps(m)), copy.copy, copy.deepcopy],
                         ids=["pickle", "copy", "deepcopy"])
def test_a_subclass_keeps_its_instance_attributes(copier):
    m = Tagged(name="x", symbol="X", decimals=3)
    m.extra = {"rate": 1.5}
    other = copier(m)
    assert type(other) is Tagged and fields(other) == ("x", "X", 3) and other.extra == {"rate": 1.5}
    assert type(copier(Tagged("y", "Y", 1))) is Tagged


def test_a_subclass_pickles_its_record_with_its_attributes():
    m = Tagged("USD Coin", "USDC", 6)
    m.extra = 1
    assert m.__getstate__() == (USDC_BYTES, {"extra": 1})
    assert Tagged("USD Coin", "USDC", 6).__getstate__() == (USDC_BYTES, {})
    assert StateCERC20("USD Coin", "USDC", 6).__getstate__() == (USDC_BYTES, {})  # the form state.py wrote
    other = Tagged()
    other.__setstate__(USDC_BYTES)  # the record alone, as a plain TokenMetadata pickles
    assert fields(other) == ("USD Coin", "USDC", 6) and not hasattr(other, "extra")
    with pytest.raises(ValueError, match="^invalid length 0, expected struct PyTokenMetadata with 3 elements$"):
        other.__setstate__((b"\x90", {"extra": 2}))
    assert fields(other) == ("USD Coin", "USDC", 6) and not hasattr(other, "extra")
