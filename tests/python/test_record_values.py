"""Python objects read as records: the converter into record values and the Python reader's rules."""
import collections
import decimal
import types

import pytest

import _ombrelix_bindtest as bt


class Seq(collections.abc.Sequence):
    def __len__(self):
        return 2

    def __getitem__(self, i):
        if i >= 2:
            raise IndexError(i)
        return i * 10


@pytest.mark.parametrize(
    "value, json",
    [
        (None, "null"),
        (True, "true"),
        (2**64 - 1, "18446744073709551615"),
        (-(2**63), "-9223372036854775808"),
        (1.5, "1.5"),
        ("é", '"é"'),
        ([1, (2, "x")], '[1,[2,"x"]]'),
        (frozenset([3]), "[3]"),
        (Seq(), "[0,10]"),
        ({"b": 1, "a": {"c": None}}, '{"b":1,"a":{"c":null}}'),
        (types.MappingProxyType({"k": [True]}), '{"k":[true]}'),
        (collections.OrderedDict([("z", 1), ("y", 2)]), '{"z":1,"y":2}'),
    ],
)
def test_values(value, json):
    assert bt.record_value_json(value) == json


def test_refused_values():
    deep = []
    deep.append(deep)
    cases = [
        (2**64, "invalid type: integer `18446744073709551616`, expected an integer of at most 64 bits"),
        (-(2**63) - 1, "invalid type: integer `-9223372036854775809`, expected an integer of at most 64 bits"),
        (object(), "unsupported type object"),
        ([decimal.Decimal("1")], "unsupported type Decimal"),
        (deep, "recursion limit exceeded"),
    ]
    for value, message in cases:
        with pytest.raises(ValueError) as info:
            bt.record_value_json(value)
        assert str(info.value) == message


def test_records_from_python_objects():
    assert bt.read_generic_payload({"x": [1], "name": "swap", "args": {"a": 1}}) == (
        '{"name":"swap","args":{"a":1}}'
    )
    assert bt.read_generic_payload(("swap", {})) == '{"name":"swap","args":{}}'
    cases = [
        ({"name": "swap"}, "missing field `args`"),
        ({1: 2}, "dict keys must have type str"),
        ({"name": "swap", "args": {"a": b"x"}}, "invalid type: byte array, expected any valid JSON value"),
        ({"name": "swap", "args": {(1,): 1}}, "dict keys must have type str"),
        ({"name": "1swap", "args": {}}, "[0]: does not match pattern /^[a-zA-Z_][a-zA-Z0-9_]*$/\n"),
    ]
    for value, message in cases:
        with pytest.raises(ValueError) as info:
            bt.read_generic_payload(value)
        assert str(info.value) == message


def test_json_values_as_python():
    value = bt.json_to_py('{"a":[1,-2,1.5,"x",true,null],"b":{}}')
    assert value == {"a": [1, -2, 1.5, "x", True, None], "b": {}}
    assert list(value) == ["a", "b"]
