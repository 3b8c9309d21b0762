"""A fork (copy.deepcopy) or a saved and restored simulator goes on as the original would have: the fee model,
the metrics the actors require, the requests queued through an actor's handle and the links between the
Python objects the run holds all carry over; an object that refers to the simulator refers to the fork. A fork
made while the actors' shared queues hold requests warns of them."""
import copy
import io
import json
import re
import warnings

import pytest

import ombrelix
from module_errors import raises_module_error
from simulation_run import new_builder

ALICE = ombrelix.TxRequest.new_random("p", "alice", None).sender
MARKET = 'common.market_spot:{pair="WETH/USDC"}'


class Vault:
    """Protocol "p": counts the deposits it executes and keeps the slips that came with them."""

    def __init__(self):
        self.deposits, self.depositor, self.slips = 0, None, []

    def id(self):
        return "p"

    def build_tx_payload(self, source, sender, args):
        return ombrelix.TxRequest("p", source, sender, args)

    def execute_tx(self, clock, state, tx):
        self.deposits += 1
        if tx.payload is not None:
            self.slips.append(tx.payload)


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


class Interrupter:
    """Generator "interrupter", asked after the depositor: raises KeyboardInterrupt once, as block 7 begins."""

    def __init__(self):
        self.armed = True

    def id(self):
        return "interrupter"

    def next(self, clock, state, metrics):
        if clock.current_block() == 7 and self.armed:
            self.armed = False
            raise KeyboardInterrupt
        return ([], clock.current_block() + 1)


def stopped_midway(slip=None, *more_generators, queued=3):
    """A run of blocks 0 to 20 that keeps only alice's metric and charges 6 USDC a request, stepped to its
    second observation, with `queued` requests of alice's queued through her handle; every request's payload is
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
    for generator in more_generators:
        builder.add_tx_generator(generator)
    alice = builder.add_actor(ombrelix.ActorBuilder("alice").with_balance("USDC", 700).require_metrics([MARKET]))
    simulator = builder.build()
    steps = iter(simulator)
    next(steps), next(steps)
    alice.submit_txs([ombrelix.TxRequest("p", "alice", ALICE, slip)] * queued)
    return simulator


def stopped_inside_a_block():
    """stopped_midway's run with one slip, interrupted in block 7 after the depositor answered: a saved copy holds
    that answer, under a key that sorts before the generators'."""
    simulator = stopped_midway(Slip(), Interrupter())
    with pytest.raises(KeyboardInterrupt):
        simulator.run()
    return simulator


def outcome(simulator):
    observed = simulator.run_to_dict()
    return observed, simulator.get_py_protocol("p").depositor.log


def shared_queues_text(queued):
    requests, them = ("1 request", "it") if queued == 1 else (f"{queued} requests", "them")
    return (f"Simulator forked while its actors' queues hold {requests}: the queues are shared, and the first "
            f"simulator to run takes {them}")


def forked(simulator):
    """copy.deepcopy of a simulator whose actors' queues hold 3 requests, which it warns of."""
    with pytest.warns(RuntimeWarning, match=f"^{re.escape(shared_queues_text(3))}$"):
        return copy.deepcopy(simulator)


FORKS = {
    "deepcopy": forked,
    "saved": lambda simulator: ombrelix.Simulator.from_json(simulator.to_json(), allow_pickle=True),
}


@pytest.mark.parametrize("fork", FORKS.values(), ids=FORKS.keys())
def test_a_fork_goes_on_as_the_original(fork):
    expected_observed, expected_log = outcome(stopped_midway())
    assert list(expected_observed) == [MARKET]
    # As block 20 begins: the deposits of blocks 0 to 19 and the 3 queued requests, at 6 USDC each.
    assert expected_log[-1] == ((700 - 23 * 6) * 10**6, 23)
    assert outcome(fork(stopped_midway())) == (expected_observed, expected_log)


class FailingObserver:
    """An observable generator whose observation fails once, at block 3, after the block's requests ran."""

    def __init__(self):
        self.armed = True

    def id(self):
        return "failing"

    def next(self, clock, state, metrics):
        return ([], clock.current_block() + 1)

    def register(self, registration):
        pass

    def describe(self, registry):
        return ombrelix.ObservableDescription([], [], [])

    def observe(self, requested, clock, state):
        if self.armed and clock.current_block() == 3:
            self.armed = False
            raise ValueError("observer down")
        return {}


