"""Times whole blocks of a simulation driven from Python: 100,000 synthetic blocks (0 to 99,999), one Python
generator whose `next` returns no requests and the next block as hint, every block observed at interval 0
(none returned). The figure is microseconds per block, the best of three runs.

Run against a built module: PYTHONPATH=build/test/python python bench/python_step_bench.py
Leave OMBRELIX_LOG unset: the callbacks' trace spans then cost one level check each.
"""
import time

import ombrelix

BLOCKS = 100_000
REPEATS = 3


class NextBlock:
    def id(self):
        return "gen"

    def next(self, clock, state, metrics):
        return ([], clock.current_block() + 1)


def simulator():
    time_range = ombrelix.SimulationTime.block_range(0, BLOCKS - 1, False)
    builder = ombrelix.SimulatorBuilder(time_range, ombrelix.SharedStateBuilder(ombrelix.SpotOracleBuilder("USDC")))
    builder.set_observe_all_interval(0)
    builder.add_tx_generator(NextBlock())
    return builder.build()


def best_run():
    times = []
    for _ in range(REPEATS):
        sim = simulator()
        started = time.perf_counter()
        sim.run()
        times.append(time.perf_counter() - started)
    return min(times)


def main():
    seconds = best_run()
    print(f"{BLOCKS:,} blocks, one Python generator: {seconds:.3f} s, {seconds / BLOCKS * 1e6:.2f} us/block")


if __name__ == "__main__":
    main()
