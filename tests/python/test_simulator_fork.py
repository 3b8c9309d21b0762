"""A fork (copy.deepcopy) or a saved and restored simulator goes on as the original would have: the fee model,
the metrics the actors require, the requests queued through an actor's handle and the links between the
Python objects the run holds all carry over."""
import copy

import pytest

import ombrelix

ALICE = ombrelix.TxRequest.new_random("p", "alice", None).sender
MARKET = 'common.market_spot:{pair="WETH/USDC"}'


class Vault:
    """Protocol "p": counts the deposits it executes."""

    def __init__(self):
        self.deposits, self.depositor = 0, None

    def id(self):
        return "p"

    def build_tx_payload(self, source, sender, args):
        return ombrelix.TxRequest("p", source, sender, args)

    def execute_tx(self, clock, state, tx):
        self.deposits += 1


class Depositor:
    """Sends alice's deposit to its vault every block and logs, as the block begins, alice's USDC and the
    deposits its vault has seen."""

    def __init__(self, vault):
        self.vault, self.log = vault, []
        vault.depositor = self

    def id(self):
        return "depositor"

    def next(self, clock, state, metrics):
        self.log.append((state.get_wallet(ALICE).get_balance_of("USDC"), self.vault.deposits))
        return ([ombrelix.TxRequest("p", "depositor", ALICE, None)], clock.current_block() + 1)


def stopped_midway():
    """A run of blocks 0 to 20 that keeps only alice's metric and charges 6 USDC a request, stepped to its
    second observation, with three of alice's requests queued through her handle."""
    time = ombrelix.SimulationTime.block_range(0, 20, False)
    spot = ombrelix.SpotOracleBuilder("USDC")
    spot.add_gbm_process(1, time, "WETH/USDC", 2000.0, 0.0, 0.8)
    builder = ombrelix.SimulatorBuilder(time, ombrelix.SharedStateBuilder(spot))
    builder.set_collect_all_observables(False)
    builder.set_observe_all_interval(3)
    builder.set_fee_model("p", ombrelix.fee.FeeModel.constant(6.0))
    vault = Vault()
    builder.add_protocol(vault)
    builder.add_tx_generator(Depositor(vault))
    alice = builder.add_actor(ombrelix.ActorBuilder("alice").with_balance("USDC", 700).require_metrics([MARKET]))
    simulator = builder.build()
    steps = iter(simulator)
    next(steps), next(steps)
    alice.submit_txs([ombrelix.TxRequest("p", "alice", ALICE, None)] * 3)
    return simulator


def outcome(simulator):
    observed = simulator.run_to_dict()
    return observed, simulator.get_py_protocol("p").depositor.log


FORKS = {
    "deepcopy": copy.deepcopy,
    "saved": lambda simulator: ombrelix.Simulator.from_json(simulator.to_json(), allow_pickle=True),
}


@pytest.mark.parametrize("fork", FORKS.values(), ids=FORKS.keys())
def test_a_fork_goes_on_as_the_original(fork):
    expected_observed, expected_log = outcome(stopped_midway())
    assert list(expected_observed) == [MARKET]
    # As block 20 begins: the deposits of blocks 0 to 19 and the 3 queued requests, at 6 USDC each.
    assert expected_log[-1] == ((700 - 23 * 6) * 10**6, 23)
    assert outcome(fork(stopped_midway())) == (expected_observed, expected_log)


def test_a_deep_copy_shares_the_actors_queues():
    original = stopped_midway()
    copied = copy.deepcopy(original)
    _, copied_log = outcome(copied)
    _, original_log = outcome(original)
    # The queued requests were handed out once, to the copy that asked first.
    assert copied_log[-1][0] + 3 * 6 * 10**6 == original_log[-1][0]


def test_a_saved_run_keeps_one_object_held_in_two_places():
    simulator = stopped_midway()
    restored = ombrelix.Simulator.from_json(simulator.to_json(), allow_pickle=True)
    vault = restored.get_py_protocol("p")
    assert vault.depositor.vault is vault
    restored.run()
    assert vault.deposits == vault.depositor.log[-1][1] + 1 == 24