@pytest.mark.parametrize("fork", [copy.deepcopy, FORKS["saved"]], ids=FORKS.keys())
def test_a_run_stopped_by_an_error_stays_stopped_in_a_fork(fork):
    time = ombrelix.SimulationTime.block_range(0, 10, False)
    builder = ombrelix.SimulatorBuilder(time, ombrelix.SharedStateBuilder(ombrelix.SpotOracleBuilder("USDC")))
    builder.set_fee_model("p", ombrelix.fee.FeeModel.constant(1.0))
    vault = Vault()
    builder.add_protocol(vault)
    builder.add_tx_generator(Depositor(vault, None))
    builder.add_tx_generator(FailingObserver())
    builder.add_actor(ombrelix.ActorBuilder("alice").with_balance("USDC", 100))
    builder.set_observe_all_interval(1)
    simulator = builder.build()
    with raises_module_error("SimulatorError", "observer down"):
        simulator.run()
    stopped = "Simulator stopped after an error at block 3: "
    copied = fork(simulator)
    for run in (simulator, copied):
        with raises_module_error("SimulatorError", stopped):
            run.run()
    # Blocks 0 to 3 ran once: four deposits, four fees.
    copied_vault = copied.get_py_protocol("p")
    assert (vault.deposits, copied_vault.deposits) == (4, 4)
    assert copied_vault.depositor.log[-1] == ((100 - 3) * 10**6, 3)


def test_a_deep_copy_shares_the_actors_queues():
    slip = Slip()
    original = stopped_midway(slip)
    copied = forked(original)
    _, copied_log = outcome(copied)
    _, original_log = outcome(original)
    # The queued requests were handed out once, to the copy that asked first.
    assert copied_log[-1][0] + 3 * 6 * 10**6 == original_log[-1][0]
    # Their payload is the caller's own object there, not the copy of it that the copy's generator sends.
    vault = copied.get_py_protocol("p")
    assert vault.depositor.slip is not slip
    assert [s for s in vault.slips if s is not vault.depositor.slip] == [slip] * 3


class Keeper:
    """A generator that keeps a simulator."""

    def __init__(self, simulator=None):
        self.simulator = simulator

    def id(self):
        return "keeper"

    def next(self, clock, state, metrics):
        return [], None


def keeping(keeper):
    builder = new_builder()
    builder.add_tx_generator(keeper)
    return builder.build()


def caught_warnings(call):
    """The warnings `call` issues: (category, text, file it is attributed to)."""
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        call()
    return [(w.category, str(w.message), w.filename) for w in caught]


def holding(simulator, queued):
    """stopped_midway's run with `queued` requests, whose generator "keeper" holds `simulator`."""
    return stopped_midway(None, Keeper(simulator), queued=queued)


def quiet_fork(simulator):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        return copy.deepcopy(simulator)


def with_its_fork(queued):
    simulator = stopped_midway(queued=queued)
    return [simulator, quiet_fork(simulator)]


def holding_and_held(held_queued, queued):
    held = stopped_midway(queued=held_queued)
    return [holding(held, queued=queued), held]


def holding_its_fork(queued):
    keeper = Keeper()
    simulator = stopped_midway(None, keeper, queued=queued)
    keeper.simulator = quiet_fork(simulator)
    return simulator


SHARED_QUEUES = {
    "one request": (lambda: stopped_midway(queued=1), [1]),
    "requests": (lambda: stopped_midway(queued=3), [3]),
    # A fork tells of the simulators it copies along in its own warning.
    "a held simulator": (lambda: holding(stopped_midway(queued=4), queued=2), [6]),
    "only a held simulator's": (lambda: holding(stopped_midway(queued=4), queued=0), [4]),
    "held in a held one": (lambda: holding(holding(stopped_midway(queued=1), queued=4), queued=2), [7]),
    # A queue reached twice (a simulator and its fork share theirs) is told of once.
    "with its fork": (lambda: with_its_fork(2), [2]),
    "holding its fork": (lambda: holding_its_fork(2), [2]),
    "a held one reached again": (lambda: holding_and_held(4, queued=2), [6]),
    # Simulators reached one after another: each tells of the queues not told of before it.
    "one after another": (lambda: [stopped_midway(queued=2), stopped_midway(queued=4)], [2, 4]),
    "the second one's": (lambda: [stopped_midway(queued=0), stopped_midway(queued=4)], [4]),
}


