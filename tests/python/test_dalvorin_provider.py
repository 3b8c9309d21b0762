"""DalvorinDataProvider: construction, argument reading and parsing, queries against the loopback peers, and
the errors of each method. Every case that builds a provider runs in a child interpreter (dalvorin_child)."""
import datetime
import inspect
import pathlib
import warnings

import pandas
import pytest

import ombrelix
from dalvorin_child import DataService, Node, T0, abi_word, blocks_from, edit_cache_body, run_in_child, write_config

dalvorin = ombrelix.dalvorin
WETH = "0xc02aaa39b223fe8d0a0e5c4f27ead9083c756cc2"


def provider(path=None):
    return dalvorin.DalvorinDataProvider(path) if path else dalvorin.DalvorinDataProvider()


def raises(call, kind=dalvorin.DalvorinDataProviderError):
    with pytest.raises(kind) as info:
        call()
    return str(info.value)


def test_module_members():
    assert dalvorin.__all__ == ["DalvorinDataProvider", "BlockNumberOrTimestamp", "DalvorinDataProviderError"]
    assert dalvorin.DalvorinDataProvider.__module__ == "ombrelix"
    assert dalvorin.BlockNumberOrTimestamp.__module__ == "dalvorin"
    assert dalvorin.DalvorinDataProviderError.__module__ == "ombrelix"
    assert dalvorin.DalvorinDataProvider.__doc__ == ""
    assert str(inspect.signature(dalvorin.DalvorinDataProvider)) == "(config_path=None)"
    assert dalvorin.DalvorinDataProvider.token_info.__text_signature__ == "($self, blockchain, token)"


# ---- construction ----

def construct_without_config(path):
    first = raises(provider)
    again = raises(lambda: provider(path))
    return first, again


def test_an_unset_config_fails_and_the_failure_stays(tmp_path):
    first, again = run_in_child(construct_without_config, write_config(tmp_path))
    expected = ("DalvorinDataProvider error: Error initializing DalvorinDataProvider: "
                "DALVORIN_CONFIG environment variable not set")
    assert first == again == expected


def construct_with_path_object(path):
    return raises(lambda: dalvorin.DalvorinDataProvider(pathlib.Path(path)), TypeError)


def test_config_path_must_be_a_str(tmp_path):
    text = run_in_child(construct_with_path_object, write_config(tmp_path))
    assert text == "argument 'config_path': 'PosixPath' object cannot be cast as 'str'"


def construct_twice(first, second):
    provider(first)
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("default")  # each call warns, even from the same line
        for path in (second, second, first):
            provider(path)
    return [str(w.message) for w in caught if w.category is UserWarning]


def test_the_first_source_wins_and_another_path_warns(tmp_path):
    first = write_config(tmp_path, name="a.toml")
    second = str(tmp_path / "never-read.toml")
    assert run_in_child(construct_twice, first, second) == 2 * [
        f"DalvorinDataProvider: config_path '{second}' ignored: this process reads '{first}'"]


def construct_from_env_then_path(path):
    provider()
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        provider(path)  # the same file: no warning


def test_a_path_equal_to_the_variable_does_not_warn(tmp_path):
    path = write_config(tmp_path)
    run_in_child(construct_from_env_then_path, path, env={"DALVORIN_CONFIG": path})


# ---- token queries ----

def token_cases():
    p = provider()
    return {
        "weth": repr(p.token_info("Ethereum", "WETH")),
        "checksum": p.token_info("Ethereum", "0xC02aaa39b223fe8d0a0e5c4f27ead9083c756cc2").symbol,
        "short hex is a symbol": p.token_info("Ethereum", "0x12"),
        "unknown": p.token_info("Ethereum", "NOSUCHTOKEN"),
        "lower-case chain": raises(lambda: p.token_info("ethereum", "WETH")),
        "slash": raises(lambda: p.token_info("Ethereum", "A/B")),
        "bytes": raises(lambda: p.token_info("Ethereum", b"WETH"), TypeError),
        "all": type(p.all_token_info("Ethereum")).__name__,
        "all, bad chain": raises(lambda: p.all_token_info("Solana")),
    }


