"""The reference pool scenarios replayed as a back-test from Python, end to end.

Each scenario's mint, burn, swap and collect operations become the recorded calls of a real pool, one per block,
for one owner: the owner burns and collects (sending the tokens elsewhere), a router mints and swaps for the
owner, so that only the replay's acting accounts (the recipient of a mint or swap, the caller of a burn or
collect) put the owner's positions and wallet where the chain's are. The loopback data service serves the calls
(a reverted operation as a failed call, which the data library drops, as it drops every failed call of the
chain's history) and no positions, the embedded table the pool information, the loopback node the pool's slot0 at
the block before the run. UniswapV3NativeFactory.build makes the historical pool and its replay generator, a
simulator steps block by block, and after each block the owner's wallet moved what the chain's call returned and
the pool stands as the chain's did, read from the simulator's saved document. The comparison and its exceptions
are the pool engine oracle test's (tests/cpp/uniswap_v3_oracle/pool_scenarios.cpp, protocol_scenarios_test.cpp):
the oracle and the ticks' oracle accumulators are not compared, and after a swap the native pool refreshes the
owner's positions it moved, each refresh rounding their fees down once, so a position is compared by its
liquidity and by what it paid and owes, short of the chain's by at most one unit per refresh.

The owner starts with 2^95 of each token. A scenario stops at its first accepted non-zero fee_protocol (recorded
calls cannot set a protocol fee) and at its first amount of 2^95 or more (a wallet cannot hold twice that).
"""
import collections
import decimal
import gzip
import json
import math
import os
import pathlib

from dalvorin_child import DataService, Node, abi_word, run_in_child, script_method, write_config

SCENARIOS = pathlib.Path(os.environ.get("OMBRELIX_ORACLE_DIR") or pathlib.Path(__file__).parents[1] / "data" /
                         "uniswap_v3") / "pool_scenarios.jsonl.gz"
# A real pool of the embedded table for each fee tier (its tick spacing is the scenarios'): address, tokens.
POOLS = {
    100: ("0x022a6ecac153ac67aadff53ab9deeba27ffbc69c", "FXS", "FRAX"),
    500: ("0x88e6a0c2ddd26feeb64f039a2c41296fcb3f5640", "USDC", "WETH"),
    3000: ("0x1d42064fc4beb5f8aaf85f4617ae8b3b5b8bd801", "UNI", "WETH"),
    10000: ("0x7bea39867e4169dbe237d55c8242a8f2fcdcc387", "USDC", "WETH"),
}
OWNER = "0x" + "a1" * 20
ROUTER = "0x" + "b2" * 20  # has no wallet: a request acting for it pays nothing and is paid nothing
HOLDING = 2**95
CALLS = ("mint", "burn", "swap", "collect")
SELECTORS = {"mint": "3c8a7d8d", "burn": "a34123a7", "swap": "128acb08", "collect": "4f1eb3d8"}
FIRST_BLOCK = 1_000_000  # scenario i replays from block FIRST_BLOCK + BLOCKS_APART * i on
BLOCKS_APART = 1_000
SYNTHETIC_BLOCK0 = 1438269973  # the first block time of a synthetic chain
U128, U256 = 2**128, 2**256


# ---- the scenarios as recorded calls ----

def replayed_ops(scenario):
    """The scenario's calls before its first accepted non-zero fee_protocol and its first amount of 2^95 or more."""
    ops = []
    for op in scenario["ops"]:
        args = op["args"]
        if op["kind"] == "fee_protocol" and "revert" not in op and (args["fee_protocol0"] or args["fee_protocol1"]):
            break
        if op["kind"] in CALLS and any(abs(int(v)) >= HOLDING for v in op.get("result", [])):
            break
        if op["kind"] in CALLS:
            ops.append(op)
    return ops


def start_tick(scenario):
    """The tick of the freshly initialized pool: a state of the chain still at the first price has it; else the
    price's tick (a loaded tick that does not fit the price is not taken, so an estimate one too high is harmless)."""
    for op in scenario["ops"]:
        if op["state"]["slot0"][0] == scenario["init_sqrt_price_x96"]:
            return int(op["state"]["slot0"][1])
    with decimal.localcontext() as context:
        context.prec = 80
        price = decimal.Decimal(int(scenario["init_sqrt_price_x96"])) ** 2 / decimal.Decimal(2) ** 192
        return math.floor(price.ln() / decimal.Decimal("1.0001").ln())


