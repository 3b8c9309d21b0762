"""Failed transactions reach Python: a call that steps a simulator through failed transactions ends with one
RuntimeWarning giving their number, the blocks of the first and the last, and the first failure's text."""
import re
import sys
import warnings

import pytest

from module_errors import raises_module_error
from simulation_run import Calls, Protocol, new_builder

FIRST = r"Skipping transaction from 0x[0-9a-fA-F]{40}@p \(state divergence\): .*ValueError: boom at 2"


def simulator_failing_at(failing, on_next=None, interval=None):
    """Blocks 0 to 8, one request per even block; those at a block of `failing` fail. Returns the blocks whose
    request went through, and the simulator."""

    def execute(clock, state, tx):
        block = clock.current_block()
        if block in failing:
            raise ValueError(f"boom at {block}")
        return block

    calls = Calls(range(0, 9, 2), on_next=on_next, on_execute=execute)
    builder = new_builder(0, 8)
    if interval is not None:
        builder.set_observe_all_interval(interval)
    builder.add_tx_generator(calls)
    builder.add_protocol(Protocol(calls))
    return calls.results, builder.build()


def warned(call):
    """What call() returns, and the texts of the warnings it issued (each a RuntimeWarning from this file)."""
    with warnings.catch_warnings(record=True) as seen:
        warnings.simplefilter("always")
        result = call()
    assert all(w.category is RuntimeWarning and w.filename == __file__ for w in seen), seen
    return result, [str(w.message) for w in seen]


@pytest.mark.parametrize("method", ["run", "run_with_gil", "run_to_dict"])
def test_a_run_warns_once_of_its_failed_transactions(method):
    executed, simulator = simulator_failing_at({2, 4, 6})
    _, texts = warned(getattr(simulator, method))
    assert len(texts) == 1
    assert re.fullmatch(r"3 transactions failed between blocks 2 and 6 \(each is logged at the warn level\); "
                        r"the first: " + FIRST + ".*", texts[0], re.S), texts[0]
    assert executed == [0, 8]  # the run went on past them
    assert warned(getattr(simulator, method))[1] == []  # over: nothing more failed


def test_results_stay_as_they_are():
    _, quiet = simulator_failing_at(set())
    _, failing = simulator_failing_at({2, 4, 6})
    expected = quiet.run_to_dict()
    result, texts = warned(failing.run_to_dict)
    assert result == expected and len(texts) == 1


def test_each_step_of_an_iteration_warns_of_its_own():
    _, simulator = simulator_failing_at({2, 4, 6}, interval=3)
    steps = [warned(lambda: next(simulator, None)) for _ in range(4)]
    assert [step and step.block for step, _ in steps] == [0, 3, 6, None]
    texts = [texts for _, texts in steps]
    assert texts[0] == texts[3] == []
    assert len(texts[1]) == 1 and re.fullmatch("1 transaction failed at block 2: " + FIRST + ".*", texts[1][0], re.S)
    assert len(texts[2]) == 1 and texts[2][0].startswith("2 transactions failed between blocks 4 and 6 ")


def test_no_failure_no_warning():
    _, simulator = simulator_failing_at(set())
    assert warned(simulator.run)[1] == []


def test_one_failure_names_its_block():
    _, simulator = simulator_failing_at({2})
    _, texts = warned(simulator.run)
    assert re.fullmatch("1 transaction failed at block 2: " + FIRST + ".*", texts[0], re.S), texts[0]


def test_the_warning_can_be_turned_into_an_error():
    executed, simulator = simulator_failing_at({2})
    with warnings.catch_warnings():
        warnings.simplefilter("error", RuntimeWarning)
        with pytest.raises(RuntimeWarning, match="^1 transaction failed at block 2: "):
            simulator.run()
    assert executed == [0, 4, 6, 8]


def next_fails_at_6(clock, state, metrics):
    if clock.current_block() == 6:
        raise ValueError("generator broke")


def test_a_run_that_fails_raises_its_own_error_after_the_warning(monkeypatch):
    _, simulator = simulator_failing_at({2, 4}, on_next=next_fails_at_6)
    with warnings.catch_warnings(record=True) as seen:
        warnings.simplefilter("always")
        with raises_module_error("SimulatorError"):
            simulator.run()
    assert [str(w.message)[:45] for w in seen] == ["2 transactions failed between blocks 2 and 4 "]

    # Turned into an error, the warning cannot hide the run's own error: it is reported as unraisable.
    unraisable = []
    monkeypatch.setattr(sys, "unraisablehook", unraisable.append)
    _, simulator = simulator_failing_at({2, 4}, on_next=next_fails_at_6)
    with warnings.catch_warnings():
        warnings.simplefilter("error", RuntimeWarning)
        with raises_module_error("SimulatorError"):
            simulator.run()
    assert [type(u.exc_value) for u in unraisable] == [RuntimeWarning]
