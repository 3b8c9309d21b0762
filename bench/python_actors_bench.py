"""How a run assembled in Python grows with its actors: K actors added with `SimulatorBuilder.add_actor`, each
with one USDC balance, no protocol, every metric collected. For K = 10, 100, 1,000 and 10,000, each in a process
of its own: the build (the K add_actor calls and build()), a block without an observation (observation interval
0), a block with one (interval 1), each per actor, and the process's peak memory above that of a process that
builds nothing, per actor; then 10,000 actors observed every 100 blocks through 10,000 blocks by iteration, its
time and peak memory. A cost linear in the actors keeps every per-actor figure flat as K grows.

Run against a built module: PYTHONPATH=build/test/python python bench/python_actors_bench.py [K ...] (the
sizes to measure instead of the four, and no long run: a build whose cost is the square of its actors needs tens
of GB at 10,000)
"""
import json
import resource
import subprocess
import sys
import time

import ombrelix

SIZES = (10, 100, 1_000, 10_000)
BLOCKS = 200


def builder(actors, last_block, interval):
    time_range = ombrelix.SimulationTime.block_range(0, last_block, False)
    built = ombrelix.SimulatorBuilder(time_range, ombrelix.SharedStateBuilder(ombrelix.SpotOracleBuilder("USDC")))
    for i in range(actors):
        built.add_actor(ombrelix.ActorBuilder(f"actor{i}").with_balance("USDC", 1000))
    built.set_observe_all_interval(interval)
    return built


def seconds(run):
    started = time.perf_counter()
    run()
    return time.perf_counter() - started


def peak_mib():
    return resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024


def measure(actors):
    """The figures of one K, in this process."""
    made = []
    build = seconds(lambda: made.append(builder(actors, BLOCKS - 1, 0).build()))
    idle = seconds(made.pop().run) / BLOCKS
    observed_sim = builder(actors, BLOCKS - 1, 1).build()
    observed = seconds(lambda: sum(1 for _ in observed_sim)) / BLOCKS
    return {"build": build, "block": idle, "observation": observed - idle, "peak_mib": peak_mib()}


def long_run(actors, blocks, interval):
    sim = builder(actors, blocks - 1, interval).build()
    steps = []
    took = seconds(lambda: steps.extend(step.block for step in sim))
    return {"seconds": took, "observations": len(steps), "peak_mib": peak_mib()}


def in_child(*args):
    out = subprocess.run([sys.executable, __file__, *map(str, args)], check=True, capture_output=True, text=True)
    return json.loads(out.stdout)


def main(sizes, long):
    baseline = in_child("baseline")["peak_mib"]
    print(f"{'actors':>7} {'build us/actor':>15} {'block us/actor':>15} {'observation us/actor':>21} "
          f"{'memory KiB/actor':>17}")
    for actors in sizes:
        f = in_child("size", actors)
        memory = (f["peak_mib"] - baseline) * 1024 / actors
        print(f"{actors:>7,} {f['build'] / actors * 1e6:>15.2f} {f['block'] / actors * 1e6:>15.3f} "
              f"{f['observation'] / actors * 1e6:>21.3f} {memory:>17.1f}")
    if not long:
        return
    f = in_child("long", 10_000, 10_000, 100)
    print(f"10,000 actors, 10,000 blocks observed every 100 by iteration: {f['seconds']:.1f} s, "
          f"{f['observations']} observations, peak {f['peak_mib']:.0f} MiB")


if __name__ == "__main__":
    if len(sys.argv) == 1 or sys.argv[1].isdigit():
        main(tuple(map(int, sys.argv[1:])) or SIZES, len(sys.argv) == 1)
    elif sys.argv[1] == "baseline":
        print(json.dumps({"peak_mib": peak_mib()}))
    elif sys.argv[1] == "size":
        print(json.dumps(measure(int(sys.argv[2]))))
    else:
        print(json.dumps(long_run(*map(int, sys.argv[2:]))))
