"""SimulationTime: the blocks of a run from a block range or a time range of the synthetic chain."""
import datetime as dt

import numpy
import pytest

import ombrelix
from dalvorin_child import DataService, T0, blocks_from, run_in_child, write_config

UTC = dt.timezone.utc


def at(hour, minute, second, tzinfo=UTC):
    return dt.datetime(2015, 7, 30, hour, minute, second, tzinfo=tzinfo)


def test_block_range_keeps_the_numbers_as_given():
    time = ombrelix.SimulationTime.block_range(100, 200, False)
    assert (time.start_block(), time.stop_block()) == (100, 200)
    backwards = ombrelix.SimulationTime.block_range(start_block=200, end_block=100, historical=False)
    assert (backwards.start_block(), backwards.stop_block()) == (200, 100)


@pytest.mark.parametrize("time", [lambda: ombrelix.SimulationTime.block_range(10, 5, False),
                                  lambda: ombrelix.SimulationTime.timestamp_range(at(16, 0, 0), at(15, 30, 0), False)])
def test_a_synthetic_range_that_ends_before_its_start_runs_no_block(time):
    time = time()
    spot = ombrelix.SpotOracleBuilder("USDC")
    spot.add_gbm_process(1, time, "WETH/USDC", 2000.0, 0.0, 0.8)
    builder = ombrelix.SimulatorBuilder(time, ombrelix.SharedStateBuilder(spot))
    builder.add_actor(ombrelix.ActorBuilder("alice").with_balance("WETH", 1))
    assert builder.build().run_to_dict() == {}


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


def test_numpy_booleans_are_booleans():
    time = ombrelix.SimulationTime.block_range(1, 2, numpy.False_)
    assert (time.start_block(), time.stop_block()) == (1, 2)
    time = ombrelix.SimulationTime.timestamp_range(at(15, 26, 13), at(15, 26, 37), historical=numpy.bool_(False))
    assert (time.start_block(), time.stop_block()) == (0, 2)
    for value, text in ((numpy.True_, "true"), (numpy.False_, "false")):  # every bool argument reads them
        time = ombrelix.SimulationTime.block_range(1, 2, False)
        builder = ombrelix.SimulatorBuilder(time, ombrelix.SharedStateBuilder(ombrelix.SpotOracleBuilder("USDC")))
        builder.set_collect_all_observables(not value)
        builder.set_collect_all_observables(value)
        assert f'"collect_all_observables":{text}' in builder.build().to_json()
    for other in (numpy.int64(0), numpy.float64(0)):
        with pytest.raises(TypeError, match=f"^argument 'historical': '{type(other).__name__}' object cannot be cast"):
            ombrelix.SimulationTime.block_range(1, 2, other)


def test_no_constructor():
    with pytest.raises(TypeError):
        ombrelix.SimulationTime()


def simulator_error_text(call):
    try:
        call()
    except Exception as failure:  # noqa: BLE001 - the type is checked here
        assert type(failure).__name__ == "SimulatorError"
        return str(failure)
    return "no failure"


def moment(block):
    return dt.datetime.fromtimestamp(T0 + 12 * block, UTC)


def historical_cases():
    time = ombrelix.SimulationTime.block_range(100, 200, True)
    from_zero = ombrelix.SimulationTime.block_range(0, 5, True)
    by_time = ombrelix.SimulationTime.timestamp_range(moment(12), moment(15), True)
    return {
        "range": (time.start_block(), time.stop_block()),
        "from zero": (from_zero.start_block(), from_zero.stop_block()),
        "by time": (by_time.start_block(), by_time.stop_block()),
        "backwards": simulator_error_text(lambda: ombrelix.SimulationTime.block_range(300, 200, True)),
        "stop before every block": simulator_error_text(
            lambda: ombrelix.SimulationTime.timestamp_range(moment(1), moment(2), True)),
    }


def test_historical_times_over_the_loopback_service(tmp_path):
    with DataService(tmp_path) as service:
        service.script("GetBlocksByNumber", blocks_from(0, 5))
        service.script("GetBlocksByTimestamp", blocks_from(10, 11))
        got = run_in_child(historical_cases, env={"DALVORIN_CONFIG": write_config(tmp_path, service.url)})
        asked = [(r["method"].rsplit("/", 1)[1], r["fields"]) for r in service.requests()]
    assert got["range"] == (100, 200)
    assert got["from zero"] == (0, 5)
    assert got["by time"] == (12, 15)
    assert got["backwards"] == ("Error running simulator: Generic error: gRPC error: Invalid argument: "
                                "end_block must be greater than or equal to start_block")
    assert got["stop before every block"].startswith("Error running simulator: Cannot get the stop block: ")
    assert asked[:2] == [("GetBlocksByNumber", {"start_block": 99, "end_block": 200}),
                         ("GetBlocksByNumber", {"end_block": 5})]  # 0 is the field's default: not sent


def historical_without_config():
    return simulator_error_text(lambda: ombrelix.SimulationTime.block_range(1, 2, True))


def test_historical_time_without_data_config():
    assert run_in_child(historical_without_config) == (
        "Error running simulator: Dalvorin error: DALVORIN_CONFIG environment variable not set")


def test_a_zero_offset_zone_equal_to_utc_is_accepted():
    zero = dt.timezone(dt.timedelta(0))
    time = ombrelix.SimulationTime.timestamp_range(at(15, 26, 13, zero), at(15, 26, 25, zero), False)
    assert (time.start_block(), time.stop_block()) == (0, 1)
