"""Warnings the engine keeps for the caller are issued as UserWarnings when the call returns, attributed to the
calling line and without a warning registry, so that the filters keep their meaning."""
import warnings

import pytest

import _ombrelix_bindtest as bt


def call_twice_at_one_line(action):
    """The same call with the same text at the same line, twice; the warnings shown."""
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter(action)
        for _ in range(2):
            bt.keep_warnings(["the setting is not used"])
    return caught


@pytest.mark.parametrize("action, shown", [("default", 2), ("once", 1), ("ignore", 0), ("always", 2)])
def test_filters_keep_their_meaning(action, shown):
    caught = call_twice_at_one_line(action)
    assert [str(w.message) for w in caught] == ["the setting is not used"] * shown
    assert all(w.category is UserWarning and w.filename == __file__ for w in caught)


def test_each_warning_is_issued_in_order_at_the_calling_line():
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        bt.keep_warnings(["first", "second"]); line = __import__("inspect").currentframe().f_lineno  # noqa: E702
    assert [(str(w.message), w.lineno) for w in caught] == [("first", line), ("second", line)]


def test_an_error_filter_raises_the_warning_in_place_of_the_result():
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        with pytest.raises(UserWarning, match="^first$"):
            bt.keep_warnings(["first", "second"])
    with warnings.catch_warnings(record=True) as caught:  # nothing is left over for the next call
        warnings.simplefilter("always")
        bt.keep_warnings([])
    assert caught == []


def interrupt():
    raise KeyboardInterrupt("interrupted")


@pytest.mark.parametrize("fail, failure", [(True, ValueError("failed")), (interrupt, KeyboardInterrupt("interrupted"))])
def test_a_failing_call_issues_its_warnings_too(fail, failure):
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        with pytest.raises(type(failure), match=str(failure)):
            bt.keep_warnings(["came first"], fail)
    assert [str(w.message) for w in caught] == ["came first"]

    # Turned into an error, the warning is chained to the call's own failure (or to the interrupt raised in its
    # place), which stays the one raised.
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        with pytest.raises(type(failure), match=str(failure)) as raised:
            bt.keep_warnings(["came first"], fail)
    assert isinstance(raised.value.__context__, UserWarning)
    assert str(raised.value.__context__) == "came first"