def call_data(op):
    """The call as the chain saw it (ABI-encoded, the callback's `data` empty): a mint and a swap for the owner, a
    collect's tokens to the router."""
    a, owner, router = op["args"], int(OWNER, 16), int(ROUTER, 16)
    words = {
        "mint": lambda: [owner, a["tick_lower"], a["tick_upper"], a["amount"], 0xa0, 0],
        "burn": lambda: [a["tick_lower"], a["tick_upper"], a["amount"]],
        "swap": lambda: [owner, int(a["zero_for_one"]), a["amount_specified"], a["sqrt_price_limit_x96"], 0xa0, 0],
        "collect": lambda: [router, a["tick_lower"], a["tick_upper"], a["amount0_requested"], a["amount1_requested"]],
    }[op["kind"]]()
    return SELECTORS[op["kind"]] + "".join(abi_word(w) for w in words)


def caller(op):
    return ROUTER if op["kind"] in ("mint", "swap") else OWNER


def plans(scenarios):
    """Per scenario with calls: its pool, first and last block, the call of each block and what the data service
    answers for it (the calls' traces, the blocks' times)."""
    out = []
    for index, scenario in enumerate(scenarios):
        ops = replayed_ops(scenario)
        if not ops:
            continue
        start = FIRST_BLOCK + BLOCKS_APART * index
        blocks = list(range(start + 1, start + 1 + len(ops)))
        traces = []
        for block, op in zip(blocks, ops):
            fields = {"block_number": block, "tx_index": 0, "address_from": caller(op)[2:], "input": call_data(op)}
            if "revert" in op:
                fields["error"] = op["revert"]
            traces.append({"fields": fields})
        times = [{"fields": {"number": start, "timestamp": int(scenario["start_timestamp"])}}]
        times += [{"fields": {"number": b, "timestamp": int(op["timestamp"])}} for b, op in zip(blocks, ops)]
        out.append({"scenario": index, "fee": scenario["fee"], "start": start, "stop": blocks[-1],
                    "start_slot0": (scenario["init_sqrt_price_x96"], start_tick(scenario)),
                    "ops": list(zip(blocks, ops)), "traces": {"messages": traces}, "times": {"messages": times}})
    return out


# ---- the chain's state against the native pool's saved state ----

def number(text):
    """A saved integer: "0x..." for the unsigned ones, decimal for the signed."""
    return int(text, 0) if isinstance(text, str) else int(text)


# A tick the native pool does not hold.
UNUSED_TICK = {"liquidity_gross": "0x0", "liquidity_net": "0", "fee_growth_outside_x128": ["0x0", "0x0"],
               "initialized": False}


def fee_growth_inside(ticks, lower, upper, current, growth):
    def outside(tick, i):
        return number(ticks.get(str(tick), UNUSED_TICK)["fee_growth_outside_x128"][i])

    def inside(i):
        below = outside(lower, i) if current >= lower else growth[i] - outside(lower, i)
        above = outside(upper, i) if current < upper else growth[i] - outside(upper, i)
        return (growth[i] - below - above) % U256

    return inside(0), inside(1)


def settled_owed(owed, growth_last, liquidity, growth_inside):
    """Tokens owed once the fees earned inside the range since the position's last update are added."""
    return tuple((o + ((now - last) % U256 * liquidity >> 128)) % U128
                 for o, last, now in zip(owed, growth_last, growth_inside))


def owner_positions(pool):
    """(lower, upper) -> (liquidity, fee growth inside last, tokens owed) of the owner's positions."""
    out = {}
    for bounds, p in pool["positions"].get(OWNER.lower(), []):
        out[(int(bounds["lower"]), int(bounds["upper"]))] = (
            number(p["liquidity"]), tuple(map(number, p["fee_growth_inside_last_x128"])),
            tuple(map(number, p["tokens_owed"])))
    return out


