"""A call that steps a simulator and raises before it can return (Ctrl-C in a callback, a warning of failed
transactions turned into an error) loses nothing: the observations it made come back from the next call of its
kind, also from a fork made in between. Every call raises an interrupt as itself, and a document written while a
block was under way goes on as the simulator that wrote it would have."""
import copy
import json
import warnings

import pytest

import ombrelix
from simulation_run import ADDR, new_builder

USDC = 'alice.all.wallet_holdings:{token="USDC"}'


class Market:
    """Generator and protocol "p": at every block one request that pays alice `block` USDC. `next` raises
    KeyboardInterrupt once at each block of `interrupt_at`; the requests of the blocks of `fail_at` fail."""

    def __init__(self, interrupt_at=(), fail_at=()):
        self.interrupt_at, self.fail_at = set(interrupt_at), set(fail_at)

    def id(self):
        return "p"

    def next(self, clock, state, metrics):
        block = clock.current_block()
        if block in self.interrupt_at:
            self.interrupt_at.discard(block)
            raise KeyboardInterrupt(f"at {block}")
        return ([ombrelix.TxRequest("p", "s", ADDR, block)], block + 1)

    def build_tx_payload(self, source, sender, args):
        return ombrelix.TxRequest("p", source, sender, args)

    def execute_tx(self, clock, state, tx):
        if tx.payload in self.fail_at:
            raise ValueError(f"refused at {tx.payload}")
        alice = state.actor_name_to_addr("alice")
        wallet = state.get_wallet(alice)
        wallet.transfer_to("USDC", tx.payload)
        state.insert_wallet(alice, wallet)


def simulator(market, stop=60, interval=3):
    builder = new_builder(0, stop)
    builder.set_observe_all_interval(interval)
    handle = builder.add_actor(ombrelix.ActorBuilder("alice").with_balance("USDC", 100))
    builder.add_tx_generator(market)
    builder.add_protocol(market)
    return builder.build(), handle


def quietly(call):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        return call()


def observations(sim):
    return [(step.block, {str(name): value for name, value in step.observables.items()}) for step in sim]


@pytest.mark.parametrize("market, raised", [
    (dict(interrupt_at={31}), KeyboardInterrupt),
    (dict(fail_at={10, 20, 40}), RuntimeWarning),
])
def test_a_run_to_dict_that_raised_returns_its_observations_from_the_next(market, raised):
    expected = quietly(simulator(Market(fail_at=market.get("fail_at", ())))[0].run_to_dict)
    assert len(expected[USDC]["values"]) == 21
    sim, _ = simulator(Market(**market))
    with warnings.catch_warnings():
        warnings.simplefilter("error", RuntimeWarning)
        results = []
        while not results:
            try:
                results.append(sim.run_to_dict())
            except raised:
                pass
    assert results == [expected]


def test_a_call_of_another_kind_drops_what_run_to_dict_could_not_return():
    expected = simulator(Market())[0].run_to_dict()[USDC]["values"]
    sim, _ = simulator(Market(interrupt_at={31}))
    with pytest.raises(KeyboardInterrupt):
        sim.run_to_dict()
    assert next(sim).block == 33  # from where the simulator stands
    assert sim.run_to_dict()[USDC]["values"] == expected[12:]  # blocks 36 to 60


@pytest.mark.parametrize("market, call", [
    (dict(interrupt_at={31}), lambda sim: sim.run_to_dict()),
    (dict(fail_at={6}), observations),  # the step raises the warning of block 6 after observing it
], ids=["run_to_dict", "iteration"])
def test_a_fork_carries_the_observations_an_interrupted_call_kept(market, call):
    sim, _ = simulator(Market(**market))
    with warnings.catch_warnings():
        warnings.simplefilter("error", RuntimeWarning)
        with pytest.raises((KeyboardInterrupt, RuntimeWarning)):
            call(sim)
    fork = copy.deepcopy(sim)
    assert quietly(lambda: call(fork)) == quietly(lambda: call(sim))


def test_an_iteration_that_raised_returns_its_observation_from_the_next_step():
    fails = dict(fail_at={4, 5, 9})
    expected = quietly(lambda: observations(simulator(Market(**fails), stop=12, interval=1)[0]))
    sim, _ = simulator(Market(**fails), stop=12, interval=1)
    seen, warned = [], []
    with warnings.catch_warnings():
        warnings.simplefilter("error", RuntimeWarning)
        while True:
            try:
                step = next(sim, None)
            except RuntimeWarning as warning:
                warned.append(str(warning).split(":")[0])
                continue
            if step is None:
                break
            seen.append((step.block, {str(name): value for name, value in step.observables.items()}))
    assert warned == [f"1 transaction failed at block {b}" for b in (4, 5, 9)]
    assert seen == expected


