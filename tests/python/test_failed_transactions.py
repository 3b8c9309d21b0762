"""Failed transactions and fees not charged reach Python: a call that steps a simulator warns at the end of the
first block that had failed transactions (their number there and the first failure's text), and once more as it
ends when later blocks failed too, and of fees it could not charge in the same way, apart; each call warns of
its own (no warning registry silences a repeat)."""
import os
import re
import subprocess
import sys
import warnings

import pytest

import ombrelix
from module_errors import raises_module_error
from simulation_run import Calls, Protocol, new_builder

FIRST = r"Skipping transaction from 0x[0-9a-fA-F]{40}@p \(state divergence\): .*ValueError: boom at 2"


def simulator_failing_at(failing, on_next=None, interval=None, per_block=1):
    """Blocks 0 to 8, `per_block` requests per even block; those at a block of `failing` fail. Returns the
    blocks whose requests went through, and the simulator."""

    def execute(clock, state, tx):
        block = clock.current_block()
        if block in failing:
            raise ValueError(f"boom at {block}")
        return block

    calls = Calls(range(0, 9, 2), on_next=on_next, on_execute=execute, per_block=per_block)
    builder = new_builder(0, 8)
    if interval is not None:
        builder.set_observe_all_interval(interval)
    builder.add_tx_generator(calls)
    builder.add_protocol(Protocol(calls))
    return calls.results, builder.build()


def head(text):
    """A warning's text before its first failure."""
    return text.split(":")[0]


def warned(call):
    """What call() returns, and the texts of the warnings it issued (each a RuntimeWarning from this file)."""
    with warnings.catch_warnings(record=True) as seen:
        warnings.simplefilter("always")
        result = call()
    assert all(w.category is RuntimeWarning and w.filename == __file__ for w in seen), seen
    return result, [str(w.message) for w in seen]


@pytest.mark.parametrize("method", ["run", "run_with_gil", "run_to_dict"])
def test_a_run_warns_at_its_first_failing_block_and_once_more_for_the_rest(method):
    executed, simulator = simulator_failing_at({2, 4, 6})
    _, texts = warned(getattr(simulator, method))
    assert len(texts) == 2
    assert re.fullmatch("1 transaction failed at block 2: " + FIRST + ".*", texts[0], re.S), texts[0]
    assert re.fullmatch(r"2 more transactions failed between blocks 4 and 6 \(each is logged at the warn "
                        r"level\); the first: .*ValueError: boom at 4.*", texts[1], re.S), texts[1]
    assert executed == [0, 8]  # the run went on past them
    assert warned(getattr(simulator, method))[1] == []  # over: nothing more failed


def test_results_stay_as_they_are():
    _, quiet = simulator_failing_at(set())
    _, failing = simulator_failing_at({2, 4, 6})
    expected = quiet.run_to_dict()
    result, texts = warned(failing.run_to_dict)
    assert result == expected and len(texts) == 2


def test_each_step_of_an_iteration_warns_of_its_own():
    _, simulator = simulator_failing_at({2, 4, 6}, interval=3)
    steps = [warned(lambda: next(simulator, None)) for _ in range(4)]
    assert [step and step.block for step, _ in steps] == [0, 3, 6, None]
    texts = [texts for _, texts in steps]
    assert texts[0] == texts[3] == []
    assert len(texts[1]) == 1 and re.fullmatch("1 transaction failed at block 2: " + FIRST + ".*", texts[1][0], re.S)
    assert [head(text) for text in texts[2]] == ["1 transaction failed at block 4",
                                                 "1 more transaction failed at block 6"]


def test_repeated_calls_each_warn():
    """The same failure at the same line in two runs: Python's default filter shows both."""
    texts = []
    for _ in range(2):
        _, simulator = simulator_failing_at({2})
        with warnings.catch_warnings(record=True) as seen:
            warnings.simplefilter("default")
            simulator.run()
        texts += [str(w.message) for w in seen]
    assert len(texts) == 2 and texts[0] == texts[1]