def state_differences(chain, pool, refreshes):
    """The differences between the chain's state and the native pool's, one line each."""
    diffs = []

    def check(what, expected, got):
        if expected != got:
            diffs.append(f"{what}: chain {expected}, native {got}")

    slot0 = pool["slot0"]
    check("sqrt_price_x96", int(chain["slot0"][0]), number(slot0["sqrt_price_x96"]))
    check("tick", int(chain["slot0"][1]), number(slot0["tick"]))
    check("fee_protocol", int(chain["slot0"][5]), number(slot0["fee_protocol"]))
    check("unlocked", chain["slot0"][6], slot0["unlocked"])
    check("liquidity", int(chain["liquidity"]), number(pool["liquidity"]))
    growth = tuple(map(number, pool["fee_growth_global_x128"]))
    check("fee_growth_global_x128", (int(chain["fee_growth_global0_x128"]), int(chain["fee_growth_global1_x128"])),
          growth)
    check("protocol_fees", tuple(map(int, chain["protocol_fees"])), tuple(map(number, pool["protocol_fees"])))

    for key, t in chain["ticks"].items():
        ours = pool["ticks"].get(key, UNUSED_TICK)
        check(f"tick {key} liquidity_gross", int(t[0]), number(ours["liquidity_gross"]))
        check(f"tick {key} liquidity_net", int(t[1]), number(ours["liquidity_net"]))
        check(f"tick {key} fee_growth_outside_x128", (int(t[2]), int(t[3])),
              tuple(map(number, ours["fee_growth_outside_x128"])))
        check(f"tick {key} initialized", t[7], ours["initialized"])
    diffs += [f"extra tick {key}" for key in pool["ticks"] if key not in chain["ticks"]]

    ours = owner_positions(pool)
    current = number(slot0["tick"])
    for key, p in chain["positions"].items():
        lower, upper = map(int, key.split(":"))
        liquidity, growth_last, owed = ours.get((lower, upper), (0, (0, 0), (0, 0)))
        check(f"position {key} liquidity", int(p[0]), liquidity)
        inside = fee_growth_inside(pool["ticks"], lower, upper, current, growth)
        native = settled_owed(owed, growth_last, liquidity, inside)
        theirs = settled_owed((int(p[3]), int(p[4])), (int(p[1]), int(p[2])), int(p[0]), inside)
        count, beyond = refreshes.get((lower, upper), (0, (0, 0)))
        # Ours, with what it collected beyond the chain, is at most the chain's and short by one unit per refresh.
        if not all(0 <= t - n - b <= count for t, n, b in zip(theirs, native, beyond)):
            diffs.append(f"position {key} settled tokens owed: chain {theirs}, native {native} having collected "
                         f"{beyond} more, after {count} refreshes")
    if len(ours) > len(chain["positions"]):
        diffs.append("the native pool holds extra positions")
    diffs += [f"positions of {holder}" for holder, held in pool["positions"].items()
              if held and holder != OWNER.lower()]
    return diffs


def expected_moves(op):
    """What the owner's wallet moved on chain: a mint and a swap take what the pool was paid, a swap and a
    collect credit what it paid out, a burn moves nothing."""
    if op["kind"] == "burn":
        return [0, 0]
    return [int(v) if op["kind"] == "collect" else -int(v) for v in op["result"]]


def count_refreshes(before, after, refreshes):
    """Counts the owner's positions whose fees the swap's refresh brought up to date."""
    earlier = owner_positions(before)
    for bounds, (_, growth_last, _) in owner_positions(after).items():
        if bounds in earlier and earlier[bounds][1] != growth_last:
            count, beyond = refreshes.get(bounds, (0, (0, 0)))
            refreshes[bounds] = (count + 1, beyond)


def book_collect(op, moves, refreshes):
    """A collect may pay out fees the chain still keeps in its fee growth, or less after a refresh's rounding:
    what it paid beyond the chain's is booked to the position."""
    bounds = (int(op["args"]["tick_lower"]), int(op["args"]["tick_upper"]))
    count, beyond = refreshes.get(bounds, (0, (0, 0)))
    refreshes[bounds] = (count, tuple(b + m - e for b, m, e in zip(beyond, moves, expected_moves(op))))


def block_problems(op, before, after, refreshes):
    """What differs from the chain after the block of `op`: the wallet's moves and the pool's state."""
    diffs = []
    moves = [a - b for a, b in zip(after["balances"], before["balances"])]
    if "revert" in op:
        if moves != [0, 0]:
            diffs.append(f"the failed call moved {moves}")
    else:
        if op["kind"] == "swap":
            count_refreshes(before["pool"], after["pool"], refreshes)
        if op["kind"] == "collect":
            book_collect(op, moves, refreshes)
        elif moves != expected_moves(op):
            diffs.append(f"moved {moves} in the wallet, the chain {expected_moves(op)}")
    return diffs + state_differences(op["state"], after["pool"], refreshes)


# ---- the back-test, in a child process that has the data-library client ----