def test_token_queries(tmp_path):
    got = run_in_child(token_cases, env={"DALVORIN_CONFIG": write_config(tmp_path)})
    assert got == {
        "weth": f"TokenInfo(address='{WETH}', name='Wrapped Ether', symbol='WETH', decimals=18, verified=true)",
        "checksum": "WETH",
        "short hex is a symbol": None,
        "unknown": None,
        "lower-case chain": "DalvorinDataProvider error: Error in token_info: "
                            "Cannot convert string 'ethereum' into Blockchain id",
        "slash": "DalvorinDataProvider error: Error in token_info: "
                 "invalid token descriptor: must be an Ethereum address or a valid token symbol",
        "bytes": "argument 'token': 'bytes' object cannot be cast as 'str'",
        "all": "AllTokenColumns",
        "all, bad chain": "DalvorinDataProvider error: Error in all_token_info: "
                          "Cannot convert string 'Solana' into Blockchain id",
    }


def without_grpc_table():
    return raises(lambda: provider().token_info("Ethereum", "WETH"))


def test_a_query_failure_names_the_query(tmp_path):
    path = tmp_path / "empty.toml"
    path.write_text("")
    assert run_in_child(without_grpc_table, env={"DALVORIN_CONFIG": path}) == (
        "DalvorinDataProvider error: Error in token_info: Generic error: gRPC configuration missing")


# ---- pool queries ----

USDC = "0xa0b86991c6218b36c1d19d4a2e9eb0ce3606eb48"
USDC_WETH_005 = "0x88e6a0c2ddd26feeb64f039a2c41296fcb3f5640"


def pool_cases():
    p = provider()
    pairs = p.uniswap_v3_token_pair_pools("WETH", "USDC").move_as_dict()
    reversed_pairs = p.uniswap_v3_token_pair_pools(token0="USDC", token1="WETH").move_as_dict()
    weth_pools = p.uniswap_v3_token_pair_pools("WETH").move_as_dict()
    return {
        "info": repr(p.uniswap_v3_pool_info(USDC_WETH_005)),
        "checksum address": p.uniswap_v3_pool_info("0x88E6A0c2dDD26FEEb64F039a2c41296FcB3f5640").fee_tier,
        "no pool": p.uniswap_v3_pool_info("0x" + "00" * 20),
        "bad address": raises(lambda: p.uniswap_v3_pool_info("0xzz"), RuntimeError),
        "pairs": dict(zip(pairs["pool_address"], map(str, pairs["fee_tier"]))),
        "same pools either way": sorted(reversed_pairs["pool_address"]) == sorted(pairs["pool_address"]),
        "one evaluated_at": len(set(pairs["evaluated_at"])),
        "every WETH pool": all(WETH in (a, b) for a, b in zip(weth_pools["token0_address"],
                                                              weth_pools["token1_address"])),
        "bad token1": raises(lambda: p.uniswap_v3_token_pair_pools("WETH", "A/B")),
        "int token0": raises(lambda: p.uniswap_v3_token_pair_pools(1), TypeError),
    }


def test_pool_queries(tmp_path):
    got = run_in_child(pool_cases, env={"DALVORIN_CONFIG": write_config(tmp_path)})
    assert got == {
        "info": f"UniswapV3PoolInfo(token0='{USDC}', token1='{WETH}', token0_symbol='USDC', token1_symbol=WETH, "
                "token0_decimals=6, token1_decimals=18, created_at_timestamp=2021-05-05 21:42:11 UTC, "
                "fee_tier=0.0005, tick_spacing=10)",
        "checksum address": __import__("decimal").Decimal("0.0005"),
        "no pool": None,
        "bad address": "Error in uniswap_v3_pool_info: input string has an invalid number of bytes",
        "pairs": {"0x7bea39867e4169dbe237d55c8242a8f2fcdcc387": "0.01", USDC_WETH_005: "0.0005",
                  "0x8ad599c3a0ff1de082011efddc58f1908eb6e6d8": "0.003",
                  "0xe0554a476a092703abdb3ef35c80e0d76d32939f": "0.0001"},
        "same pools either way": True,
        "one evaluated_at": 1,
        "every WETH pool": True,
        "bad token1": "DalvorinDataProvider error: Error in uniswap_v3_token_pair_pools: "
                      "invalid token descriptor: must be an Ethereum address or a valid token symbol",
        "int token0": "argument 'token0': 'int' object cannot be cast as 'str'",
    }


