"""Simulator: reading saved simulators (and refusing pickled objects in untrusted texts)."""
import pytest

import ombrelix


@pytest.mark.parametrize("text, message", [
    ("[]", "invalid length 0, expected struct PySimulator with 1 element"),
    ("{}", "missing field `inner`"),
    ("{", "Error json: "),
])
def test_from_json_refuses(text, message):
    with pytest.raises(Exception) as raised:
        ombrelix.Simulator.from_json(text)
    assert type(raised.value).__name__ == "JsonError"
    assert message in str(raised.value)


PICKLED = "the text holds pickled Python objects; pass allow_pickle=True only for texts you trust"


@pytest.mark.parametrize("inner", [
    '{"generators": [{"TxGeneratorBinding": {}}]}',
    '{"shared_state": {"protocols": [{"ProtocolBinding": {}}]}}',
    '{"mem_pool": {"tx": [{"payload": {"PyObject": "00"}}]}}',
    '{"wallets": {"0x00": {"user_metadata_store": {"USDC": "80"}}}}',
])
def test_from_json_refuses_pickled_objects_unless_trusted(inner):
    text = '{"inner": %s}' % inner
    with pytest.raises(Exception, match=PICKLED):
        ombrelix.Simulator.from_json(text)
    with pytest.raises(Exception) as raised:
        ombrelix.Simulator.from_json(text, allow_pickle=True)
    assert PICKLED not in str(raised.value)


def test_no_constructor():
    with pytest.raises(TypeError):
        ombrelix.Simulator()


class Stopping:
    """A generator asked at every block and a protocol executing one request per block; either raises
    KeyboardInterrupt at block 5."""

    def __init__(self, where):
        self.where, self.blocks, self.executed = where, [], []

    def id(self):
        return "p"

    def next(self, clock, state, metrics):
        block = clock.current_block()
        self.blocks.append(block)
        if self.where == "next" and block == 5:
            raise KeyboardInterrupt("next")
        return ([ombrelix.TxRequest("p", "s", "0x" + "ab" * 20, block)], block + 1)

    def build_tx_payload(self, source, sender, args):
        return ombrelix.TxRequest("p", source, sender, args)

    def execute_tx(self, clock, state, tx):
        if self.where == "execute_tx" and tx.payload == 5:
            raise KeyboardInterrupt("execute_tx")
        self.executed.append(tx.payload)


@pytest.mark.parametrize("where", ["next", "execute_tx"])
def test_an_interrupt_in_a_callback_stops_the_run_after_its_block(where):
    stopping = Stopping(where)
    builder = ombrelix.SimulatorBuilder(ombrelix.SimulationTime.block_range(0, 200, False),
                                        ombrelix.SharedStateBuilder(ombrelix.SpotOracleBuilder("USDC")))
    builder.add_tx_generator(stopping)
    builder.add_protocol(stopping)
    simulator = builder.build()
    with pytest.raises(KeyboardInterrupt, match=f"^{where}$"):
        simulator.run()
    assert stopping.blocks == list(range(6))
    assert stopping.executed == [0, 1, 2, 3, 4]
    simulator.run()  # the run goes on from the next block
    assert stopping.blocks[-1] == 200 and 6 in stopping.executed