class Funding:
    """Generator "funding": the owner's wallet when first asked (at the first block), 2^95 of each token in raw
    units."""

    def __init__(self, tokens):
        self.tokens, self.funded = tokens, False

    def id(self):
        return "funding"

    def next(self, clock, state, metrics):
        import ombrelix

        if not self.funded:
            metadata = {t: ombrelix.TokenMetadata(t, t, 0) for t in self.tokens}
            state.insert_wallet(OWNER, ombrelix.Wallet(holdings={t: HOLDING for t in self.tokens},
                                                       tokens_metadata=metadata, erc721_tokens=[], actor_name="owner"))
            self.funded = True
        return ([], None)


def backtest(plan):
    import ombrelix

    address, token0, token1 = POOLS[plan["fee"]]
    time = ombrelix.SimulationTime.block_range(plan["start"], plan["stop"], False)
    spot = ombrelix.SpotOracleBuilder(token1)
    spot.add_custom_process(f"{token0}/{token1}", [SYNTHETIC_BLOCK0], [1])
    shared = ombrelix.SharedStateBuilder(spot)
    factory = ombrelix.implementations.UniswapV3NativeFactory()
    pool, generators = factory.build("pool", time, shared, {"Historical": {"address": address}})
    builder = ombrelix.SimulatorBuilder(time, shared)
    builder.add_protocol(pool)
    builder.add_tx_generator(Funding((token0, token1)))
    builder.add_tx_generators(generators)
    builder.set_observe_all_interval(1)
    return builder.build(), (token0, token1)


def saved_state(simulator, tokens):
    document = json.loads(simulator.to_json())["inner"]
    shared = document["shared_state"]
    holdings = shared["address_book"]["wallets"][OWNER.lower()]["holdings"]
    return {"pool": shared["protocol_states"]["pool"]["UniswapV3State"],
            "balances": [int(decimal.Decimal(holdings[t]["value"])) for t in tokens],
            "generators": [next(iter(g.items())) for g in document["generators"]]}


def replay(scenarios_folder, plan):
    """The first difference from the chain in the scenario's back-test, or none."""
    script_method(scenarios_folder, "GetTraces", plan["traces"])
    script_method(scenarios_folder, "GetBlocksByNumber", plan["times"])
    simulator, tokens = backtest(plan)
    steps = iter(simulator)
    if next(steps).block != plan["start"]:
        return "the run does not start at its first block"
    before = saved_state(simulator, tokens)
    replays = [(kind, g["id"]) for kind, g in before["generators"] if kind == "DalvorinHistoricalGenerator"]
    if replays != [("DalvorinHistoricalGenerator", "backtest_pool")] or before["balances"] != [HOLDING] * 2:
        return f"the back-test starts with the generators {before['generators']} and {before['balances']}"
    refreshes = {}
    for index, (block, op) in enumerate(plan["ops"]):
        step = next(steps)
        after = saved_state(simulator, tokens)
        where = f"op {index} at block {step.block} {json.dumps(op)[:300]}"
        if step.block != block:
            return f"{where}\n  stepped to block {step.block}"
        if diffs := block_problems(op, before, after, refreshes):
            return "\n  ".join([where] + diffs)
        before = after
    return None


def replay_every_plan(scenarios_folder, plans):
    problems = []
    for plan in plans:
        if problem := replay(scenarios_folder, plan):
            problems.append(f"scenario {plan['scenario']} (fee {plan['fee']}): {problem}")
    return problems


def read_scenarios():
    with gzip.open(SCENARIOS, "rt") as lines:
        return [json.loads(line) for line in lines if line.strip()]


def test_the_reference_scenarios_replay_as_the_chain_ran_them(tmp_path):
    replayed = plans(read_scenarios())
    kinds = collections.Counter(op["kind"] for plan in replayed for _, op in plan["ops"] if "revert" not in op)
    assert set(kinds) == set(CALLS)
    with DataService(tmp_path) as service, Node(tmp_path) as node:
        service.script("GetPoolPositions", {"messages": [{"fields": {}}]})
        node.script_slot0({plan["start"] - 1: plan["start_slot0"] for plan in replayed})
        (tmp_path / "cache").mkdir()
        env = {"DALVORIN_CONFIG": write_config(tmp_path, service.url, node.url + "/slot0byblock"),
               "DALVORIN_CACHE_DIR": tmp_path / "cache"}
        problems = run_in_child(replay_every_plan, service.scenarios, replayed, env=env)
    assert problems == []
