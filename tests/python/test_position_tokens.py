"""LPTokenUniv3 and StateERC721."""
import copy
import math
import pickle

import pytest

from ombrelix import LPTokenUniv3, StateERC721

FIELDS = ["token_id", "tick_lower", "tick_upper", "liquidity", "pool_name", "fee_growth_inside_0_last_x128",
          "fee_growth_inside_1_last_x128", "tokens_owed_0", "tokens_owed_1"]
EXAMPLE = ["7", -60, 60, 1000, "p0", 0.5, 0.0, 0, 2**32 + 5]
# The example's field values in the pickled form, in field order.
VALUES = [bytes.fromhex(h) for h in ["A1 37", "D0 C4", "3C", "91 CD 03 E8", "A2 70 30", "CB 3F E0 00 00 00 00 00 00",
                                     "CB 00 00 00 00 00 00 00 00", "90", "92 05 01"]]
EXAMPLE_BYTES = bytes([0x99]) + b"".join(VALUES)
FORM_ERROR = "LPTokenUniv3 requires either 9 positional arguments or keyword arguments"


def example(**changes):
    values = dict(zip(FIELDS, EXAMPLE))
    values.update(changes)
    return LPTokenUniv3(**values)


def fields(token):
    return [getattr(token, name) for name in FIELDS]


def key(name):
    return bytes([0xA0 + len(name)]) + name.encode()


def test_pickled_bytes_of_the_example():
    assert len(EXAMPLE_BYTES) == 35
    token = LPTokenUniv3(*EXAMPLE)
    assert token.__getstate__() == EXAMPLE_BYTES
    other = example(token_id="8", liquidity=5)
    other.__setstate__(EXAMPLE_BYTES)
    assert other == token and fields(other) == EXAMPLE


def test_big_integers():
    assert example(liquidity=0).__getstate__()[6:7] == b"\x90"
    big = example(liquidity=2**200)
    assert big.liquidity == 2**200
    assert big.__getstate__()[6:16] == bytes.fromhex("97 00 00 00 00 00 00 CD 01 00")  # seven digits
    back = example()
    back.__setstate__(big.__getstate__())
    assert back.liquidity == 2**200
    padded = example()
    padded.__setstate__(EXAMPLE_BYTES[:-3] + bytes.fromhex("92 05 00"))  # high zero digits are ignored
    assert padded.tokens_owed_1 == 5 and padded == example(tokens_owed_1=5)


@pytest.mark.parametrize("state", [
    bytes([0x89]) + b"".join(key(n) + v for n, v in reversed(list(zip(FIELDS, VALUES)))),
    bytes([0x89]) + b"".join(bytes([i]) + v for i, v in enumerate(VALUES)),
    bytes([0x8A, 0x09, 0xC3]) + b"".join(key(n) + v for n, v in zip(FIELDS, VALUES)),
    bytes([0x8A]) + key("memo") + b"\x90" + b"".join(b"\xc4" + bytes([len(n)]) + n.encode() + v
                                                   for n, v in zip(FIELDS, VALUES)),  # names as bin
    EXAMPLE_BYTES + b"\x00\x01",
])
def test_pickled_form_readers(state):
    token = example(token_id="other")
    token.__setstate__(state)
    assert fields(token) == EXAMPLE


@pytest.mark.parametrize("state, message", [
    (b"", "IO error while reading marker: failed to fill whole buffer"),
    (EXAMPLE_BYTES[:5], "IO error while reading marker: failed to fill whole buffer"),
    (EXAMPLE_BYTES[:9], "IO error while reading data: failed to fill whole buffer"),
    (bytes([0x98]) + b"".join(VALUES[:8]), "invalid length 8, expected struct LPTokenUniv3 with 9 elements"),
    (bytes([0x9A]) + b"".join(VALUES) + b"\x00", "array had incorrect length, expected 9"),
    (bytes([0x88]) + b"".join(key(n) + v for n, v in zip(FIELDS[:8], VALUES[:8])), "missing field `tokens_owed_1`"),
    (bytes([0x8A]) + key("token_id") + VALUES[0] + b"".join(key(n) + v for n, v in zip(FIELDS, VALUES)),
     "duplicate field `token_id`"),
    (bytes([0x89, 0xD0, 0x00]) + VALUES[0], "invalid type: integer `0`, expected field identifier"),
    (bytes([0x99, 0x37]) + b"".join(VALUES[1:]), "invalid type: integer `55`, expected a string"),
    (bytes([0x99]) + VALUES[0] + VALUES[1] + VALUES[2] + bytes.fromhex("CD 03 E8") + b"".join(VALUES[4:]),
     "invalid type: integer `1000`, expected a sequence of unsigned 32-bit numbers"),
    (bytes([0x99]) + VALUES[0] + bytes.fromhex("CE 80 00 00 00") + b"".join(VALUES[2:]),
     "invalid value: integer `2147483648`, expected i32"),
    (b"\xc4\x01\x05", "invalid type: integer `5`, expected a string"),
    (bytes([0x81]) + key("x") + b"\x91" * 1100, "depth limit exceeded"),
])
def test_pickled_form_failures_keep_the_token(state, message):
    token = example()
    with pytest.raises(ValueError) as info:
        token.__setstate__(state)
    assert str(info.value) == message
    assert fields(token) == EXAMPLE


