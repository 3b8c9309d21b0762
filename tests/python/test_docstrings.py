"""Every documented function and class carries its table entry's docstring and signature."""
import pytest

import ombrelix
from docstring_table import entries, names

ENTRIES = entries()


def test_table_is_read():
    assert {"ombrelix", "calibration", "mc_stats", "risk_metrics", "Wallet"} <= {area for area, _, _, _ in ENTRIES}
    assert ("risk_metrics", "beta", "(returns, benchmark)", "CAPM Beta.") in ENTRIES


def reached_only_through_values():
    """Classes that are no attribute of the module, by name."""
    holdings = ombrelix.Wallet({}, {}, [], "alice").holdings
    return {"HoldingsMap": type(holdings), "HoldingsMapIterator": type(iter(holdings))}


def owner(area):
    if area == "ombrelix":
        return ombrelix
    return getattr(ombrelix, area, None) or reached_only_through_values()[area]


@pytest.mark.parametrize("area, name, signature, doc", ENTRIES, ids=[f"{a}.{n}" for a, n, _, _ in ENTRIES])
def test_entry(area, name, signature, doc):
    module = owner(area)
    obj = getattr(module, name, None) or reached_only_through_values()[name]
    if isinstance(obj, type) and signature and not doc:
        assert obj.__doc__ == ""  # the interpreter's doc of a class documented by its signature alone
    else:
        assert obj.__doc__ == (doc or None)
    assert obj.__text_signature__ == (signature or None)


@pytest.mark.parametrize("area", ["calibration", "mc_stats", "risk_metrics"])
def test_submodule_members_are_the_table_entries_in_order(area):
    assert getattr(ombrelix, area).__all__ == names(area)
