"""A fork (copy.deepcopy) or a saved and restored simulator goes on as the original would have: the fee model,
the metrics the actors require, the requests queued through an actor's handle and the links between the
Python objects the run holds all carry over."""
import copy
import io
import json
import re

import pytest

import ombrelix
from module_errors import raises_module_error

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


class Slip:
    """A request's payload: a Python object the run holds."""


class Depositor:
    """Sends alice's deposit to its vault every block (with `slip` as its payload) and logs, as the block begins,
    alice's USDC and the deposits its vault has seen."""

    def __init__(self, vault, slip):
        self.vault, self.slip, self.log = vault, slip, []
        vault.depositor = self

    def id(self):
        return "depositor"

    def next(self, clock, state, metrics):
        self.log.append((state.get_wallet(ALICE).get_balance_of("USDC"), self.vault.deposits))
        return ([ombrelix.TxRequest("p", "depositor", ALICE, self.slip)], clock.current_block() + 1)


def stopped_midway(slip=None):
    """A run of blocks 0 to 20 that keeps only alice's metric and charges 6 USDC a request, stepped to its
    second observation, with three of alice's requests queued through her handle; every request's payload is
    `slip`."""
    time = ombrelix.SimulationTime.block_range(0, 20, False)
    spot = ombrelix.SpotOracleBuilder("USDC")
    spot.add_gbm_process(1, time, "WETH/USDC", 2000.0, 0.0, 0.8)
    builder = ombrelix.SimulatorBuilder(time, ombrelix.SharedStateBuilder(spot))
    builder.set_collect_all_observables(False)
    builder.set_observe_all_interval(3)
    builder.set_fee_model("p", ombrelix.fee.FeeModel.constant(6.0))
    vault = Vault()
    builder.add_protocol(vault)
    builder.add_tx_generator(Depositor(vault, slip))
    alice = builder.add_actor(ombrelix.ActorBuilder("alice").with_balance("USDC", 700).require_metrics([MARKET]))
    simulator = builder.build()
    steps = iter(simulator)
    next(steps), next(steps)
    alice.submit_txs([ombrelix.TxRequest("p", "alice", ALICE, slip)] * 3)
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


def test_the_first_reference_holds_one_picklers_stream_of_the_objects_in_document_order():
    import dill

    slip = Slip()
    simulator = stopped_midway(slip)
    vault = simulator.get_py_protocol("p")
    stream = io.BytesIO()
    pickler = dill.Pickler(stream)
    for held in (vault.depositor, slip, vault):
        pickler.dump(held)
    table = json.dumps(list(stream.getvalue()), separators=(",", ":"))
    references = re.findall(r'\{"(?:table":\[[0-9,]*\],")?place":[0-9]+\}', simulator.to_json())
    assert references == [f'{{"table":{table},"place":0}}'] + ['{"place":1}'] * 3 + ['{"place":2}']


def pickled_references(value):
    """The held objects' references of a saved document, in document order."""
    if isinstance(value, dict):
        if "place" in value:
            yield value
        for inner in value.values():
            yield from pickled_references(inner)
    elif isinstance(value, list):
        for inner in value:
            yield from pickled_references(inner)


def test_a_document_with_each_object_pickled_on_its_own_still_reads():
    import dill

    document = json.loads(stopped_midway().to_json())
    references = list(pickled_references(document))
    stream = io.BytesIO(bytes(references[0]["table"]))
    unpickler, table = dill.Unpickler(stream), []
    while stream.tell() < len(stream.getvalue()):
        table.append(unpickler.load())
    alone = [list(dill.dumps(table[reference["place"]])) for reference in references]
    text = json.dumps(document)
    for reference, pickle in zip(references, alone):
        text = text.replace(json.dumps(reference), json.dumps(pickle), 1)
    restored = ombrelix.Simulator.from_json(text, allow_pickle=True)
    assert restored.get_py_protocol("p").deposits == 4


@pytest.mark.parametrize("change, message", [
    (lambda refs: refs[1].update(place=99), "no pickled object at place 99: the table holds 3"),
    (lambda refs: refs[0].pop("table"), "a pickled object's place before the table of pickled objects"),
    (lambda refs: refs[1].update(table=refs[0]["table"]), "a second table of pickled objects"),
    (lambda refs: refs[1].update(shelf=1), "`table` or `place`"),
])
def test_a_broken_reference_to_a_pickled_object_is_refused(change, message):
    document = json.loads(stopped_midway().to_json())
    change(list(pickled_references(document)))
    with raises_module_error("JsonError", match=re.escape(message)):
        ombrelix.Simulator.from_json(json.dumps(document), allow_pickle=True)
    with raises_module_error("JsonError", match="pickle"):
        ombrelix.Simulator.from_json(json.dumps(document))


def test_an_object_that_does_not_pickle_fails_the_save_by_name():
    simulator = stopped_midway()
    simulator.get_py_protocol("p").pending = (block for block in range(3))
    with raises_module_error("JsonError", match="^Error json: Error binding: TypeError: cannot pickle 'generator' object"):
        simulator.to_json()
    assert next(iter(simulator)).block == 6  # the run goes on