def test_no_failure_no_warning():
    _, simulator = simulator_failing_at(set())
    assert warned(simulator.run)[1] == []


def test_several_failures_in_one_block_are_counted_there():
    _, simulator = simulator_failing_at({2}, per_block=3)
    _, texts = warned(simulator.run)
    assert len(texts) == 1
    assert re.fullmatch(r"3 transactions failed at block 2 \(each is logged at the warn level\); the first: "
                        + FIRST + ".*", texts[0], re.S), texts[0]


@pytest.mark.parametrize("method", ["run", "run_to_dict"])
def test_the_warning_turned_into_an_error_stops_the_call_at_its_block(method):
    executed, simulator = simulator_failing_at({2, 6})
    with warnings.catch_warnings():
        warnings.simplefilter("error", RuntimeWarning)
        with pytest.raises(RuntimeWarning, match="^1 transaction failed at block 2: "):
            getattr(simulator, method)()
        assert executed == [0]  # blocks after the failing one were not worked
        with pytest.raises(RuntimeWarning, match="^1 transaction failed at block 6: "):
            getattr(simulator, method)()  # a later run goes on from the next block
        assert executed == [0, 4]
        getattr(simulator, method)()
    assert executed == [0, 4, 8]


def next_fails_at_6(clock, state, metrics):
    if clock.current_block() == 6:
        raise ValueError("generator broke")


def test_a_run_that_fails_raises_its_own_error_after_the_warnings():
    _, simulator = simulator_failing_at({2, 4}, on_next=next_fails_at_6)
    with warnings.catch_warnings(record=True) as seen:
        warnings.simplefilter("always")
        with raises_module_error("SimulatorError"):
            simulator.run()
    assert [head(str(w.message)) for w in seen] == ["1 transaction failed at block 2",
                                                    "1 more transaction failed at block 4"]

    # Turned into an error, the last warning cannot hide the run's own error: it is chained to it.
    _, simulator = simulator_failing_at({2, 4}, on_next=next_fails_at_6)
    with warnings.catch_warnings(record=True) as seen:
        warnings.simplefilter("always")
        warnings.filterwarnings("error", message="1 more", category=RuntimeWarning)
        with raises_module_error("SimulatorError") as raised:
            simulator.run()
    assert [head(str(w.message)) for w in seen] == ["1 transaction failed at block 2"]
    assert isinstance(raised.value.__context__, RuntimeWarning)
    assert head(str(raised.value.__context__)) == "1 more transaction failed at block 4"


# ---- fees not charged

ALICE = "0x1b1B569BC799682257848A97973a27aB021a4CA1"  # the address of the actor "alice"


class AliceCalls(Calls):
    """Calls whose requests are alice's."""

    def next(self, clock, state, metrics):
        requests, later = super().next(clock, state, metrics)
        return [ombrelix.TxRequest("p", "calls", ALICE, tx.payload) for tx in requests], later


def paying_alice(fee, failing=()):
    """Blocks 0 to 8, one request of alice's at each even block (those at a block of `failing` fail), each
    paying `fee` when it succeeds; alice holds 10 USDC. Returns alice's USDC units at each even block before
    its request, and the simulator."""

    def execute(clock, state, tx):
        if clock.current_block() in failing:
            raise ValueError(f"boom at {clock.current_block()}")

    def balance(clock, state, metrics):
        return state.get_wallet(ALICE).get_balance_of("USDC")

    calls = AliceCalls(range(0, 9, 2), on_next=balance, on_execute=execute)
    builder = new_builder(0, 8)
    builder.set_fee_model("p", fee)
    builder.add_actor(ombrelix.ActorBuilder("alice").with_balance("USDC", 10))
    builder.add_tx_generator(calls)
    builder.add_protocol(Protocol(calls))
    return calls.results, builder.build()


