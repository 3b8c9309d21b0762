"""ObservableDescription: three lists of texts that a Python observable returns from describe."""
import pytest

import ombrelix


def test_description_keeps_copies_of_its_lists():
    ids = ["pool"]
    description = ombrelix.ObservableDescription(ids, [], aggregation_outputs=("a -> b",))
    ids.append("other")
    assert (description.protocol_ids, description.aggregation_targets, description.aggregation_outputs) == (
        ["pool"], [], ["a -> b"])
    description.aggregation_targets = ["t"]
    assert description.aggregation_targets == ["t"]


def test_description_refuses_a_text_for_a_list_and_deletion():
    description = ombrelix.ObservableDescription([], [], [])
    with pytest.raises(TypeError, match="Can't extract `str` to `Vec`"):
        description.protocol_ids = "pool"
    assert description.protocol_ids == []
    with pytest.raises(AttributeError, match="can't delete attribute"):
        del description.protocol_ids
    with pytest.raises(TypeError, match="protocol_ids"):
        ombrelix.ObservableDescription("pool", [], [])
