"""Every documented function, class, method and attribute carries its table entry's docstring and signature."""
import functools

import pytest

import ombrelix
from docstring_table import entries, names

# Classes made only by a data provider's queries (a provider fixes the process's data source, so they are
# checked in a child interpreter by test_dalvorin_records and test_dalvorin_columns).
PROVIDER_RESULTS = {"TokenInfo", "UniswapV3PoolInfo", "UniswapV3PoolSlot0Data", "FieldDesc", "columns"}
ENTRIES = [e for e in entries() if e[0] not in PROVIDER_RESULTS]


def test_table_is_read():
    assert {"ombrelix", "calibration", "mc_stats", "risk_metrics", "Wallet"} <= {area for area, _, _, _ in ENTRIES}
    assert ("risk_metrics", "beta", "(returns, benchmark)", "CAPM Beta.") in ENTRIES


@functools.cache
def reached_only_through_values():
    """Classes that are no attribute of the module, by name."""
    holdings = ombrelix.Wallet({}, {}, [], "alice").holdings
    shared = ombrelix.SharedStateBuilder(ombrelix.SpotOracleBuilder("USDC"))
    simulator = ombrelix.SimulatorBuilder(ombrelix.SimulationTime.block_range(0, 1, False), shared).build()
    return {"HoldingsMap": type(holdings), "HoldingsMapIterator": type(iter(holdings)),
            "SingleStepObservables": type(next(iter(simulator)))}


def class_in_submodules(name):
    """A class of a submodule (the owner of its methods' entries), or None."""
    for area in {a for a, _, _, _ in ENTRIES}:
        submodule = getattr(ombrelix, area, None)
        if submodule is not None and hasattr(submodule, name) and isinstance(getattr(submodule, name), type):
            return getattr(submodule, name)
    return None


def owner(area):
    if area == "ombrelix":
        return ombrelix
    return (getattr(ombrelix, area, None) or getattr(ombrelix.dalvorin, area, None) or class_in_submodules(area)
            or reached_only_through_values()[area])


@pytest.mark.parametrize("area, name, signature, doc", ENTRIES, ids=[f"{a}.{n}" for a, n, _, _ in ENTRIES])
def test_entry(area, name, signature, doc):
    module = owner(area)
    obj = getattr(module, name, None) or reached_only_through_values()[name]
    if isinstance(obj, type) and signature and not doc:
        assert obj.__doc__ == ""  # the interpreter's doc of a class documented by its signature alone
    else:
        assert obj.__doc__ == (doc or None)
    assert getattr(obj, "__text_signature__", None) == (signature or None)  # attributes have none


@pytest.mark.parametrize("area", ["calibration", "mc_stats", "risk_metrics", "execution_cost", "fee"])
def test_submodule_members_are_the_table_entries_in_order(area):
    assert getattr(ombrelix, area).__all__ == names(area)


def test_dalvorin_members_are_the_table_entries_then_the_error_type():
    assert ombrelix.dalvorin.__all__ == names("dalvorin") + ["DalvorinDataProviderError"]
