"""MetricName: decoding, comparison and pickling of simulation fields."""
import pytest

import ombrelix


@pytest.mark.parametrize("data, error, text", [
    (b"", "MsgpackDecodeError", "Error decoding MessagePack: "),
    (bytearray(b"\x81"), "MsgpackDecodeError", "Error decoding MessagePack: "),
    ([0x81, 0xa1], "MsgpackDecodeError", "Error decoding MessagePack: "),
    ("x", "TypeError", "Can't extract `str` to `Vec`"),
])
def test_deserialize_refuses(data, error, text):
    with pytest.raises(Exception) as raised:
        ombrelix.MetricName.deserialize(data)
    assert type(raised.value).__name__ == error
    assert text in str(raised.value)


def test_classes_without_constructors():
    for cls in (ombrelix.MetricRegistry, ombrelix.Metrics, ombrelix.SimulationClock, ombrelix.RefSimulationTime):
        with pytest.raises(TypeError):
            cls()
    with pytest.raises(TypeError, match="parameters"):
        ombrelix.MetricName("not a registry", "x")