@pytest.mark.parametrize("arrangement", SHARED_QUEUES)
def test_a_fork_warns_of_every_shared_queue_once(arrangement):
    copied, told = SHARED_QUEUES[arrangement]
    value = copied()
    expected = [(RuntimeWarning, shared_queues_text(requests), __file__) for requests in told]
    assert caught_warnings(lambda: copy.deepcopy(value)) == expected


def test_a_fork_past_the_block_that_took_the_queued_requests_says_nothing():
    simulator = stopped_midway()
    next(iter(simulator))
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        copy.deepcopy(simulator)


def raise_when_shown(*args):
    raise RuntimeError("shown")


REFUSALS = {
    "error": (lambda: warnings.simplefilter("error"), RuntimeWarning),
    "showwarning": (lambda: setattr(warnings, "showwarning", raise_when_shown), RuntimeError),
}
SHARED_QUEUES_TOLD = "ombrelix.Simulator: shared queues told"


@pytest.mark.parametrize("refusal", REFUSALS)
def test_a_fork_refused_by_its_warning_is_taken_out_of_the_memo(refusal):
    refuse, raised = REFUSALS[refusal]
    held = stopped_midway(queued=4)
    simulator, memo = holding(held, queued=2), {}
    with warnings.catch_warnings():
        warnings.simplefilter("always")
        refuse()
        with pytest.raises(raised):
            copy.deepcopy(simulator, memo)
    # Neither the fork nor the one made along with it is handed out, and no queue counts as told of.
    assert id(simulator) not in memo and id(held) not in memo and SHARED_QUEUES_TOLD not in memo
    assert caught_warnings(lambda: copy.deepcopy(held, memo)) == [(RuntimeWarning, shared_queues_text(4), __file__)]
    assert caught_warnings(lambda: copy.deepcopy(simulator, memo)) == [
        (RuntimeWarning, shared_queues_text(2), __file__)]


class Uncopiable(Keeper):
    """A generator asked after the keeper, whose deepcopy raises."""

    def id(self):
        return "uncopiable"

    def __deepcopy__(self, memo):
        raise ValueError("not copied")


def test_a_fork_that_fails_takes_the_forks_made_within_it_out_of_the_memo():
    held = stopped_midway(queued=4)
    simulator, memo = stopped_midway(None, Keeper(held), Uncopiable(), queued=2), {}
    with pytest.raises(ValueError, match="^not copied$"):
        copy.deepcopy(simulator, memo)
    assert id(simulator) not in memo and id(held) not in memo and SHARED_QUEUES_TOLD not in memo
    assert caught_warnings(lambda: copy.deepcopy(held, memo)) == [(RuntimeWarning, shared_queues_text(4), __file__)]


def test_a_fork_warning_turned_into_an_error_is_raised_in_place_of_the_fork():
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        with pytest.raises(RuntimeWarning, match=f"^{re.escape(shared_queues_text(3))}$"):
            copy.deepcopy(stopped_midway())


def test_an_object_that_refers_to_the_simulator_refers_to_the_fork():
    keeper = Keeper()
    simulator = keeping(keeper)
    keeper.simulator = simulator
    fork, fork_keeper = copy.deepcopy([simulator, keeper])
    assert fork_keeper is not keeper
    assert fork_keeper.simulator is fork and keeper.simulator is simulator


class Runner(Keeper):
    """A generator whose copy runs the copy of its simulator."""

    def __deepcopy__(self, memo):
        copy.deepcopy(self.simulator, memo).run()


def test_the_fork_is_out_of_reach_until_it_is_made():
    runner = Runner()
    simulator = keeping(runner)
    runner.simulator, memo = simulator, {}
    with pytest.raises(RuntimeError, match="^Already borrowed$"):
        copy.deepcopy(simulator, memo)
    assert id(simulator) not in memo  # a later copy with the same memo makes a fork of its own
    assert next(iter(simulator)).block == 0


class Token:
    pass


