"""Times four risk_metrics functions on 10^6 values against the same formulas written with numpy.

Run against a built module: PYTHONPATH=build/dev/python python bench/risk_metrics_vs_numpy.py
The ombrelix functions take Python sequences, so their time includes converting the list of floats; the
numpy formulas get a ready float64 array (converting the list to an array is timed separately).
"""
import math
import random
import timeit

import numpy as np

import ombrelix

rm = ombrelix.risk_metrics
N = 1_000_000
RATE = 0.0001


def np_sharpe(r, f):
    return (r.mean() - f) / r.std(ddof=1)


def np_sortino(r, f):
    shortfall = np.minimum(r - f, 0.0)
    return (r.mean() - f) / math.sqrt((shortfall * shortfall).sum() / r.size)


def np_max_drawdown(p):
    peak = np.maximum.accumulate(np.maximum(p, 0.0))
    positive = peak > 0
    drawdown = np.zeros_like(p)
    drawdown[positive] = (peak[positive] - p[positive]) / peak[positive]
    return max(float(drawdown.max()), 0.0)


def np_value_at_risk(r, c):
    j = min(int(math.floor(r.size * (1.0 - c))), r.size - 1)
    return -float(np.sort(r)[j])


def best_of(fn, repeat=7):
    return min(timeit.repeat(fn, number=1, repeat=repeat))


def main():
    rng = random.Random(42)
    returns = [rng.gauss(0.0005, 0.01) for _ in range(N)]
    prices = []
    level = 100.0
    for r in returns:
        level *= 1.0 + r
        prices.append(level)
    r_array = np.array(returns)
    p_array = np.array(prices)

    cases = [
        ("sharpe_ratio", lambda: rm.sharpe_ratio(returns, RATE), lambda: np_sharpe(r_array, RATE)),
        ("sortino_ratio", lambda: rm.sortino_ratio(returns, RATE), lambda: np_sortino(r_array, RATE)),
        ("max_drawdown", lambda: rm.max_drawdown(prices), lambda: np_max_drawdown(p_array)),
        ("value_at_risk", lambda: rm.value_at_risk(returns, 0.95), lambda: np_value_at_risk(r_array, 0.95)),
    ]
    print(f"list -> float64 array: {best_of(lambda: np.array(returns)) * 1e3:.2f} ms")
    print(f"{'function':<16}{'ombrelix ms':>12}{'numpy ms':>10}{'numpy/ombrelix':>16}  agree")
    for name, ours, theirs in cases:
        a, b = ours(), theirs()
        agree = math.isclose(a, b, rel_tol=1e-9)
        t_ours, t_theirs = best_of(ours), best_of(theirs)
        print(f"{name:<16}{t_ours * 1e3:>12.2f}{t_theirs * 1e3:>10.2f}{t_theirs / t_ours:>16.2f}  {agree}")


if __name__ == "__main__":
    main()
