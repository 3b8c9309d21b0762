"""Times Simulator.to_json of a run with 3,000 actors (SimulatorBuilder.add_actor, 100 USDC each), without and
with one small Python generator: what the held objects' table adds to a save (the objects pickled and their
table put in its place). Both simulators are built first and saved in turn, 20 rounds; the figures are
milliseconds per save, the best of each, and their ratio.

Run against a built module: PYTHONPATH=build/test/python python bench/python_save_bench.py
"""
import time

import ombrelix

ACTORS = 3_000
ROUNDS = 20


class Idle:
    def id(self):
        return "idle"

    def next(self, clock, state, metrics):
        return ([], None)


def simulator(generator):
    time_range = ombrelix.SimulationTime.block_range(0, 100, False)
    builder = ombrelix.SimulatorBuilder(time_range, ombrelix.SharedStateBuilder(ombrelix.SpotOracleBuilder("USDC")))
    for i in range(ACTORS):
        builder.add_actor(ombrelix.ActorBuilder(f"actor{i}").with_balance("USDC", 100))
    if generator is not None:
        builder.add_tx_generator(generator)
    return builder.build()


def save_time(sim):
    started = time.perf_counter()
    sim.to_json()
    return time.perf_counter() - started


def main():
    plain_run, held_run = simulator(None), simulator(Idle())
    plain, held = float("inf"), float("inf")
    for _ in range(ROUNDS):
        plain = min(plain, save_time(plain_run))
        held = min(held, save_time(held_run))
    print(f"to_json, {ACTORS:,} actors:                  {plain * 1e3:.1f} ms")
    print(f"to_json, {ACTORS:,} actors + a Python generator: {held * 1e3:.1f} ms ({held / plain:.2f}x)")


if __name__ == "__main__":
    main()