class Ledger:
    """Protocol "p": keeps a token, and the payloads it executes."""

    def __init__(self):
        self.token, self.executed = Token(), []

    def id(self):
        return "p"

    def build_tx_payload(self, source, sender, args):
        return ombrelix.TxRequest("p", source, sender, args)

    def execute_tx(self, clock, state, tx):
        self.executed.append(tx.payload)


class Saver(Keeper):
    """A generator whose copy saves its simulator first."""

    def __deepcopy__(self, memo):
        copied = Saver(self.simulator)
        copied.saved = self.simulator.to_json()
        return copied


def test_a_copy_that_saves_another_simulator_leaves_that_one_whole():
    ledger = Ledger()
    builder = new_builder()
    builder.add_protocol(ledger)
    alice = builder.add_actor(ombrelix.ActorBuilder("alice"))
    other = builder.build()
    alice.submit_tx(ombrelix.TxRequest("p", "alice", ALICE, ledger.token))
    saver = Saver(other)
    _, copied_saver = copy.deepcopy([keeping(saver), saver])
    restored = ombrelix.Simulator.from_json(copied_saver.saved, allow_pickle=True)
    restored.run()
    restored_ledger = restored.get_py_protocol("p")
    assert len(restored_ledger.executed) == 1 and restored_ledger.executed[0] is restored_ledger.token


def test_a_saved_run_keeps_one_object_held_in_two_places():
    simulator = stopped_midway()
    restored = ombrelix.Simulator.from_json(simulator.to_json(), allow_pickle=True)
    vault = restored.get_py_protocol("p")
    assert vault.depositor.vault is vault
    restored.run()
    assert vault.deposits == vault.depositor.log[-1][1] + 1 == 24


def with_keys_reversed(value):
    if isinstance(value, dict):
        return {key: with_keys_reversed(inner) for key, inner in reversed(value.items())}
    if isinstance(value, list):
        return [with_keys_reversed(inner) for inner in value]
    return value


KEY_ORDERS = {
    "as written": json.dumps,
    "sorted": lambda document: json.dumps(document, sort_keys=True),
    "reversed": lambda document: json.dumps(with_keys_reversed(document)),
}


@pytest.mark.parametrize("order", ["sorted", "reversed"])
def test_a_saved_run_reads_with_its_keys_in_any_order(order):
    text = stopped_inside_a_block().to_json()
    as_written = ombrelix.Simulator.from_json(text, allow_pickle=True)
    reordered = ombrelix.Simulator.from_json(KEY_ORDERS[order](json.loads(text)), allow_pickle=True)
    # Every map of the run is held and written in the order of its keys, whatever order it was read in.
    assert reordered.to_json() == as_written.to_json() == text
    vault = reordered.get_py_protocol("p")
    assert vault.depositor.vault is vault
    assert outcome(reordered) == outcome(as_written)
    assert len(vault.slips) == vault.deposits and all(slip is vault.depositor.slip for slip in vault.slips)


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


class Counted:
    """A payload that counts its unpicklings."""

    unpickled = 0

    def __init__(self):
        self.mark = 1

    def __setstate__(self, state):
        Counted.unpickled += 1
        self.__dict__.update(state)


def test_a_pickle_on_its_own_is_unpickled_once_in_a_document_read_twice():
    import dill

    document = json.loads(stopped_midway(Slip()).to_json())
    queued = document["inner"]["generators"][1]["CoreObservables"]["actors"][0]["pending_txs"]
    for request in queued:
        request["payload"] = {"PyObject": list(dill.dumps(Counted()))}
    Counted.unpickled = 0
    # Keys reversed, the protocol's reference comes before the table: the document is read twice.
    ombrelix.Simulator.from_json(KEY_ORDERS["reversed"](document), allow_pickle=True)
    assert Counted.unpickled == len(queued) == 3


