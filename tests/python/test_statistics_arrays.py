"""The statistics functions read a float64 array (any contiguous buffer of doubles) in place and give what
they give for the list of the same numbers; other arrays and sequences are read item by item as before."""
import array
import inspect
import math
import random
import struct

import numpy as np
import pytest

import ombrelix

rng = random.Random(53)
RETURNS = [rng.gauss(0.0005, 0.01) for _ in range(300)] + [float("nan"), -0.0, 0.0]
BENCHMARK = [rng.gauss(0.0003, 0.008) for _ in range(280)]
PRICES = [100.0]
for r in RETURNS[:250]:
    PRICES.append(PRICES[-1] * (1.0 + r))

# The list each list parameter gets, by name; scalar parameters without a default get the value here.
LISTS = {"returns": RETURNS, "benchmark": BENCHMARK, "prices": PRICES, "a": RETURNS, "b": BENCHMARK,
         "values": RETURNS, "normal": RETURNS, "antithetic": BENCHMARK, "target": RETURNS, "control": BENCHMARK,
         "sorted": sorted(RETURNS[:300])}
SCALARS = {"expected_control": 0.0004, "target_mean": 0.0, "target_std": 1.0, "threshold": 0.001, "p": 0.3,
           "observe_interval": 10}


def functions_with_lists():
    found = []
    for module in (ombrelix.risk_metrics, ombrelix.mc_stats, ombrelix.calibration):
        for name in module.__all__:
            fn = getattr(module, name)
            if callable(fn) and not isinstance(fn, type) and set(inspect.signature(fn).parameters) & set(LISTS):
                found.append(pytest.param(fn, id=f"{module.__name__.rsplit('.', 1)[-1]}.{name}"))
    return found


def call(fn, as_argument):
    args = []
    for name, parameter in inspect.signature(fn).parameters.items():
        if name in LISTS:
            args.append(as_argument(LISTS[name]))
        elif parameter.default is inspect.Parameter.empty:
            args.append(SCALARS[name])
    return fn(*args)


def same(x, y):
    """Equal to the bit, NaNs and signed zeros included."""
    if isinstance(x, float):
        return isinstance(y, float) and struct.pack("<d", x) == struct.pack("<d", y)
    if isinstance(x, (list, tuple)):
        return type(x) is type(y) and len(x) == len(y) and all(same(a, b) for a, b in zip(x, y))
    if isinstance(x, dict):
        return x.keys() == y.keys() and all(same(x[k], y[k]) for k in x)
    if isinstance(x, (int, bool)):
        return x == y
    names = [n for n in dir(x) if not n.startswith("_")]
    return type(x) is type(y) and all(same(getattr(x, n), getattr(y, n)) for n in names)


def test_every_list_taking_function_is_covered():
    assert len(functions_with_lists()) == 27 + 14 + 3


@pytest.mark.parametrize("fn", functions_with_lists())
@pytest.mark.parametrize(
    "as_argument",
    [
        pytest.param(lambda v: np.array(v, dtype=np.float64), id="float64 array"),
        pytest.param(lambda v: array.array("d", v), id="array.array d"),
        pytest.param(lambda v: memoryview(array.array("d", v)), id="memoryview"),
        pytest.param(lambda v: np.array(v, dtype=np.float64).astype(np.dtype(">f8")), id="big-endian array"),
        pytest.param(lambda v: np.repeat(np.array(v, dtype=np.float64), 2)[::2], id="strided view"),
        pytest.param(lambda v: np.array(v, dtype=np.longdouble), id="long double array"),
        pytest.param(lambda v: tuple(v), id="tuple"),
    ],
)
def test_results_equal_those_of_the_list(fn, as_argument):
    assert same(call(fn, as_argument), call(fn, list))


def test_the_array_is_left_as_it_was():
    values = np.array(RETURNS[:10])
    before = values.copy()
    ombrelix.mc_stats.moment_match(values, 0.0, 1.0)
    ombrelix.risk_metrics.value_at_risk(values)
    assert np.array_equal(values, before, equal_nan=True)


class SharedDoubles:
    """A sequence that shares its doubles through a buffer and refuses to hand them out one by one."""

    def __init__(self, values):
        self._data = array.array("d", values)

    def __buffer__(self, flags):
        return memoryview(self._data)

    def __len__(self):
        return len(self._data)

    def __getitem__(self, index):
        raise AssertionError("read item by item")


def test_a_shared_buffer_of_doubles_is_read_in_place():
    values = SharedDoubles(RETURNS[:300])
    assert same(ombrelix.risk_metrics.sharpe_ratio(values), ombrelix.risk_metrics.sharpe_ratio(RETURNS[:300]))
    assert same(ombrelix.mc_stats.running_mean(values), ombrelix.mc_stats.running_mean(RETURNS[:300]))


@pytest.mark.parametrize(
    "argument, message",
    [
        ("0.1", "argument 'returns': Can't extract `str` to `Vec`"),
        (np.float64(0.5), "argument 'returns': 'float64' object cannot be cast as 'Sequence'"),
        (np.array(["a", "b"]), "argument 'returns': must be real number, not numpy.str_"),
    ],
)
def test_arguments_refused_as_before(argument, message):
    with pytest.raises(TypeError) as raised:
        ombrelix.risk_metrics.mean_return(argument)
    assert str(raised.value) == message


def test_an_empty_array_is_an_empty_list():
    assert math.isnan(ombrelix.risk_metrics.mean_return(np.array([], dtype=np.float64)))
    assert ombrelix.risk_metrics.returns(np.array([5.0])) == []
