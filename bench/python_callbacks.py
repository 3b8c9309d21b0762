"""Times the Python generator and protocol bindings' share of a run: what one call of a Python `next` or one
request through a Python protocol costs the engine, beyond the Python method's own time.

Run against a built module: PYTHONPATH=build/test/python python bench/python_callbacks.py
Leave OMBRELIX_LOG unset. Every run is synthetic blocks at observation interval 0, one actor without requests
(its queue is looked at every block), the best of three:
  baseline  blocks 0-1,000,000, the actor alone;
  (a)       the same plus a generator whose `next` returns a prebuilt ([], 0) (asked at every block);
  (b)       blocks 0-200,000, the actor plus a generator returning one prebuilt request
            TxRequest.new_random("p", "alice", obj) (and hint 0) and a protocol "p" whose `execute_tx` passes.
Cost per call = (run - baseline of as many blocks) / calls - the Python method's own time (timeit, called as
the engine calls it). (b) is per request: the generator's call, the request's conversion into the engine and
back, the protocol's call. The sender crosses as its EIP-55 text, kept per address after the first request;
the text made afresh is timed as actor_name_to_addr of an actor less that of a name that is no actor.
"""
import time
import timeit

import ombrelix

REPEATS = 3
BLOCKS_A = 1_000_000
BLOCKS_B = 200_000
EMPTY = ([], 0)


class Obj:
    pass


REQUEST = ombrelix.TxRequest.new_random("p", "alice", Obj())
ONE_REQUEST = ([REQUEST], 0)


class Empty:
    def id(self):
        return "empty"

    def next(self, clock, state, metrics):
        return EMPTY


class Sending:
    def id(self):
        return "sending"

    def next(self, clock, state, metrics):
        return ONE_REQUEST


class Passing:
    def id(self):
        return "p"

    def build_tx_payload(self, source, sender, args):
        return REQUEST

    def execute_tx(self, clock, state, tx):
        pass


def simulator(blocks, generator=None, protocol=None):
    time_range = ombrelix.SimulationTime.block_range(0, blocks, False)
    builder = ombrelix.SimulatorBuilder(time_range, ombrelix.SharedStateBuilder(ombrelix.SpotOracleBuilder("USDC")))
    builder.set_observe_all_interval(0)
    builder.add_actor(ombrelix.ActorBuilder("alice"))
    if generator:
        builder.add_tx_generator(generator)
    if protocol:
        builder.add_protocol(protocol)
    return builder.build()


def best_run(*args):
    times = []
    for _ in range(REPEATS):
        sim = simulator(*args)
        started = time.perf_counter()
        sim.run()
        times.append(time.perf_counter() - started)
    return min(times)


def own_time(method, *args, number=1_000_000):
    """The best per-call time of the bound Python method, in seconds."""
    return min(timeit.repeat(lambda: method(*args), number=number, repeat=REPEATS)) / number


class Eip55Probe:
    """A generator that times, on the view it is lent, actor_name_to_addr of an actor (the address-book lookup
    and the EIP-55 text of the address) and of a name that is no actor (the lookup alone), once."""
    seconds = None

    def id(self):
        return "probe"

    def next(self, clock, state, metrics):
        n = 200_000
        lookup = state.actor_name_to_addr
        found = min(timeit.repeat(lambda: lookup("alice"), number=n, repeat=REPEATS)) / n
        missing = min(timeit.repeat(lambda: lookup("nobody"), number=n, repeat=REPEATS)) / n
        Eip55Probe.seconds = found - missing
        return ([], None)


def main():
    calls_a, calls_b = BLOCKS_A + 1, BLOCKS_B + 1
    baseline_a = best_run(BLOCKS_A)
    run_a = best_run(BLOCKS_A, Empty())
    baseline_b = best_run(BLOCKS_B)
    run_b = best_run(BLOCKS_B, Sending(), Passing())
    lambda_overhead = own_time(lambda: None)
    next_own = own_time(Empty().next, None, None, None)
    send_own = own_time(Sending().next, None, None, None)
    execute_own = own_time(Passing().execute_tx, None, None, REQUEST)
    simulator(1, Eip55Probe()).run()

    per_call_a = (run_a - baseline_a) / calls_a - (next_own - lambda_overhead)
    per_request_b = (run_b - baseline_b) / calls_b - (send_own + execute_own - 2 * lambda_overhead)
    print(f"baseline: {BLOCKS_A:,} blocks {baseline_a:.3f} s ({baseline_a / calls_a * 1e6:.3f} us/block)")
    print(f"(a) empty next: run {run_a:.3f} s, next's own time {(next_own - lambda_overhead) * 1e6:.3f} us, "
          f"binding {per_call_a * 1e6:.3f} us per call (goal < 1 us)")
    print(f"(b) one request: run {run_b:.3f} s over {BLOCKS_B:,} blocks (baseline {baseline_b:.3f} s), "
          f"methods' own time {(send_own + execute_own - 2 * lambda_overhead) * 1e6:.3f} us, "
          f"binding {per_request_b * 1e6:.3f} us per request")
    print(f"EIP-55 text of an address made afresh (and its str): {Eip55Probe.seconds * 1e6:.3f} us")


if __name__ == "__main__":
    main()