@pytest.mark.parametrize("order", ["as written", "reversed"])
@pytest.mark.parametrize("change, message", [
    (lambda refs: refs[1].update(place=99), "no pickled object at place 99: the table holds 3"),
    (lambda refs: refs[0].pop("table"), "a pickled object's place before the table of pickled objects"),
    (lambda refs: refs[1].update(table=refs[0]["table"]), "a second table of pickled objects"),
    (lambda refs: refs[1].update(shelf=1), "`table` or `place`"),
    (lambda refs: refs[1].pop("place"), "missing field `place`"),
])
def test_a_broken_reference_to_a_pickled_object_is_refused(change, message, order):
    document = json.loads(stopped_midway().to_json())
    change(list(pickled_references(document)))
    text = KEY_ORDERS[order](document)
    with raises_module_error("JsonError", match=re.escape(message)):
        ombrelix.Simulator.from_json(text, allow_pickle=True)
    with raises_module_error("JsonError", match="pickle"):
        ombrelix.Simulator.from_json(text)


def test_an_object_that_does_not_pickle_fails_the_save_by_name():
    simulator = stopped_midway()
    simulator.get_py_protocol("p").pending = (block for block in range(3))
    with raises_module_error("JsonError", match="^Error json: Error binding: TypeError: cannot pickle 'generator' object"):
        simulator.to_json()
    assert next(iter(simulator)).block == 6  # the run goes on


BANDS = {"wide": (1500, 2500), "mid": (1800, 2200), "narrow": (1900, 2100)}


class Trades:
    """Generator "trades": at block 0 each LP mints the three BANDS under their labels; at every later block
    "trader" swaps, in turn each way."""

    def __init__(self, lps):
        self.lps, self.swaps = lps, 0

    def id(self):
        return "trades"

    def next(self, clock, state, metrics):
        block = clock.current_block()
        if block == 0:
            requests = [ombrelix.TxRequest.new_random("pool", lp, {"name": "mint", "args": {
                "price_lower": low, "price_upper": high, "amount1": 1000 + 300 * i, "token_id": label}})
                for lp in self.lps for i, (label, (low, high)) in enumerate(BANDS.items())]
            return requests, 1
        self.swaps += 1
        args = {"amount1_in": 400 + 37 * (self.swaps % 9)} if self.swaps % 2 else {"amount0_in": 0.25}
        return [ombrelix.TxRequest.new_random("pool", "trader", {"name": "swap", "args": args})], block + 1


def positions_run():
    """Blocks 0 to 80 of a pool, observed at every block: three LPs with three labelled positions each, a
    trader, and "holder", whose wallet holds three tokens."""
    time = ombrelix.SimulationTime.block_range(0, 80, False)
    spot = ombrelix.SpotOracleBuilder("USDC")
    spot.add_gbm_process(1, time, "WETH/USDC", 2000.0, 0.0, 0.8)
    spot.add_wgn_process(2, time, "DAI/USDC", 1.0, 1.0, 0.001)
    shared = ombrelix.SharedStateBuilder(spot)
    pool, _ = ombrelix.implementations.UniswapV3NativeFactory().build("pool", time, shared, {"Custom": {
        "symbol_token0": "WETH", "symbol_token1": "USDC", "decimals0": 18, "decimals1": 6, "fee_tier": "0.0005",
        "initial_balance": {"amount": 1_000_000, "unit": "token1"}}})
    builder = ombrelix.SimulatorBuilder(time, shared)
    builder.add_protocol(pool)
    lps = ["lp_c", "lp_a", "lp_b"]
    builder.add_tx_generator(Trades(lps))
    for name in lps + ["trader"]:
        builder.add_actor(ombrelix.ActorBuilder(name).with_balance("USDC", 10**6).with_balance("WETH", 500))
    builder.add_actor(ombrelix.ActorBuilder("holder").with_balance("WETH", 1.5).with_balance("DAI", 3.7)
                      .with_balance("USDC", 11.3))
    builder.set_observe_all_interval(1)
    return builder.build()


@pytest.mark.parametrize("order", KEY_ORDERS)
def test_a_restored_run_is_its_original_bit_for_bit(order):
    simulator = positions_run()
    for step in simulator:
        if step.block == 40:
            break
    text = simulator.to_json()
    restored = ombrelix.Simulator.from_json(KEY_ORDERS[order](json.loads(text)), allow_pickle=True)
    assert restored.to_json() == text
    # repr tells apart the floats that == does not: 0.0 from -0.0, and NaN is NaN.
    assert repr(restored.run_to_dict()) == repr(simulator.run_to_dict())
    assert restored.to_json() == simulator.to_json()
