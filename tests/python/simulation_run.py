"""Small simulations over synthetic blocks whose Python generator and protocol run a test's callbacks with the
views the engine lends them."""
import json

import ombrelix

ADDR = "0x" + "ab" * 20


def new_builder(start=0, stop=10):
    time = ombrelix.SimulationTime.block_range(start, stop, False)
    return ombrelix.SimulatorBuilder(time, ombrelix.SharedStateBuilder(ombrelix.SpotOracleBuilder("USDC")))


class Calls:
    """Generator "calls", asked at the start block and at each of `blocks`: at those blocks `next` calls
    `on_next(clock, state, metrics)` and queues `per_block` requests for the protocol "p", whose `execute_tx`
    calls `on_execute(clock, state, tx)` (a raise there fails the transaction). Results are kept in call
    order."""

    def __init__(self, blocks, on_next=None, on_execute=None, per_block=1):
        self.blocks, self.on_next, self.on_execute, self.results = sorted(blocks), on_next, on_execute, []
        self.per_block = per_block

    def id(self):
        return "calls"

    def next(self, clock, state, metrics):
        block = clock.current_block()
        later = [b for b in self.blocks if b > block]
        if block not in self.blocks:
            return ([], later[0] if later else None)
        if self.on_next:
            self.results.append(self.on_next(clock, state, metrics))
        requests = [ombrelix.TxRequest("p", "calls", ADDR, block)] * self.per_block if self.on_execute else []
        return (requests, later[0] if later else None)


class Protocol:
    def __init__(self, calls):
        self.calls = calls

    def id(self):
        return "p"

    def build_tx_payload(self, source, sender, args):
        return ombrelix.TxRequest("p", source, sender, args)

    def execute_tx(self, clock, state, tx):
        self.calls.results.append(self.calls.on_execute(clock, state, tx))


def run_calls(blocks, on_next=None, on_execute=None, start=0, stop=None, actors=(), builder=None):
    """Runs a simulation from `start` to `stop` (the last of `blocks` by default) with the callbacks; returns
    their results and the simulator."""
    calls = Calls(blocks, on_next, on_execute)
    builder = builder or new_builder(start, max(blocks) if stop is None else stop)
    for actor in actors:
        builder.add_actor(actor)
    builder.add_tx_generator(calls)
    builder.add_protocol(Protocol(calls))
    simulator = builder.build()
    simulator.run()
    return calls.results, simulator


class SelfSending(Protocol):
    """Generator and protocol "p" at once: at every block `next` sends it one request whose payload is the
    block; `seen` keeps the blocks of `next` and ("tx", payload) of `execute_tx`. `id_calls` counts `id()`."""
    id_calls = 0

    def __init__(self):
        self.seen = []

    def id(self):
        SelfSending.id_calls += 1
        return "p"

    def next(self, clock, state, metrics):
        self.seen.append(clock.current_block())
        return ([ombrelix.TxRequest("p", "self", ADDR, clock.current_block())], clock.current_block() + 1)

    def execute_tx(self, clock, state, tx):
        self.seen.append(("tx", tx.payload))


def self_sending_simulator(start=0, stop=3):
    """A SelfSending object added as generator and as protocol, and the built simulator."""
    both = SelfSending()
    builder = new_builder(start, stop)
    builder.add_tx_generator(both)
    builder.add_protocol(both)
    return both, builder.build()



def pool_builder():
    """A builder of a run over blocks 0 to 10 holding the native pool "pool" (WETH/USDC 0.05 %, tick spacing 1,
    1000 USDC at 2000 USDC a WETH)."""
    spot = ombrelix.SpotOracleBuilder("USDC")
    spot.add_custom_process("WETH/USDC", [1438269973], [2000])
    time, shared = ombrelix.SimulationTime.block_range(0, 10, False), ombrelix.SharedStateBuilder(spot)
    pool, _ = ombrelix.implementations.UniswapV3NativeFactory().build("pool", time, shared, {"Custom": {
        "symbol_token0": "WETH", "symbol_token1": "USDC", "fee_tier": "0.0005", "decimals0": 18, "decimals1": 6,
        "initial_balance": {"amount": 1000, "unit": "token1"}}})
    builder = ombrelix.SimulatorBuilder(time, shared)
    builder.add_protocol(pool)
    return builder


def pool_document():
    """The saved document of pool_builder's run, as JSON values."""
    return json.loads(pool_builder().build().to_json())