# ---- block queries, against the loopback data service ----

UTC = datetime.timezone.utc


@pytest.fixture
def service(tmp_path):
    with DataService(tmp_path) as running:
        yield running


def block_cases():
    p = provider()
    blocks = p.blocks_by_number("Ethereum", 100, 102)
    moved = blocks.move_as_dict()
    start = datetime.datetime.fromtimestamp(T0 + 1200, UTC)
    return {
        "moved": moved,
        "moved again": blocks.move_as_dict(),
        "only begin": p.blocks_by_number("Ethereum", 100).move_as_dict()["number"],
        "by timestamp": p.blocks_by_timestamp("Ethereum", start, start + datetime.timedelta(seconds=24))
                         .move_as_dict()["timestamp"],
        "negative begin": type(pytest.raises(OverflowError, p.blocks_by_number, "Ethereum", -1).value).__name__,
        "bad chain": raises(lambda: p.blocks_by_number("ethereum", 1)),
        "end before begin": raises(lambda: p.blocks_by_number("Ethereum", 5, 4)),
        "naive begin": raises(lambda: p.blocks_by_timestamp("Ethereum", datetime.datetime(2024, 1, 1)), TypeError),
        "int begin": raises(lambda: p.blocks_by_timestamp("Ethereum", 5), TypeError),
    }


def test_block_queries(service, tmp_path):
    service.script("GetBlocksByNumber", blocks_from(100, 3))
    service.script("GetBlocksByTimestamp", blocks_from(100, 3))
    got = run_in_child(block_cases, env={"DALVORIN_CONFIG": write_config(tmp_path, service.url)})
    assert got["moved"] == {"number": [100, 101, 102], "timestamp": [T0 + 1200, T0 + 1212, T0 + 1224]}
    assert got["moved again"] == {"number": [], "timestamp": []}
    assert got["only begin"] == [100, 101, 102]
    assert got["by timestamp"] == [T0 + 1200, T0 + 1212, T0 + 1224]
    assert got["negative begin"] == "OverflowError"
    assert got["bad chain"] == ("DalvorinDataProvider error: Error in blocks query: "
                                "Cannot convert string 'ethereum' into Blockchain id")
    assert got["end before begin"] == (
        "DalvorinDataProvider error: Error in blocks query: Generic error: gRPC error: Invalid argument: "
        "end_block must be greater than or equal to start_block")
    assert got["naive begin"].startswith("argument 'begin': ")
    assert got["int begin"].startswith("argument 'begin': ")
    by_number = [r["fields"] for r in service.requests() if r["method"].endswith("GetBlocksByNumber")]
    assert by_number == [{"start_block": 100, "end_block": 102}, {"start_block": 100, "end_block": 4294967295}]
    by_time = [r["fields"] for r in service.requests() if r["method"].endswith("GetBlocksByTimestamp")]
    assert by_time == [{"start_timestamp": T0 + 1200, "end_timestamp": T0 + 1224}]


def interrupted_query(record, cache):
    import _thread
    import signal
    import threading
    import time

    signal.signal(signal.SIGINT, signal.default_int_handler)  # a background start may ignore SIGINT

    def interrupt_once_asked():
        while not (record.exists() and record.read_text()):
            time.sleep(0.01)
        _thread.interrupt_main()

    threading.Thread(target=interrupt_once_asked, daemon=True).start()
    p = provider()
    try:
        p.blocks_by_number("Ethereum", 1, 9)
    except KeyboardInterrupt:
        return "KeyboardInterrupt", sorted(path.name for path in cache.iterdir())
    return "no interrupt", []


def test_ctrl_c_stops_a_query_and_keeps_nothing(service, tmp_path):
    service.script("GetBlocksByNumber", {"messages": [{"fields": {"number": 1, "timestamp": 12}}], "stall": True})
    cache = tmp_path / "cache"
    cache.mkdir()
    env = {"DALVORIN_CONFIG": write_config(tmp_path, service.url), "DALVORIN_CACHE_DIR": cache}
    assert run_in_child(interrupted_query, service.record, cache, env=env) == ("KeyboardInterrupt", [])


# ---- positions and slot0, against the loopback data service and node ----

MAX_U128 = 2**128 - 1


