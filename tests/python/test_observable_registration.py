"""ObservableDescription: three lists of texts that a Python observable returns from describe."""
import pytest

import ombrelix
from module_errors import failure
from simulation_run import new_builder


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


# ---- ObservableRegistration, as an observable protocol's `register` gets it during the build ----

class Registering:
    """A protocol whose `register` runs `on_register(registration)` and whose `describe` keeps which of
    `names` the assembled registry can parse."""

    def __init__(self, on_register, names):
        self.on_register, self.names, self.outcome, self.parsed = on_register, names, None, None

    def id(self):
        return "p"

    def build_tx_payload(self, source, sender, args):
        return None

    def execute_tx(self, clock, state, tx):
        pass

    def register(self, registration):
        self.outcome = self.on_register(registration)

    def describe(self, registry):
        self.parsed = {}
        for name in self.names:
            try:
                self.parsed[name] = registry.metric_to_str(ombrelix.MetricName(registry, name))
            except Exception as e:  # noqa: BLE001 - the failure's text is what is checked
                self.parsed[name] = type(e).__name__
        return ombrelix.ObservableDescription([], [], [])

    def observe(self, requested, clock, state):
        return {}


def registered(on_register, names=()):
    protocol = Registering(on_register, names)
    builder = new_builder(0, 3)
    builder.add_protocol(protocol)
    builder.build()
    return protocol


DUPLICATE = '{"name": "P", "protocol_metrics": [{"symbol": "x"}, {"symbol": "x"}]}'
WHITELIST = '{"name": "P", "components": ["Whitelist<Token>"], "protocol_metrics": [{"symbol": "x"}]}'


def test_refused_descriptions_register_nothing():
    protocol = registered(lambda r: (failure(lambda: r.add_json_protocol(DUPLICATE, "p", [])),
                                     failure(lambda: r.add_json_protocol(WHITELIST, "p", [5])),
                                     failure(lambda: r.add_json_protocol(WHITELIST, "p", "ab"))), ["p.x"])
    duplicate, parameter, text = protocol.outcome
    assert duplicate[0] == "JsonError" and "Encounter metric symbol `x` multiple times, should be unique" in duplicate[1]
    assert "Error using parameter: Expected Token array" in parameter[1]
    assert text == ("TypeError", "argument 'params': Can't extract `str` to `Vec`")
    assert protocol.parsed["p.x"] == "MicroLanguageError"


def test_descriptions_and_built_ins_register_their_protocols():
    def register(r):
        r.add_json_protocol('{"name": "S", "singleton": "s", "protocol_metrics": [{"symbol": "x"}]}', "ignored", [])
        r.add_yaml_protocol("name: Y\nprotocol_metrics:\n  - symbol: y\n", "y", [])
        r.add_json_protocol(WHITELIST, "w", [["USDC"]])
        r.add_uniswap_v3_protocol("pool", "WETH", "USDC")
        r.add_common(["USDC"])

    names = ["s.x", "ignored.x", "y.y", "w.x", "pool.dex_spot"]
    protocol = registered(register, names)
    assert protocol.parsed["ignored.x"] == "MicroLanguageError"  # a singleton names its protocol itself
    assert [protocol.parsed[n] for n in ["s.x", "y.y", "w.x", "pool.dex_spot"]] == ["s.x", "y.y", "w.x", "pool.dex_spot"]