def test_fee_growths_read_floats_and_integers():
    token = example()
    token.__setstate__(EXAMPLE_BYTES[:13] + bytes.fromhex("CA 3F 00 00 00") + b"\x05" + EXAMPLE_BYTES[31:])
    assert (token.fee_growth_inside_0_last_x128, token.fee_growth_inside_1_last_x128) == (0.5, 5.0)


@pytest.mark.parametrize("args, kwargs, error, message", [
    ((), None, TypeError, FORM_ERROR),
    (tuple(EXAMPLE), {}, TypeError, FORM_ERROR),
    (tuple(EXAMPLE[:8]), None, TypeError, FORM_ERROR),
    ((), {}, TypeError, "Missing required argument: token_id"),
    ((7,) + tuple(EXAMPLE[1:]), None, TypeError, "'int' object cannot be cast as 'str'"),
    ((b"7",) + tuple(EXAMPLE[1:]), None, TypeError, "'bytes' object cannot be cast as 'str'"),
    (("7", 2**31) + tuple(EXAMPLE[2:]), None, OverflowError, "out of range integral type conversion attempted"),
    (("7", 1.0) + tuple(EXAMPLE[2:]), None, TypeError, None),
    (tuple(EXAMPLE[:3]) + (-1,) + tuple(EXAMPLE[4:]), None, OverflowError, None),
    (tuple(EXAMPLE[:5]) + ("x",) + tuple(EXAMPLE[6:]), None, TypeError, None),
])
def test_constructor_refusals(args, kwargs, error, message):
    with pytest.raises(error) as info:
        LPTokenUniv3(*args, **kwargs) if kwargs is not None else LPTokenUniv3(*args)
    if message:
        assert str(info.value) == message


def test_attributes():
    token = example(extra="ignored")
    assert fields(token) == EXAMPLE
    token.liquidity = 2**70
    token.fee_growth_inside_0_last_x128 = 3
    token.tokens_owed_0 = True
    assert (token.liquidity, token.fee_growth_inside_0_last_x128, token.tokens_owed_0) == (2**70, 3.0, 1)
    with pytest.raises(TypeError, match=r"^argument 'value': "):
        token.liquidity = "5"
    with pytest.raises(OverflowError):
        token.tokens_owed_1 = -1
    with pytest.raises(AttributeError, match="^can't delete attribute$"):
        del token.liquidity
    for read_only in ("token_id", "tick_lower", "tick_upper", "pool_name"):
        with pytest.raises(AttributeError):
            setattr(token, read_only, getattr(token, read_only))
    with pytest.raises(AttributeError):
        token.other = 1
    assert token.liquidity == 2**70


def test_text_form():
    assert str(example()) == repr(example()) == \
        "LPTokenUniv3(token_id=7, pool_name=p0, tick_lower=-60, tick_upper=60, liquidity=1000)"
    assert str(example(pool_name="")) == \
        "LPTokenUniv3(token_id=7, pool_name=, tick_lower=-60, tick_upper=60, liquidity=1000)"


def test_equality():
    token = example()
    assert token == example() and not token != example() and token == token
    assert token != example(tokens_owed_0=1)
    assert example(fee_growth_inside_1_last_x128=-0.0) == token
    nan = example(fee_growth_inside_0_last_x128=math.nan)
    assert nan != nan and not nan == nan
    assert token != 5 and not token == 5
    with pytest.raises(TypeError):
        token < example()
    with pytest.raises(TypeError):
        hash(token)
    with pytest.raises(TypeError):
        class Sub(LPTokenUniv3):
            pass


def test_pickle_and_copy():
    token = example(liquidity=2**200)
    assert token.__reduce__() == (LPTokenUniv3, tuple(fields(token)))
    for other in (pickle.loads(pickle.dumps(token)), copy.copy(token), copy.deepcopy(token)):
        assert other == token and other is not token


def test_state_erc721():
    pair = StateERC721("7", "p0")
    assert (pair.token_id, pair.pool_name) == ("7", "p0")
    assert str(pair) == repr(pair) == "StateERC721(token_id=7, pool_name=p0)"
    assert str(StateERC721(pool_name="p", token_id="1", other=2)) == "StateERC721(token_id=1, pool_name=p)"
    with pytest.raises(AttributeError):
        pair.token_id = "8"
    assert pair != StateERC721("7", "p0")
    message = "StateERC721 requires either 2 positional arguments (token_id, pool_name) or keyword arguments"
    for args, kwargs in [((), None), (("7",), None), (("7", "p"), {}), (("7", "p", "x"), None)]:
        with pytest.raises(TypeError, match=r"^" + message.replace("(", r"\(").replace(")", r"\)") + "$"):
            StateERC721(*args, **kwargs) if kwargs is not None else StateERC721(*args)
    with pytest.raises(TypeError, match="^Missing required argument: pool_name$"):
        StateERC721(token_id="7")
    with pytest.raises(TypeError, match="^'int' object cannot be cast as 'str'$"):
        StateERC721("7", 5)

    class Named(StateERC721):
        pass

    assert type(Named("1", "p")) is Named