@pytest.fixture
def node(tmp_path):
    with Node(tmp_path) as running:
        yield running


def position_cases():
    p = provider()
    at = datetime.datetime.fromtimestamp(T0 + 1200, UTC)
    by_number = p.uniswap_v3_pool_liquidity_positions_by_number(USDC_WETH_005, 100)
    cls = type(by_number)
    moved = by_number.move_as_dict()
    frame = pandas.DataFrame.from_dict(p.uniswap_v3_pool_liquidity_positions_by_timestamp(USDC_WETH_005, at)
                                       .move_as_dict())
    bound = ombrelix.dalvorin.BlockNumberOrTimestamp
    slot0 = p.uniswap_v3_pool_slot0_data(USDC_WETH_005, bound.block_number(100))
    return {
        "describe": [(f.name, f.type) for f in cls.describe()],
        "moved": moved,
        "frame": (list(frame.columns), frame["lp_amount"].tolist()),
        "slot0": (repr(slot0), slot0.to_dict()),
        "slot0 at a moment": p.uniswap_v3_pool_slot0_data(USDC_WETH_005, bound.timestamp(at)).sqrt_price_ratio_x96,
        "int date": raises(lambda: p.uniswap_v3_pool_slot0_data(USDC_WETH_005, 100), TypeError),
        "bad contract": raises(lambda: p.uniswap_v3_pool_liquidity_positions_by_number("0x12", 1)),
        "bad slot0 contract": raises(lambda: p.uniswap_v3_pool_slot0_data("0x12", bound.block_number(1))),
    }


def test_positions_and_slot0(service, node, tmp_path):
    position = {"tick_lower": -887220, "tick_upper": 887220, "liquidity": "ff" * 16, "owner": "11" * 20}
    service.script("GetPoolPositions", {"messages": [{"fields": {"positions": [position, dict(position, tick_lower=-60,
                                                                                              liquidity="01")]}}]})
    service.script("GetLastBlockBeforeTimestamp", {"messages": [{"fields": {"block": {"number": 100,
                                                                                       "timestamp": T0 + 1200}}}]})
    price = 2**100
    config = write_config(tmp_path, service.url, f"{node.url}/slot0/{price}/-5")
    got = run_in_child(position_cases, env={"DALVORIN_CONFIG": config})
    assert got["describe"] == [("token_id", "Sequence[Optional[int]]"), ("owner", "Sequence[PyWallet]"),
                               ("tick_lower", "Sequence[int]"), ("tick_upper", "Sequence[int]"),
                               ("lp_amount", "Sequence[PyBigInt]")]
    owner = "0x" + "11" * 20
    assert got["moved"] == {"token_id": [None, None], "owner": [owner, owner], "tick_lower": [-887220, -60],
                            "tick_upper": [887220, 887220], "lp_amount": [MAX_U128, 1]}
    assert got["frame"] == (["token_id", "owner", "tick_lower", "tick_upper", "lp_amount"], [MAX_U128, 1])
    text, as_dict = got["slot0"]
    assert as_dict["sqrt_price_ratio_x96"] == price and as_dict["block_number"] == 100 and as_dict["tick"] == -5
    assert list(as_dict) == ["timestamp", "block_number", "tick", "sqrt_price_ratio_x96"]
    assert text == (f"UniswapV3PoolSlot0Data(timestamp={as_dict['timestamp']}, block_number=100, tick=-5, "
                    f"sqrt_price_ratio_x96={price})")
    assert got["slot0 at a moment"] == price
    assert got["int date"] == "argument 'date': 'int' object cannot be cast as 'BlockNumberOrTimestamp'"
    assert got["bad contract"].startswith(
        "DalvorinDataProvider error: Error in uniswap_v3_pool_liquidity_positions: input string has")
    assert got["bad slot0 contract"].startswith("DalvorinDataProvider error: Error in uniswap_v3_pool_slot0_data: ")


# ---- pool history: calls, exchange rates, spot values, against the loopback data service ----

PRICE_ONE = "01" + "00" * 12  # 2^96: 1e-12 for USDC/WETH (6 / 18 decimals)


BURN = "a34123a7" + abi_word(-192590) + abi_word(-189990) + abi_word(5)
SWAP = "128acb08" + abi_word(0x77) + abi_word(1) + abi_word(-(2**63)) + abi_word(4295128740) + abi_word(0xa0)