UNCOVERED = f"6 USDC from {ALICE}: the balance of 4 USDC cannot cover it"


@pytest.mark.parametrize("method", ["run", "run_to_dict"])
def test_fees_the_balance_cannot_cover_warn_at_their_first_block_and_once_more_for_the_rest(method):
    results, simulator = paying_alice(ombrelix.fee.FeeModel.constant(6.0))
    _, texts = warned(getattr(simulator, method))
    assert texts == ["1 fee could not be charged at block 2: " + UNCOVERED,
                     "3 more fees could not be charged between blocks 4 and 8 (each is logged at the warn level); "
                     "the first: " + UNCOVERED]
    assert [units for units in results if units is not None] == [10_000_000] + [4_000_000] * 4  # nothing charged


def test_fees_and_failed_transactions_are_warned_of_apart():
    _, simulator = paying_alice(ombrelix.fee.FeeModel.constant(6.0), failing={2, 6})
    _, texts = warned(simulator.run)
    assert [head(text) for text in texts] == ["1 transaction failed at block 2", "1 fee could not be charged at block 4",
                                              "1 more transaction failed at block 6",
                                              "1 more fee could not be charged at block 8"]
    assert texts[1] == "1 fee could not be charged at block 4: " + UNCOVERED


def test_the_fee_warning_turned_into_an_error_stops_the_call_at_its_block():
    results, simulator = paying_alice(ombrelix.fee.FeeModel.constant(6.0))
    with warnings.catch_warnings():
        warnings.simplefilter("error", RuntimeWarning)
        with pytest.raises(RuntimeWarning, match="^1 fee could not be charged at block 2: "):
            simulator.run()
        assert len(results) == 4  # blocks 0 and 2, each asked and executed: block 4 was not worked


@pytest.mark.parametrize("fee, why", [
    (ombrelix.fee.FeeModel.constant(float("nan")), "NaN USDC from {}: the amount is not a finite number"),
    (ombrelix.fee.FeeModel.constant(-1.0), "-1 USDC from {}: the amount is negative"),
    (ombrelix.fee.FeeModel.constant(1.0, "WETH"), "1 WETH from {}: the sender's wallet has no metadata for WETH"),
    # named as it would be charged, the gas fee's exact decimal, not its double's 12.600000000000001
    (ombrelix.fee.FeeModel.gas(21000, ombrelix.fee.GasPriceModel.constant(300.0), 2000.0, "USDC"),
     "12.6 USDC from {}: the balance of 10 USDC cannot cover it"),
], ids=["not finite", "negative", "no metadata", "gas"])
def test_a_fee_that_cannot_be_charged_says_why(fee, why):
    results, simulator = paying_alice(fee)
    _, texts = warned(simulator.run)
    assert texts[0] == "1 fee could not be charged at block 0: " + why.format(ALICE)
    assert texts[1].startswith("4 more fees could not be charged between blocks 2 and 8 ")
    assert [units for units in results if units is not None] == [10_000_000] * 5


def test_a_fee_in_a_token_without_metadata_is_logged():
    code = ("import ombrelix, test_failed_transactions as t\n"
            "ombrelix.activate_log()\n"
            "t.paying_alice(ombrelix.fee.FeeModel.constant(1.0, 'WETH'))[1].run()")
    env = dict(os.environ, OMBRELIX_LOG="warn", NO_COLOR="1",
               PYTHONPATH=os.pathsep.join([os.path.dirname(__file__), os.environ.get("PYTHONPATH", "")]))
    out = subprocess.run([sys.executable, "-W", "ignore", "-c", code], capture_output=True, text=True, env=env,
                         check=True).stdout
    lines = [line for line in out.splitlines() if "simulator::simulator" in line]
    assert len(lines) == 5
    assert all(line.endswith(f"Fee of 1 WETH not charged to {ALICE}: the sender's wallet has no metadata for WETH")
               for line in lines), lines
