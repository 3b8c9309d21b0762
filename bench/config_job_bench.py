"""Times the example job: examples/arbitrage.yaml (one native WETH/USDC pool, a GBM market, the arbitrager at every
block, every field observed every 10 blocks) with its time range scaled to 100,000 blocks of 12 s.

Prints blocks per second of `run()` and of `run_to_dict()` (the best of three runs each, the simulator built
outside the timing), and the time per observed value: the difference between `run()` observing every 10 blocks
and `run()` observing only at the first and the last block, over the difference in values observed.

Run against a built module: PYTHONPATH=build/bench/python python bench/config_job_bench.py [blocks]
Leave OMBRELIX_LOG unset.
"""
import pathlib
import sys
import time

import ombrelix

EXAMPLE = (pathlib.Path(__file__).parents[1] / "examples" / "arbitrage.yaml").read_text()
START = 1438269973
STEP_SECONDS = 12
REPEATS = 3


def configuration(blocks, interval):
    """The example over blocks 0 to `blocks`, observed every `interval` blocks."""
    text = EXAMPLE.replace("timestamp_end: 1438281973     # block 1000",
                           f"timestamp_end: {START + STEP_SECONDS * blocks}")
    text = text.replace("block_step_metrics: 10", f"block_step_metrics: {interval}")
    assert f"timestamp_end: {START + STEP_SECONDS * blocks}" in text and f"block_step_metrics: {interval}" in text
    return text


def build(text):
    return ombrelix.SimulatorConfig.from_yaml(text).build()


def best_time(text, method):
    times = []
    for _ in range(REPEATS):
        simulator = build(text)
        started = time.perf_counter()
        getattr(simulator, method)()
        times.append(time.perf_counter() - started)
    return min(times)


def observed_values(text):
    """Every value the steps return, absent ones included."""
    return sum(len(step.observables) for step in build(text))


def main():
    blocks = int(sys.argv[1]) if len(sys.argv) > 1 else 100_000
    worked = blocks + 1  # blocks 0 to `blocks`
    observed = configuration(blocks, 10)
    sparse = configuration(blocks, blocks)

    run = best_time(observed, "run")
    run_to_dict = best_time(observed, "run_to_dict")
    run_sparse = best_time(sparse, "run")
    values = observed_values(observed) - observed_values(sparse)

    print(f"examples/arbitrage.yaml over {worked:,} blocks, observed every 10 blocks ({values:,} values more than "
          f"at the first and last block only)")
    print(f"  run()          {run:8.3f} s  {worked / run:12,.0f} blocks/s")
    print(f"  run_to_dict()  {run_to_dict:8.3f} s  {worked / run_to_dict:12,.0f} blocks/s")
    print(f"  run(), observed at the first and last block only  {run_sparse:8.3f} s  "
          f"{worked / run_sparse:12,.0f} blocks/s")
    print(f"  per observed value  {(run - run_sparse) / values * 1e9:8.1f} ns")


if __name__ == "__main__":
    main()