def trace(block, call_data):
    return {"fields": {"block_number": block, "tx_index": 3, "address_from": "55" * 20, "input": call_data}}


def at(block):
    return datetime.datetime.fromtimestamp(T0 + 12 * block, UTC)


def history_cases():
    p = provider()
    bound = ombrelix.dalvorin.BlockNumberOrTimestamp
    calls = p.uniswap_v3_pool_calls(USDC_WETH_005, bound.block_number(100), bound.block_number(102))
    rates = p.uniswap_v3_pool_exchange_rate(USDC_WETH_005, bound.block_number(100), bound.block_number(102))
    unknown = "0x" + "00" * 19 + "aa"
    return {
        "signatures": {name: getattr(dalvorin.DalvorinDataProvider, name).__text_signature__
                       for name in ("uniswap_v3_pool_calls", "uniswap_v3_pool_exchange_rate", "get_univ3_pool_info",
                                    "get_spot_values", "get_spot_values_at_timestamps",
                                    "get_timestamps_from_interval")},
        "calls": (type(calls).__name__, calls.move_as_dict()),
        "rates": (type(rates).__name__, rates.move_as_dict()),
        "spot": p.get_spot_values(USDC_WETH_005, "+100", "102"),
        "spot, open end and limit": p.get_spot_values(USDC_WETH_005, "100", limit=1),
        "at moments": p.get_spot_values_at_timestamps(USDC_WETH_005, [at(101), at(0), at(100) , at(101)]),
        "no moments": p.get_spot_values_at_timestamps(USDC_WETH_005, []),
        "block times": p.get_timestamps_from_interval(at(100), at(102)),
        "calls with a limit": raises(lambda: p.uniswap_v3_pool_calls(USDC_WETH_005, bound.block_number(1),
                                                                     bound.block_number(2), 5)),
        "calls, bad contract": raises(lambda: p.uniswap_v3_pool_calls("0x12", bound.block_number(1))),
        "calls, int begin": raises(lambda: p.uniswap_v3_pool_calls(USDC_WETH_005, 1), TypeError),
        "rates, unknown pool": raises(lambda: p.uniswap_v3_pool_exchange_rate(unknown, bound.block_number(1))),
        "rates, limit 2**32": type(pytest.raises(OverflowError, p.uniswap_v3_pool_exchange_rate, USDC_WETH_005,
                                                 bound.block_number(1), None, 2**32).value).__name__,
        "spot, unknown pool": raises(lambda: p.get_spot_values(unknown, "1")),
        "spot, begin texts": [raises(lambda: p.get_spot_values(USDC_WETH_005, text))
                              for text in ("-5", "1e3", "", "1" * 21)],
        "spot, bad end": raises(lambda: p.get_spot_values(USDC_WETH_005, "1", "x")),
        "spot, bad address and begin": raises(lambda: p.get_spot_values("0xzz", "x")),
        "at moments, a str": raises(lambda: p.get_spot_values_at_timestamps(USDC_WETH_005, "2024"), TypeError),
        "at moments, bad address": raises(lambda: p.get_spot_values_at_timestamps("0x12", [])),
    }


