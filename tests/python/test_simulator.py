"""Simulator: reading saved simulators (and refusing pickled objects in untrusted texts)."""
import pytest

import ombrelix


@pytest.mark.parametrize("text, message", [
    ("[]", "invalid length 0, expected struct PySimulator with 1 element"),
    ("{}", "missing field `inner`"),
    ("{", "Error json: "),
])
def test_from_json_refuses(text, message):
    with pytest.raises(Exception) as raised:
        ombrelix.Simulator.from_json(text)
    assert type(raised.value).__name__ == "JsonError"
    assert message in str(raised.value)


PICKLED = "the text holds pickled Python objects; pass allow_pickle=True only for texts you trust"


@pytest.mark.parametrize("inner", [
    '{"generators": [{"TxGeneratorBinding": {}}]}',
    '{"shared_state": {"protocols": [{"ProtocolBinding": {}}]}}',
    '{"mem_pool": {"tx": [{"payload": {"PyObject": "00"}}]}}',
    '{"wallets": {"0x00": {"user_metadata_store": {"USDC": "80"}}}}',
])
def test_from_json_refuses_pickled_objects_unless_trusted(inner):
    text = '{"inner": %s}' % inner
    with pytest.raises(Exception, match=PICKLED):
        ombrelix.Simulator.from_json(text)
    with pytest.raises(Exception) as raised:
        ombrelix.Simulator.from_json(text, allow_pickle=True)
    assert PICKLED not in str(raised.value)


def test_no_constructor():
    with pytest.raises(TypeError):
        ombrelix.Simulator()