def test_a_document_written_mid_block_keeps_the_answers_gathered_so_far():
    # The actors' generator is asked before "p": it answered for block 0 with alice's queued request when
    # Ctrl-C reached "p".
    def run(market):
        sim, alice = simulator(market, stop=6)
        alice.submit_tx(ombrelix.TxRequest("p", "alice", ADDR, 1000))
        return sim

    uninterrupted = run(Market())
    uninterrupted.run()
    sim = run(Market(interrupt_at={0}))
    with pytest.raises(KeyboardInterrupt):
        sim.run()
    saved = json.loads(sim.to_json())["inner"]["block_in_progress"]["stage"]["Gathering"]
    assert saved["asked"] == 1 and [a["request"]["source"] for a in saved["answers"]] == ["alice"]
    restored = ombrelix.Simulator.from_json(sim.to_json(), allow_pickle=True)
    restored.run()
    assert json.loads(restored.to_json()) == json.loads(uninterrupted.to_json())


def raise_on_restore(kind):
    raise kind("restoring")


class Raising(Market):
    """A market whose Python code that a call runs raises `kind` (the subclasses say where)."""

    def __init__(self, kind):
        super().__init__()
        self.kind = kind


class RaisesWhenPickled(Raising):
    def __reduce__(self):
        raise self.kind("pickling")


class RaisesWhenUnpickled(Raising):
    def __reduce__(self):
        return (raise_on_restore, (self.kind,))


class RaisesInId(Raising):
    def id(self):
        raise self.kind("id")


class RaisesInLength(Raising):
    """`next` returns its requests in a list whose len() raises."""

    def next(self, clock, state, metrics):
        kind = self.kind

        class Requests(list):
            def __len__(self):
                raise kind("length")

        requests, block = super().next(clock, state, metrics)
        return Requests(requests), block


class RaisesInPayloadText(Raising):
    """`next` pays with an integer beyond 64 bits whose str() raises (the text of the error that refuses it)."""

    def next(self, clock, state, metrics):
        kind = self.kind

        class Huge(int):
            def __str__(self):
                raise kind("payload text")

        block = clock.current_block()
        return [ombrelix.TxRequest("p", "s", ADDR, {"name": "pay", "args": [Huge(2**70)]})], block + 1


class RaisesInPayloadClass(Raising):
    """`next` asks for a request whose payload (a proxy) raises from its `__class__` property."""

    def next(self, clock, state, metrics):
        kind = self.kind

        class Proxy:
            @property
            def __class__(self):
                raise kind("payload class")

        return [ombrelix.TxRequest("p", "s", ADDR, Proxy())], clock.current_block() + 1


class RaisesInPayloadAttribute(Raising):
    """`next` asks for a request whose payload raises from `__getattribute__`."""

    def next(self, clock, state, metrics):
        kind = self.kind

        class Proxy:
            def __getattribute__(self, name):
                raise kind("payload attribute")

        return [ombrelix.TxRequest("p", "s", ADDR, Proxy())], clock.current_block() + 1


def raising_key(kind, text):
    """A str equal to `text`, and hashed as it, so that looking `text` up compares with it: its `__eq__` raises."""

    class Key(str):
        __hash__ = str.__hash__

        def __eq__(self, other):
            raise kind("key")

    return Key(text)


@pytest.mark.parametrize("kind", [KeyboardInterrupt, SystemExit])
def test_an_interrupt_in_python_code_that_a_call_runs_is_raised_as_itself(kind):
    builder = new_builder(0, 5)
    with pytest.raises(kind, match="^id$"):
        builder.add_tx_generator(RaisesInId(kind))
    with pytest.raises(kind, match="^id$"):
        builder.add_protocol(RaisesInId(kind))

    sim, _ = simulator(RaisesWhenPickled(kind))
    with pytest.raises(kind, match="^pickling$"):
        sim.to_json()

    text = simulator(RaisesWhenUnpickled(kind))[0].to_json()
    with pytest.raises(kind, match="^restoring$"):
        ombrelix.Simulator.from_json(text, allow_pickle=True)

    with pytest.raises(kind, match="^key$"):
        ombrelix.TokenMetadata(**{raising_key(kind, "name"): "USD Coin", "symbol": "USDC", "decimals": 6})

    # A warning names the calling module: its name is looked up in the caller's globals, given the raising key
    # once the function is made (making it looks the name up too).
    sim, _ = simulator(Market(fail_at={0}), stop=2)
    scope = {"sim": sim}
    exec("def run():\n    sim.run()", scope)
    scope[raising_key(kind, "__name__")] = "script"
    with pytest.raises(kind, match="^key$"):
        scope["run"]()

    markets = ((RaisesInLength(kind), "length"), (RaisesInPayloadText(kind), "payload text"),
               (RaisesInPayloadClass(kind), "payload class"), (RaisesInPayloadAttribute(kind), "payload attribute"))
    for market, where in markets:
        sim, _ = simulator(market)
        for _ in range(2):  # the simulator is not stopped: its block is worked again, and raises again
            with pytest.raises(kind, match=f"^{where}$"):
                sim.run_to_dict()


@pytest.mark.parametrize("market", [RaisesInPayloadClass(AttributeError), RaisesInPayloadAttribute(AttributeError)])
def test_a_payload_without_a_class_fails_the_run_and_stops_the_simulator(market):
    sim, _ = simulator(market)
    with pytest.raises(Exception, match="Can't downcast payload") as info:
        sim.run_to_dict()
    assert type(info.value).__name__ == "SimulatorRunError"
    with pytest.raises(Exception, match="Simulator stopped after an error at block 0"):
        sim.run_to_dict()