def test_pool_history_queries(service, tmp_path):
    service.script("GetTraces", {"messages": [trace(100, BURN), trace(102, SWAP)]})
    service.script("GetBlocksByNumber", blocks_from(100, 3))
    service.script("GetBlocksByTimestamp", blocks_from(100, 3))
    service.script("GetExchangeRates", {"messages": [
        {"fields": {"block_number": 101, "sqrt_price_x96": "02" + "00" * 12}},
        {"fields": {"block_number": 100, "sqrt_price_x96": PRICE_ONE}}]})
    service.script("GetLastBlockBeforeTimestamp", {"messages": [{"fields": {"block": {"number": 100}}}]})
    service.script("GetFirstBlockAfterTimestamp", {"messages": [{"fields": {"block": {"number": 102}}}]})
    got = run_in_child(history_cases, env={"DALVORIN_CONFIG": write_config(tmp_path, service.url)})
    assert got["signatures"] == {
        "uniswap_v3_pool_calls": "($self, contract, begin, end=None, limit=None, offset=None)",
        "uniswap_v3_pool_exchange_rate": "($self, contract, begin, end=None, limit=None, offset=None)",
        "get_univ3_pool_info": "($self, token0, token1, token0_address, token1_address)",
        "get_spot_values": "($self, pool_address, begin, end=None, limit=None)",
        "get_spot_values_at_timestamps": "($self, pool_address, timestamps)",
        "get_timestamps_from_interval": "($self, timestamp_start, timestamp_end)",
    }
    sender = "0x" + "55" * 20
    assert got["calls"] == ("UniswapV3PoolCallsRowDataColumns", {
        "timestamp": [T0 + 1200, T0 + 1224], "block_number": [100, 102], "trace_index": [3, 3],
        "call_name": ["Burn", "Swap"], "from": [sender, sender],
        "data": [{"tickLower": "-192590", "tickUpper": "-189990", "amount": "5"},
                 {"recipient": "0x" + "00" * 19 + "77", "zeroForOne": True,
                  "amountSpecified": str(-(2**63)), "sqrtPriceLimitX96": "4295128740"}]})
    assert got["rates"] == ("UniswapV3PoolExchangeRateRowDataColumns", {
        "timestamp": [T0 + 1212, T0 + 1200], "block_number": [101, 100], "exchange_rate": [4e-12, 1e-12]})
    assert got["spot"] == ([at(101), at(100)], [4e-12, 1e-12])
    assert got["spot, open end and limit"] == ([at(101)], [4e-12])
    # Rows put in time order: 100 -> 1e-12, 101 -> 4e-12; before every row, the first.
    assert got["at moments"] == [4e-12, 1e-12, 1e-12, 4e-12]
    assert got["no moments"] == []
    assert got["block times"] == [at(100), at(101), at(102)]
    prefix = "DalvorinDataProvider error: "
    assert got["calls with a limit"] == prefix + "Error in uniswap_v3_pool_calls: Limit must not be provided"
    assert got["calls, bad contract"].startswith(prefix + "Error in uniswap_v3_pool_calls: input string has")
    assert got["calls, int begin"].startswith("argument 'begin': ")
    assert got["rates, unknown pool"] == prefix + "Error in uniswap_v3_pool_exchange_rate()"
    assert got["rates, limit 2**32"] == "OverflowError"
    assert got["spot, unknown pool"] == (
        prefix + "Error in get_spot_values: Generic error: No data available for the given pool address")
    block_error = prefix + "Error in get_spot_values: Invalid block number: "
    assert got["spot, begin texts"] == [block_error + "invalid digit found in string",
                                        block_error + "invalid digit found in string",
                                        block_error + "cannot parse integer from empty string",
                                        block_error + "number too large to fit in target type"]
    assert got["spot, bad end"] == block_error + "invalid digit found in string"
    assert got["spot, bad address and begin"].startswith(
        prefix + "Error in get_spot_values: Invalid asset address 0xzz: ")
    assert "Can't extract `str` to `Vec`" in got["at moments, a str"]
    assert got["at moments, bad address"].startswith(
        prefix + "Error in get_spot_values_at_timestamps: Invalid asset address 0x12: ")
    methods = [r["method"].rsplit("/", 1)[1] for r in service.requests()]
    assert methods.count("GetExchangeRates") == 4, "no moments and bad texts send nothing"
    moments = [r["fields"] for r in service.requests() if r["method"].endswith("FirstBlockAfterTimestamp")]
    assert moments == [{"timestamp": T0 + 1212 + 100}]


# ---- the pool of a token pair, from the embedded tables through the call cache ----

def msgpack_body(value):
    """The MessagePack of plain values (None, bools, ints, floats, str, lists, dicts), widest headers."""
    import struct

    if value is None:
        return b"\xc0"
    if isinstance(value, bool):
        return b"\xc3" if value else b"\xc2"
    if isinstance(value, int):
        return (b"\xcf" + value.to_bytes(8, "big")) if value >= 0 else (b"\xd3" + value.to_bytes(8, "big", signed=True))
    if isinstance(value, float):
        return b"\xcb" + struct.pack(">d", value)
    if isinstance(value, str):
        data = value.encode()
        return b"\xdb" + len(data).to_bytes(4, "big") + data
    if isinstance(value, list):
        return b"\xdd" + len(value).to_bytes(4, "big") + b"".join(map(msgpack_body, value))
    return b"\xdf" + len(value).to_bytes(4, "big") + b"".join(msgpack_body(k) + msgpack_body(v)
                                                             for k, v in value.items())


