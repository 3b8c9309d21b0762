"""Times a fork (copy.deepcopy) of a simulator with 1,000 actors added from Python (SimulatorBuilder.add_actor,
100 USDC each, no protocol), built and not yet run, for one or more builds of the module side by side.

Two figures: "fork", the deepcopy alone (the forks kept BATCH at a time and freed off the clock), and "fork and
free", the deepcopy of a fork dropped at once, its freeing on the clock (the allocator's deferred work of one fork
then falls within the next). Each round runs every build in a process of its own, builds taken in turn (the order
alternating from round to round) so that the shared machine's load falls alike on all of them; a process times
FORKS forks of each kind, one by one, after WARM_UP untimed ones, and reports the medians. A build's figure is
the median of its rounds, in ms per fork, with its ratio to the first build's.

Run against built modules, each given as the directory put on PYTHONPATH (default: build/test/python):
    .venv/bin/python bench/python_fork_bench.py [--rounds N] [DIR ...]
Instructions of a fork, counted by callgrind inside __deepcopy__ only (divide by the WARM_UP + 2 x N deepcopies):
    PYTHONPATH=build/test/python valgrind --tool=callgrind --collect-atstart=no \
      '--toggle-collect=*method_fastcall<&ombrelix::bindings::(anonymous namespace)::deepcopy>*' \
      .venv/bin/python bench/python_fork_bench.py --child --forks N
"""
import argparse
import copy
import json
import os
import statistics
import subprocess
import sys
import time

ACTORS = 1_000
FORKS = 400
WARM_UP = 20
BATCH = 50


def simulator():
    import ombrelix

    time_range = ombrelix.SimulationTime.block_range(0, 100, False)
    builder = ombrelix.SimulatorBuilder(time_range, ombrelix.SharedStateBuilder(ombrelix.SpotOracleBuilder("USDC")))
    for i in range(ACTORS):
        builder.add_actor(ombrelix.ActorBuilder(f"actor{i}").with_balance("USDC", 100))
    return builder.build()


def fork_times(sim, forks):
    """Seconds of each deepcopy, the forks kept BATCH at a time and freed off the clock."""
    times, kept = [], []
    for _ in range(forks):
        started = time.perf_counter()
        kept.append(copy.deepcopy(sim))
        times.append(time.perf_counter() - started)
        if len(kept) == BATCH:
            kept.clear()
    return times


def fork_and_free_times(sim, forks):
    """Seconds of each deepcopy together with the freeing of its fork."""
    times = []
    for _ in range(forks):
        started = time.perf_counter()
        copy.deepcopy(sim)
        times.append(time.perf_counter() - started)
    return times


KINDS = {"fork": fork_times, "fork and free": fork_and_free_times}


def child_figures(forks):
    """Milliseconds per fork in this process: of each kind, the median of `forks`."""
    sim = simulator()
    fork_and_free_times(sim, WARM_UP)
    return {kind: statistics.median(timed(sim, forks)) * 1e3 for kind, timed in KINDS.items()}


def in_child(path):
    env = dict(os.environ, PYTHONPATH=path)
    out = subprocess.run([sys.executable, __file__, "--child"], env=env, check=True, capture_output=True, text=True)
    return json.loads(out.stdout)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--child", action="store_true", help="time the forks in this process only")
    parser.add_argument("--forks", type=int, default=FORKS, help="forks of each kind timed in a process")
    parser.add_argument("--rounds", type=int, default=15)
    parser.add_argument("builds", nargs="*", default=["build/test/python"])
    args = parser.parse_args()
    if args.child:
        print(json.dumps(child_figures(args.forks)))
        return
    builds = [os.path.abspath(b) for b in args.builds]
    rounds = {b: [] for b in builds}
    for n in range(args.rounds):
        for b in builds if n % 2 == 0 else reversed(builds):
            rounds[b].append(in_child(b))
    print(f"fork of {ACTORS:,} actors, ms: the median of {args.rounds} interleaved rounds, each the median of "
          f"{FORKS} forks")
    for kind in KINDS:
        first = statistics.median(r[kind] for r in rounds[builds[0]])
        print(f"{kind}:")
        for b in builds:
            median = statistics.median(r[kind] for r in rounds[b])
            print(f"  {median:.3f}  {median / first:.3f}x  {b}")


if __name__ == "__main__":
    main()
