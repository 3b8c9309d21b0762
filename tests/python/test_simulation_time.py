"""SimulationTime: the blocks of a run from a block range or a time range of the synthetic chain."""
import datetime as dt

import pytest

import ombrelix

UTC = dt.timezone.utc


def at(hour, minute, second, tzinfo=UTC):
    return dt.datetime(2015, 7, 30, hour, minute, second, tzinfo=tzinfo)


def test_block_range_keeps_the_numbers_as_given():
    time = ombrelix.SimulationTime.block_range(100, 200, False)
    assert (time.start_block(), time.stop_block()) == (100, 200)
    backwards = ombrelix.SimulationTime.block_range(start_block=200, end_block=100, historical=False)
    assert (backwards.start_block(), backwards.stop_block()) == (200, 100)


@pytest.mark.parametrize(
    "start, stop, blocks",
    [
        (at(15, 26, 13), at(15, 26, 37), (0, 2)),
        (at(15, 27, 13), at(15, 28, 13), (5, 10)),
        (at(15, 0, 0), at(15, 26, 24), (0, 0)),  # before the first block: block 0
    ],
)
def test_timestamp_range_of_the_synthetic_chain(start, stop, blocks):
    time = ombrelix.SimulationTime.timestamp_range(start, stop, False)
    assert (time.start_block(), time.stop_block()) == blocks


@pytest.mark.parametrize(
    "call, error, text",
    [
        (lambda: ombrelix.SimulationTime.block_range(-1, 10, False), OverflowError, None),
        (lambda: ombrelix.SimulationTime.block_range(1.5, 10, False), TypeError, "start_block"),
        (lambda: ombrelix.SimulationTime.block_range(1, 10, 1), TypeError, "historical"),
        (lambda: ombrelix.SimulationTime.timestamp_range(dt.datetime(2015, 7, 30), at(16, 0, 0), False),
         TypeError, "expected a datetime with non-None tzinfo"),
        (lambda: ombrelix.SimulationTime.timestamp_range(
            at(15, 0, 0, dt.timezone(dt.timedelta(hours=1))), at(16, 0, 0), False),
         ValueError, "expected datetime.timezone.utc"),
    ],
)
def test_argument_errors(call, error, text):
    with pytest.raises(error) as raised:
        call()
    if text:
        assert text in str(raised.value)


def test_no_constructor_and_no_historical_chain_yet():
    with pytest.raises(TypeError):
        ombrelix.SimulationTime()
    with pytest.raises(ombrelix.SimulatorBuilderError if hasattr(ombrelix, "SimulatorBuilderError") else Exception,
                       match="historical=True is not available"):
        ombrelix.SimulationTime.block_range(1, 2, True)


def test_a_zero_offset_zone_equal_to_utc_is_accepted():
    zero = dt.timezone(dt.timedelta(0))
    time = ombrelix.SimulationTime.timestamp_range(at(15, 26, 13, zero), at(15, 26, 25, zero), False)
    assert (time.start_block(), time.stop_block()) == (0, 1)
