"""Every documented function and class carries its table entry's docstring and signature."""
import pytest

import ombrelix
from docstring_table import entries, names

ENTRIES = entries()


def test_table_is_read():
    assert len({area for area, _, _, _ in ENTRIES}) == 4
    assert ("risk_metrics", "beta", "(returns, benchmark)", "CAPM Beta.") in ENTRIES


@pytest.mark.parametrize("area, name, signature, doc", ENTRIES, ids=[f"{a}.{n}" for a, n, _, _ in ENTRIES])
def test_entry(area, name, signature, doc):
    module = ombrelix if area == "ombrelix" else getattr(ombrelix, area)
    obj = getattr(module, name)
    assert obj.__doc__ == (doc or None)
    if isinstance(obj, type):
        assert signature == ""
    else:
        assert obj.__text_signature__ == signature


@pytest.mark.parametrize("area", ["calibration", "mc_stats", "risk_metrics"])
def test_submodule_members_are_the_table_entries_in_order(area):
    assert getattr(ombrelix, area).__all__ == names(area)
