"""Simulator: reading saved simulators (and refusing pickled objects in untrusted texts)."""
import json
import pickle
import warnings

import pytest

import _ombrelix_bindtest as bt
import ombrelix
from simulation_run import new_builder, pool_document, self_sending_simulator

ALICE = "0x1b1B569BC799682257848A97973a27aB021a4CA1"  # the address of the actor "alice"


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


def test_from_json_refuses_pickled_generators_and_protocols_unless_trusted():
    _, simulator = self_sending_simulator()
    text = simulator.to_json()
    with pytest.raises(Exception, match=PICKLED) as raised:
        ombrelix.Simulator.from_json(text)
    assert type(raised.value).__name__ == "JsonError"
    assert ombrelix.Simulator.from_json(text, allow_pickle=True).list_protocols() == ["p"]


class Marker:
    """Unpickling it creates the file `path`: the sign that a pickle ran."""

    def __init__(self, path):
        self.path = str(path)

    def __reduce__(self):
        return (open, (self.path, "w"))


def nested_list(depth):
    value = []
    for _ in range(depth - 1):
        value = [value]
    return value


WALLET_FIELDS = ["holdings", "tokens_metadata", "erc721_tokens", "actor_name", "mapping_token_ids",
                 "user_metadata_store"]


@pytest.mark.parametrize("form", ["wallet as an object", "wallet as a sequence", "beside a member 200 deep"])
def test_from_json_refuses_pickled_wallet_metadata_unless_trusted(tmp_path, form):
    builder = new_builder(0, 3)
    builder.add_actor(ombrelix.ActorBuilder("alice").with_balance("USDC", 1))
    document = json.loads(builder.build().to_json())
    wallets = document["inner"]["shared_state"]["address_book"]["wallets"]
    (address, wallet), = wallets.items()
    marker = tmp_path / "unpickled"
    wallet["user_metadata_store"] = {"x": list(pickle.dumps(Marker(marker)))}
    if form == "wallet as a sequence":
        wallets[address] = [wallet[field] for field in WALLET_FIELDS]
    if form == "beside a member 200 deep":
        document["inner"]["unknown"] = nested_list(200)
    text = json.dumps(document)
    with pytest.raises(Exception, match=PICKLED) as raised:
        ombrelix.Simulator.from_json(text)
    assert type(raised.value).__name__ == "JsonError"
    ombrelix.Simulator.from_json(text, allow_pickle=True)
    assert not marker.exists()  # read and kept as bytes: nothing is unpickled before Python asks for the wallet


def test_only_admitted_metadata_bytes_are_unpickled(tmp_path):
    marker = tmp_path / "unpickled"
    assert bt.engine_wallet_metadata({"x": pickle.dumps(Marker(marker))}, False) == {}
    assert not marker.exists()
    assert bt.engine_wallet_metadata({"d": pickle.dumps({"a": 1})}, True) == {"d": {"a": 1}}


def rename_state(states):
    states["poo1"] = states.pop("pool")


def collector_of_another_spacing(states):
    states["pool"]["UniswapV3State"]["metrics_collector"]["tick_spacing"] = "0"


@pytest.mark.parametrize("edit, message", [
    (rename_state, "invalid protocol states: protocol pool has no state"),
    (dict.clear, "invalid protocol states: protocol pool has no state"),
    (lambda states: states.update(pool={"EmptyState": None}),
     "invalid protocol states: state pool: type EmptyState, expected UniswapV3State"),
    (collector_of_another_spacing,
     "invalid protocol states: state pool: metrics_collector.tick_spacing is 0, the pool's tick_spacing is 1"),
], ids=["key changed", "state removed", "state of another type", "collector disagreeing"])
def test_from_json_refuses_a_pool_without_its_own_state(edit, message):
    document = pool_document()
    ombrelix.Simulator.from_json(json.dumps(document)).run()
    edit(document["inner"]["shared_state"]["protocol_states"])
    with pytest.raises(Exception) as raised:
        ombrelix.Simulator.from_json(json.dumps(document))
    assert type(raised.value).__name__ == "JsonError"
    assert str(raised.value).endswith(message)


def test_no_constructor():
    with pytest.raises(TypeError):
        ombrelix.Simulator()


