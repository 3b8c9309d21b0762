"""Times the data provider's list queries answered from a warm call cache, and move_as_dict of their columns.

Run against a built module: PYTHONPATH=build/test/python python bench/data_provider_bench.py
The loopback data service (tests/python/fakes) answers the first call of each query; the cache file it leaves
is then answered for every timed call:
  - 1,000,000 blocks (blocks_by_number, a MessagePack cache body),
  - 1,000,000 exchange rates (uniswap_v3_pool_exchange_rate, when the provider has it),
  - 200,000 liquidity positions with lp_amount near 2^100 (a JSON cache body, written here).
Each line gives rows per second of the query (cache read and column build) and of move_as_dict.
"""
import json
import os
import pathlib
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "tests" / "python"))
from dalvorin_child import DataService, write_config  # noqa: E402

POOL = "0x88e6a0c2ddd26feeb64f039a2c41296fcb3f5640"
REPEATS = 3


def with_json_body(cache, call_name, rows):
    """Replaces the body of the one cache file of `call_name` by `rows` in the JSON form (a cache reads either)."""
    (path,) = cache.glob(call_name + "-*")
    call = path.read_bytes().split(b"\n", 1)[0].decode()
    body = json.dumps(rows, indent=2)
    path.write_text(f"{call}\ncount=0, size={len(body)}\n__DATA(JSON)__\n{body}")


def best(fn):
    """The best of REPEATS runs of fn() (each on a fresh result), in seconds, and the last result."""
    times, result = [], None
    for _ in range(REPEATS):
        started = time.perf_counter()
        result = fn()
        times.append(time.perf_counter() - started)
    return min(times), result


def report(name, rows, query):
    query_seconds, _ = best(query)
    moves = []
    for _ in range(REPEATS):
        columns = query()
        started = time.perf_counter()
        moved = columns.move_as_dict()
        moves.append(time.perf_counter() - started)
        assert len(next(iter(moved.values()))) == rows
    print(f"{name:<34} query {rows / query_seconds:>12,.0f} rows/s   move_as_dict {rows / min(moves):>12,.0f} rows/s")


def main():
    import ombrelix

    folder = pathlib.Path(tempfile.mkdtemp())
    cache = folder / "cache"
    cache.mkdir()
    with DataService(folder) as service:
        os.environ["DALVORIN_CONFIG"] = write_config(folder, service.url)
        os.environ["DALVORIN_CACHE_DIR"] = str(cache)
        provider = ombrelix.dalvorin.DalvorinDataProvider()
        bound = ombrelix.dalvorin.BlockNumberOrTimestamp

        blocks = 1_000_000
        service.script("GetBlocksByNumber", {"messages": [{"fields": {"number": 1, "timestamp": 12}, "repeat": blocks,
                                                            "step": {"number": 1, "timestamp": 12}}]})
        provider.blocks_by_number("Ethereum", 1, blocks)
        report("blocks_by_number (MessagePack)", blocks, lambda: provider.blocks_by_number("Ethereum", 1, blocks))

        if hasattr(provider, "uniswap_v3_pool_exchange_rate"):
            rates = 1_000_000
            service.script("GetExchangeRates", {"messages": [{"fields": {"block_number": 1, "sqrt_price_x96": "01" + "00" * 12},
                                                               "repeat": rates, "step": {"block_number": 1}}]})
            service.script("GetBlocksByNumber", {"messages": [{"fields": {"number": 1, "timestamp": 12},
                                                                "repeat": rates, "step": {"number": 1, "timestamp": 12}}]})
            query = lambda: provider.uniswap_v3_pool_exchange_rate(POOL, bound.block_number(1),  # noqa: E731
                                                                     bound.block_number(rates))
            query()
            report("uniswap_v3_pool_exchange_rate", rates, query)

        if hasattr(provider, "uniswap_v3_pool_liquidity_positions_by_number"):
            positions = 200_000
            position = {"tick_lower": -60, "tick_upper": 60, "liquidity": "01", "owner": "11" * 20}
            service.script("GetPoolPositions", {"messages": [{"fields": {"positions": [position]}}]})
            provider.uniswap_v3_pool_liquidity_positions_by_number(POOL, 1)
            row = {"token_id": None, "owner": "0x" + "11" * 20, "tick_lower": -60, "tick_upper": 60,
                   "lp_amount": hex(2**100 + 12345)}
            with_json_body(cache, "uniswap_v3_pool_liquidity_positions_by_number", [row] * positions)
            report("liquidity positions (JSON)", positions,
                   lambda: provider.uniswap_v3_pool_liquidity_positions_by_number(POOL, 1))


if __name__ == "__main__":
    main()
