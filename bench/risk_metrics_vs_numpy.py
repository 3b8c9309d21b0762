"""Times four risk_metrics functions on 10^6 values against the same formulas written with numpy.

Run against a built module: PYTHONPATH=build/test/python .venv/bin/python bench/risk_metrics_vs_numpy.py
The ombrelix functions are timed on a list of floats (their time includes reading the list) and on the same
values as a float64 array (read in place); "array/list" is the ratio of the two. The numpy formulas get the
ready float64 array (converting the list to an array is timed separately).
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
        ("sharpe_ratio", lambda x: rm.sharpe_ratio(x, RATE), r_array, returns, lambda: np_sharpe(r_array, RATE)),
        ("sortino_ratio", lambda x: rm.sortino_ratio(x, RATE), r_array, returns, lambda: np_sortino(r_array, RATE)),
        ("max_drawdown", rm.max_drawdown, p_array, prices, lambda: np_max_drawdown(p_array)),
        ("value_at_risk", lambda x: rm.value_at_risk(x, 0.95), r_array, returns,
         lambda: np_value_at_risk(r_array, 0.95)),
    ]
    print(f"list -> float64 array: {best_of(lambda: np.array(returns)) * 1e3:.2f} ms")
    print(f"{'function':<16}{'list ms':>9}{'array ms':>10}{'array/list':>12}{'numpy ms':>10}{'numpy/list':>12}"
          "  same  agree")
    for name, ours, array_input, list_input, theirs in cases:
        from_list, from_array, b = ours(list_input), ours(array_input), theirs()
        same = from_list == from_array or (math.isnan(from_list) and math.isnan(from_array))
        agree = math.isclose(from_list, b, rel_tol=1e-9)
        t_list = best_of(lambda: ours(list_input))
        t_array = best_of(lambda: ours(array_input))
        t_theirs = best_of(theirs)
        print(f"{name:<16}{t_list * 1e3:>9.2f}{t_array * 1e3:>10.2f}{t_array / t_list:>12.2f}"
              f"{t_theirs * 1e3:>10.2f}{t_theirs / t_list:>12.2f}  {same!s:<5} {agree}")


if __name__ == "__main__":
    main()