def pool_choice_cases(cache):
    import json

    p = provider()
    info = p.get_univ3_pool_info("WETH", "USDC", WETH, USDC)
    checksum = p.get_univ3_pool_info("WETH", "USDC", "0xC02aaa39b223fe8d0a0e5c4f27ead9083c756cc2", USDC)

    def value_locked(tvls):
        def edit(rows):
            for row, tvl in zip(rows, tvls):
                row["total_value_locked_usd"] = tvl
            return rows
        return edit

    edit_cache_body(cache, "uniswap_v3_token_pair_pools", value_locked([5.0, 9.0, 9.0, 1.0]))
    (path,) = pathlib.Path(cache).glob("uniswap_v3_token_pair_pools-*")
    rows = json.loads(path.read_text().split("__DATA(JSON)__\n", 1)[1])
    ties = p.get_univ3_pool_info("WETH", "USDC", WETH, USDC)
    # JSON has no infinity: the body becomes MessagePack, rows as maps.
    rows[1]["total_value_locked_usd"] = float("inf")
    call = path.read_text().split("\n", 1)[0]
    body = msgpack_body(rows)
    path.write_bytes(f"{call}\ncount=0, size={len(body)}\n__DATA(MessagePack)__\n".encode() + body)
    infinite = p.get_univ3_pool_info("WETH", "USDC", WETH, USDC)
    return {
        "info": info, "checksum": checksum["pool_address"], "pools": [row["pool_address"] for row in rows],
        "ties": ties, "infinite": infinite,
        "bad token1 address": raises(lambda: p.get_univ3_pool_info("WETH", "USDC", WETH, "0x12")),
        "no such pair": raises(lambda: p.get_univ3_pool_info("WETH", "DAI", WETH, USDC)),
    }


def test_the_pool_of_a_token_pair(tmp_path):
    cache = tmp_path / "cache"
    cache.mkdir()
    env = {"DALVORIN_CONFIG": write_config(tmp_path), "DALVORIN_CACHE_DIR": cache, "DALVORIN_CACHE_FORMAT": "JSON"}
    got = run_in_child(pool_choice_cases, cache, env=env)
    info = got["info"]
    # The embedded table knows no TVLs: the fee tier chooses, and the null TVL leaves its key out.
    assert info == {"spot": ["WETH", "USDC"], "pool_address": USDC_WETH_005,
                    "fee_tier": 0.0005, "protocol_name": "amm_uniswap_v3", "calibration_param": "max_tvl"}
    assert got["ties"]["TVL"] == 9.0
    assert got["checksum"] == info["pool_address"]
    assert got["ties"]["pool_address"] == got["pools"][2], "the last of the largest, in query order"
    assert got["infinite"]["pool_address"] == got["pools"][1]
    assert "TVL" not in got["infinite"]
    prefix = "DalvorinDataProvider error: Error in get_pool_info: Generic error: "
    assert got["bad token1 address"] == prefix + "Invalid token1 address: 0x12"
    assert got["no such pair"] == prefix + "No valid pools found for the given token pair"


# ---- each method's failure names its query, whatever route the method takes ----

