"""The data client's numeric settings: a value that cannot be used keeps the default, and says so once per
process and variable, in the log and as a UserWarning of the call that first read it, naming the variable, its
value and the value used. Every case runs in a child interpreter (dalvorin_child)."""
import pytest

from dalvorin_child import DataService, Node, blocks_from, run_in_child, write_config

USDC_WETH_005 = "0x88e6a0c2ddd26feeb64f039a2c41296fcb3f5640"
# Each setting, its unit, its default and the largest value it takes.
SETTINGS = {
    "OMBRELIX_RPC_TIMEOUT_MS": ("milliseconds", 60000, 10**12),
    "OMBRELIX_RPC_MAX_BODY_BYTES": ("bytes", 256 * 2**20, 2**64 - 1),
    "OMBRELIX_GRPC_IDLE_TIMEOUT_MS": ("milliseconds", 60000, 10**12),
    "OMBRELIX_GRPC_MAX_MESSAGE_BYTES": ("bytes", 4 * 2**20, 2**31 - 1),
}


def queries_twice():
    """A query of each peer, twice; the warnings each round showed, and what the last round answered."""
    import warnings

    import ombrelix

    provider = ombrelix.dalvorin.DalvorinDataProvider()
    block = ombrelix.dalvorin.BlockNumberOrTimestamp.block_number(100)
    rounds = []
    for _ in range(2):
        with warnings.catch_warnings(record=True) as caught:
            warnings.simplefilter("always")
            numbers = provider.blocks_by_number("Ethereum", 1, 3).move_as_dict()["number"]
            tick = provider.uniswap_v3_pool_slot0_data(USDC_WETH_005, block).tick
        rounds.append(sorted((w.category.__name__, str(w.message)) for w in caught))
    return rounds, numbers, tick


def expected_warning(name, value):
    unit, default, largest = SETTINGS[name]
    problem = (f"is more than {largest} {unit}" if value.isdigit() and value.isascii() and int(value) > 0
               else f"is not a positive whole number of {unit}")
    return ("UserWarning", f'{name}="{value}" {problem}; using {default}')


@pytest.mark.parametrize("value", ["abc", "300ms", "1e3", " 300", "0", "-5", str(10**20)])
def test_a_setting_that_cannot_be_used_warns_once_and_keeps_its_default(tmp_path, value):
    with DataService(tmp_path) as service, Node(tmp_path) as node:
        # Both peers answer after half a second: a value misread as a few hundred milliseconds would fail.
        service.script("GetBlocksByNumber", dict(blocks_from(1, 3), delay=0.5))
        config = write_config(tmp_path, service.url, f"{node.url}/delay/500")
        env = {"DALVORIN_CONFIG": config, **{name: value for name in SETTINGS}}
        (first, again), numbers, tick = run_in_child(queries_twice, env=env)
    assert first == sorted(expected_warning(name, value) for name in SETTINGS)
    assert again == []
    assert numbers == [1, 2, 3] and tick == -100
