"""SimulationClock and RefSimulationTime as a Python generator gets them during a run over synthetic blocks."""
import datetime

import pytest

import ombrelix
from module_errors import raises_module_error
from simulation_run import run_calls

UTC = datetime.timezone.utc
POISONED = "Poisonable pointer is poisoned, reference has been accessed after lifetime end"


def clock_facts(clock, state, metrics):
    return (clock.current_block(), clock.previous_observable_block(), clock.current_time(), clock.elapsed_time())


def test_clock_values():
    results, _ = run_calls([0, 5], clock_facts, start=0, stop=100)
    assert results == [
        (0, 0, datetime.datetime(2015, 7, 30, 15, 26, 13, tzinfo=UTC), datetime.timedelta(0)),
        (5, 4, datetime.datetime(2015, 7, 30, 15, 27, 13, tzinfo=UTC), datetime.timedelta(seconds=60)),
    ]
    assert results[1][2].tzinfo is UTC


def test_clock_texts_and_other_blocks():
    def facts(clock, state, metrics):
        time = clock.simulation_time()
        return (repr(clock), str(clock.simulation_time().clock_at(42)), time.clock_at(3).elapsed_time(),
                repr(time), time is clock.simulation_time(), time.start_block() == clock.simulation_time().start_block())

    (result,), _ = run_calls([5], facts, start=5, stop=10)
    assert result == ("SimulationClock { current_block: 5 }", "SimulationClock { current_block: 42 }",
                      datetime.timedelta(seconds=-24), "SimulationTime { start_block: 5, stop_block: Some(10) }",
                      False, True)


def test_time_view_conversions():
    def facts(clock, state, metrics):
        time = clock.simulation_time()
        return (time.timestamp_at(10), time.block_at_timestamp(1438269997), time.block_at_timestamp(-1),
                time.stop_block(), time.first_block(), time.time_at(0), time.start_time())

    (result,), _ = run_calls([100], facts, start=100, stop=200)
    assert result[:5] == (1438270093, 2, 0, 200, 0)
    assert result[5] == datetime.datetime(2015, 7, 30, 15, 26, 13, tzinfo=UTC)
    assert result[6] == datetime.datetime(2015, 7, 30, 15, 46, 13, tzinfo=UTC)


def test_a_timestamp_beyond_the_calendar_fails_the_call():
    def far(clock, state, metrics):
        with raises_module_error("SimulatorError", match="^Error running simulator: Invalid timestamp: 8210266876800$"):
            clock.simulation_time().block_at_timestamp(8210266876800)
        return True

    assert run_calls([1], far)[0] == [True]


def test_a_synthetic_block_beyond_the_last_timed_one_has_no_time():
    last = 2**31 - 1

    def far(clock, state, metrics):
        time = clock.simulation_time()
        beyond = time.clock_at(last + 1)
        for call in (beyond.current_time, beyond.elapsed_time, lambda: time.time_at(last + 1)):
            with raises_module_error("SimulatorError", match="^Error running simulator: Block not found: 2147483648$"):
                call()
        return time.clock_at(last).current_time(), time.clock_at(last).elapsed_time()

    (result,), _ = run_calls([1], far)
    assert result == (datetime.datetime(2015, 7, 30, 15, 26, 13, tzinfo=UTC) + datetime.timedelta(seconds=12 * last),
                      datetime.timedelta(seconds=12 * last))


def test_a_kept_clock_answers_only_its_block():
    (clock,), _ = run_calls([3], lambda clock, state, metrics: clock)
    assert (clock.current_block(), clock.previous_observable_block(), repr(clock)) == (
        3, 2, "SimulationClock { current_block: 3 }")
    time = clock.simulation_time()
    for call in (clock.current_time, clock.elapsed_time, time.start_block, lambda: repr(time)):
        with pytest.raises(BaseException) as info:
            call()
        assert not isinstance(info.value, Exception)
        assert str(info.value) == POISONED


def test_no_constructors():
    for cls in (ombrelix.SimulationClock, ombrelix.RefSimulationTime):
        with pytest.raises(TypeError):
            cls()