def failing_queries():
    p = provider()
    bound = ombrelix.dalvorin.BlockNumberOrTimestamp
    moment = datetime.datetime(2024, 1, 1, tzinfo=UTC)
    calls = {
        "token_info": lambda: p.token_info("Ethereum", "WETH"),
        "blocks_by_number": lambda: p.blocks_by_number("Ethereum", 1, 2),
        "blocks_by_timestamp": lambda: p.blocks_by_timestamp("Ethereum", moment),
        "uniswap_v3_pool_info": lambda: p.uniswap_v3_pool_info(USDC_WETH_005),
        "uniswap_v3_token_pair_pools": lambda: p.uniswap_v3_token_pair_pools("WETH"),
        "positions_by_number": lambda: p.uniswap_v3_pool_liquidity_positions_by_number(USDC_WETH_005, 1),
        "positions_by_timestamp": lambda: p.uniswap_v3_pool_liquidity_positions_by_timestamp(USDC_WETH_005, moment),
        "uniswap_v3_pool_slot0_data": lambda: p.uniswap_v3_pool_slot0_data(USDC_WETH_005, bound.block_number(1)),
        "uniswap_v3_pool_calls": lambda: p.uniswap_v3_pool_calls(USDC_WETH_005, bound.block_number(1),
                                                                 bound.block_number(2)),
        "uniswap_v3_pool_exchange_rate": lambda: p.uniswap_v3_pool_exchange_rate(USDC_WETH_005,
                                                                                 bound.block_number(1)),
        "get_univ3_pool_info": lambda: p.get_univ3_pool_info("WETH", "USDC", WETH, USDC),
        "get_spot_values": lambda: p.get_spot_values(USDC_WETH_005, "1"),
        "get_spot_values_at_timestamps": lambda: p.get_spot_values_at_timestamps(USDC_WETH_005, [moment]),
        "get_timestamps_from_interval": lambda: p.get_timestamps_from_interval(moment, moment),
    }
    return {name: raises(call, Exception) for name, call in calls.items()}


def test_each_query_failure_names_its_query(tmp_path):
    path = tmp_path / "empty.toml"
    path.write_text("")
    got = run_in_child(failing_queries, env={"DALVORIN_CONFIG": path})
    engine = "Generic error: gRPC configuration missing"
    assert {name: text.removeprefix("DalvorinDataProvider error: ") for name, text in got.items()} == {
        "token_info": "Error in token_info: " + engine,
        "blocks_by_number": "Error in blocks query: " + engine,
        "blocks_by_timestamp": "Error in blocks query: " + engine,
        "uniswap_v3_pool_info": "Error in uniswap_v3_pool_info: gRPC configuration missing",
        "uniswap_v3_token_pair_pools": "Error in uniswap_v3_token_pair_pools: gRPC configuration missing",
        "positions_by_number": "Error in uniswap_v3_pool_liquidity_positions: " + engine,
        "positions_by_timestamp": "Error in uniswap_v3_pool_liquidity_positions: " + engine,
        "uniswap_v3_pool_slot0_data": "Error in uniswap_v3_pool_slot0_data: Generic error: eth RPC configuration "
                                      "missing",
        "uniswap_v3_pool_calls": "Error in uniswap_v3_pool_calls: gRPC configuration missing",
        "uniswap_v3_pool_exchange_rate": "Error in uniswap_v3_pool_exchange_rate: gRPC configuration missing",
        "get_univ3_pool_info": "Error in get_pool_info: " + engine,
        "get_spot_values": "Error in get_spot_values: " + engine,
        "get_spot_values_at_timestamps": "Error in get_spot_values_at_timestamps: " + engine,
        "get_timestamps_from_interval": "Error in get_timestamps_from_interval: " + engine,
    }
    assert not got["uniswap_v3_pool_info"].startswith("DalvorinDataProvider error: "), "a RuntimeError"


def failures_with_causes():
    p = provider()
    bound = ombrelix.dalvorin.BlockNumberOrTimestamp
    return {
        "calls": raises(lambda: p.uniswap_v3_pool_calls(USDC_WETH_005, bound.block_number(1), bound.block_number(2))),
        "rates": raises(lambda: p.uniswap_v3_pool_exchange_rate(USDC_WETH_005, bound.block_number(1))),
        "positions": raises(lambda: p.uniswap_v3_pool_liquidity_positions_by_number(USDC_WETH_005, 1)),
    }


def test_only_the_exchange_rates_show_the_causes_of_a_query_failure(tmp_path):
    got = run_in_child(failures_with_causes, env={"DALVORIN_CONFIG": write_config(tmp_path, "not a url")})
    prefix = "DalvorinDataProvider error: "
    assert got == {
        "calls": prefix + "Error in uniswap_v3_pool_calls: gRPC transport error: transport error",
        "rates": prefix + "Error in uniswap_v3_pool_exchange_rate: gRPC transport error: transport error: "
                          "transport error: invalid URI",
        "positions": prefix + "Error in uniswap_v3_pool_liquidity_positions: Generic error: gRPC transport error: "
                              "transport error",
    }