class Stopping:
    """A generator asked at every block and a protocol executing one request per block; either raises
    KeyboardInterrupt once, at block 5."""

    def __init__(self, where):
        self.where, self.blocks, self.executed, self.armed = where, [], [], True

    def id(self):
        return "p"

    def interrupt(self, where, block):
        if self.where == where and block == 5 and self.armed:
            self.armed = False
            raise KeyboardInterrupt(where)

    def next(self, clock, state, metrics):
        block = clock.current_block()
        self.blocks.append(block)
        self.interrupt("next", block)
        return ([ombrelix.TxRequest("p", "s", "0x" + "ab" * 20, block)], block + 1)

    def build_tx_payload(self, source, sender, args):
        return ombrelix.TxRequest("p", source, sender, args)

    def execute_tx(self, clock, state, tx):
        self.interrupt("execute_tx", tx.payload)
        self.executed.append(tx.payload)


@pytest.mark.parametrize("where", ["next", "execute_tx"])
def test_an_interrupt_in_a_callback_ends_the_run_in_its_block_and_the_next_run_takes_it_up(where):
    stopping = Stopping(where)
    builder = ombrelix.SimulatorBuilder(ombrelix.SimulationTime.block_range(0, 200, False),
                                        ombrelix.SharedStateBuilder(ombrelix.SpotOracleBuilder("USDC")))
    builder.add_tx_generator(stopping)
    builder.add_protocol(stopping)
    simulator = builder.build()
    with warnings.catch_warnings():
        warnings.simplefilter("error")  # an interrupted transaction is no failed one
        with pytest.raises(KeyboardInterrupt, match=f"^{where}$"):
            simulator.run()
    assert stopping.blocks == list(range(6))
    assert stopping.executed == [0, 1, 2, 3, 4]
    saved = json.loads(simulator.to_json())["inner"]
    assert saved["current_block"] == 5
    # Interrupted in execute_tx, the request waits in the mem pool; interrupted in next, the generator is
    # asked again (none had answered).
    assert len(saved["mem_pool"]["tx"]) == (1 if where == "execute_tx" else 0)
    gathering = {"Gathering": {"asked": 0, "next_block": None, "answers": [], "failures": [], "inputs": None}}
    assert saved["block_in_progress"]["stage"] == ("Executing" if where == "execute_tx" else gathering)

    simulator.run()  # the run takes the block up where it stopped
    assert stopping.executed == list(range(201))
    assert stopping.blocks == list(range(6)) + ([5] if where == "next" else []) + list(range(6, 201))
    assert "block_in_progress" not in json.loads(simulator.to_json())["inner"]


def test_to_json_keeps_the_cost_models_and_what_the_actors_wait_for():
    builder = new_builder(0, 10)
    builder.set_fee_model("p", ombrelix.fee.FeeModel.gas(21000, ombrelix.fee.GasPriceModel.eip1559(float("inf"), 2.5),
                                                         2000.0))
    deviation = ombrelix.execution_cost.ConstantDeviationEstimator(0.01)
    builder.set_execution_cost("p", ombrelix.execution_cost.ExecutionCostModel.uniswap_constant(deviation, False))
    alice = builder.add_actor(ombrelix.ActorBuilder("alice").with_balance("USDC", 1).require_metric("alice.all.total_fees"))
    simulator = builder.build()
    alice.submit_tx(ombrelix.TxRequest("p", "queued", ALICE, None))
    text = simulator.to_json()
    inner = json.loads(text)["inner"]
    assert list(inner)[-3:] == ["rng", "fee_models", "execution_cost_models"]
    assert inner["fee_models"] == {"p": {"GasFee": {
        "gas_units": 21000, "gas_price": {"Eip1559": {"base_fee_gwei": "inf", "priority_tip_gwei": 2.5}},
        "eth_usd_price": 2000.0, "fee_token": "USDC"}}}
    assert inner["execution_cost_models"] == {"p": {
        "estimator": {"ConstantDeviationEstimator": {"deviation": 0.01}},
        "transformer": {"UniswapV3NativeTxTransformer": {"apply_to_unprotected_only": False}}}}
    saved_alice = inner["generators"][0]["CoreObservables"]["actors"][0]
    assert saved_alice["metrics"] == {"Initialized": [{"ActorProtocolField": {
        "field": {"ActorAnyProtocolField": "TotalFees"}, "protocol": "all", "actor": "alice"}}]}
    assert [request["source"] for request in saved_alice["pending_txs"]] == ["queued"]
    assert alice.pending_tx_count() == 1  # saving leaves the queue as it was
    assert json.loads(ombrelix.Simulator.from_json(text, allow_pickle=True).to_json()) == json.loads(text)
