"""A request from a source that is no actor's name, run for a sender without a wallet, trades for nobody (a misspelt
actor's name, likely): each call that steps a simulator warns of it with a RuntimeWarning, once per source, naming
the source and its protocol. Walletless trading by choice says nothing: a sender with a wallet, an actor's name as
the source, a payload's own `from`, the built-in arbitrageur."""
import copy
import pathlib
import warnings

import pytest

import ombrelix
from simulation_run import pool_builder

OUTSIDER = "0x00000000000000000000000000000000000000aa"  # no wallet in these runs
ARBITRAGE = (pathlib.Path(__file__).parents[2] / "examples" / "arbitrage.yaml").read_text()


def address(name):
    """The address of the actor `name`, whether or not there is one."""
    return ombrelix.TxRequest.new_random("pool", name, None).sender


def unpaid(source):
    return (f"Requests from {source} ran on pool without a wallet paying: {source} is no actor's name and its "
            f"sender {address(source)} has no wallet")


class Sends:
    """At every block, a swap of 1 USDC from each (source, sender) of `requests` (sender None: the source's
    address), acting for `acting_for` when given (the payload's `from`)."""

    def __init__(self, requests, acting_for=None):
        self.requests, self.acting_for = requests, acting_for

    def id(self):
        return "sends"

    def next(self, clock, state, metrics):
        args = {"amount1_in": 1} | ({"from": self.acting_for} if self.acting_for else {})
        payload = {"name": "swap", "args": args}
        sent = [ombrelix.TxRequest("pool", source, sender or address(source), payload) for source, sender in self.requests]
        return sent, clock.current_block() + 1


def simulator(*requests, acting_for=None):
    """Blocks 0 to 10 of a pool, observed every 5; the actor alice holds 1000 USDC."""
    builder = pool_builder()
    builder.add_actor(ombrelix.ActorBuilder("alice").with_balance("USDC", 1000).with_balance("WETH", 0))
    builder.add_tx_generator(Sends(requests, acting_for))
    builder.set_observe_all_interval(5)
    return builder.build()


def warned(call):
    """What call() returns, and the texts of the RuntimeWarnings it issued."""
    with warnings.catch_warnings(record=True) as seen:
        warnings.simplefilter("always")
        result = call()
    return result, [str(w.message) for w in seen if w.category is RuntimeWarning]


MISSPELT = (("alcie", None), ("alice", None), ("bbo", None))


@pytest.mark.parametrize("method", ["run", "run_to_dict"])
def test_a_call_warns_once_per_source_that_no_wallet_paid_for(method):
    run = simulator(*MISSPELT)
    assert warned(getattr(run, method))[1] == [unpaid("alcie"), unpaid("bbo")]


def test_each_step_of_an_iteration_warns_of_its_own():
    run = simulator(*MISSPELT)
    steps = [warned(lambda: next(run, None)) for _ in range(4)]
    assert [step and step.block for step, _ in steps] == [0, 5, 10, None]
    assert [texts for _, texts in steps] == [[unpaid("alcie"), unpaid("bbo")]] * 3 + [[]]


@pytest.mark.parametrize("requests, acting_for", [
    ((("alice", OUTSIDER),), None),                 # an actor's name, whatever its sender
    ((("my_strategy", address("alice")),), None),  # a sender with a wallet
    ((("alice", None),), OUTSIDER),                 # a payload acting for an address without a wallet
    ((("outsiders", OUTSIDER),), OUTSIDER),         # the same from nobody's wallet
], ids=["actor's name", "sender's wallet", "payload's from", "nobody's from"])
def test_walletless_trading_by_choice_says_nothing(requests, acting_for):
    result, texts = warned(simulator(*requests, acting_for=acting_for).run_to_dict)
    assert texts == []
    prices = result["pool.dex_spot"]["values"]
    assert prices[0] != prices[-1]  # the swaps went through


def test_the_arbitrageur_says_nothing():
    """Its swaps come from "Arb" and an account without a wallet, by design."""
    result, texts = warned(ombrelix.SimulatorConfig.from_yaml(ARBITRAGE).build().run_to_dict)
    assert texts == []
    assert result["univ3_weth_usdc_500.total_volume_numeraire"]["values"][-1] > 0  # it traded


def test_a_fork_and_a_restored_copy_warn_again():
    base = simulator(("alcie", None))
    assert warned(lambda: next(base))[1] == [unpaid("alcie")]
    fork = copy.deepcopy(base)
    restored = ombrelix.Simulator.from_json(base.to_json(), allow_pickle=True)
    for run in (fork, restored, base):
        assert warned(run.run)[1] == [unpaid("alcie")]


def test_the_warning_turned_into_an_error_stops_the_call_and_its_observations_come_back():
    expected, _ = warned(simulator(("alcie", None)).run_to_dict)
    run = simulator(("alcie", None))
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        with pytest.raises(RuntimeWarning, match="^Requests from alcie ran on pool without a wallet paying: "):
            run.run_to_dict()  # at the end of block 0, once it was observed
    assert warned(run.run_to_dict) == (expected, [unpaid("alcie")])

    run = simulator(("alcie", None))
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        with pytest.raises(RuntimeWarning, match="^Requests from alcie "):
            next(run)
        assert next(run).block == 0  # the observation the raising step made; no block worked
