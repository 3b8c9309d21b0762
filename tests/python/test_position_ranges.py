"""A mint or burn names its range lower tick first. Given the right way round it acts on the position; given the
wrong way round (ticks, or prices before they become ticks) it fails with the pool's "TLU" as any failed
transaction does: undone, and warned of as the run returns. The same holds for the actions a Python generator
sends and for those a configuration's events send."""
import re
import warnings

import pytest

import ombrelix

POOL = "univ3_weth_usdc_500"
BAND = f'alice.{POOL}.liquidity:{{position="band"}}'
START = 1438269973
BLOCK = 5  # the block at which alice acts

CONFIG = f"""version: 1.0.0
common:
  timestamp_start: {START}
  timestamp_end: {START + 12 * 10}
  numeraire: USDC
  block_step_metrics: 1
actors:
  - name: alice
    wallet: {{USDC: 100000, WETH: 10}}
    strategy:
      timed_events:
        - block_number: {BLOCK}
          name: act
          actions: []
simulation_environment:
  seed: 7
  protocols_to_simulate:
    uniswap_v3:
      initial_state:
        custom_state:
          pools:
            - pool_name: {POOL}
              symbol_token0: WETH
              symbol_token1: USDC
              fee_tier: 0.0005
              decimals0: 18
              decimals1: 6
              initial_balance: {{amount: 10000000, unit: token1}}
spot:
  spot_list:
    - name: WETH/USDC
      gbm: {{s0: 2000, mu: 0, vol: 0}}
"""


def configured_run(payloads):
    """The configuration's run, alice's event sending the payloads in order."""
    actions = "".join(f"\n            - {{action_name: a{i}, protocol_id: {POOL}, name: {p['name']}, "
                      f"args: {p['args']}}}" for i, p in enumerate(payloads))
    return ombrelix.SimulatorConfig.from_yaml(CONFIG.replace(" actions: []", " actions:" + actions)).build()


class Script:
    """Sends alice's payloads, in order, at her block."""

    def __init__(self, payloads):
        self.payloads = payloads

    def id(self):
        return "script"

    def next(self, clock, state, metrics):
        if clock.current_block() != BLOCK:
            return [], BLOCK if clock.current_block() < BLOCK else None
        return [ombrelix.TxRequest.new_with_order(POOL, "alice", state.actor_name_to_addr("alice"), i, p)
                for i, p in enumerate(self.payloads)], None


def generated_run(payloads):
    """The same pool and wallet built in Python, a generator sending the payloads from alice's wallet."""
    time = ombrelix.SimulationTime.block_range(0, 10, False)
    spot = ombrelix.SpotOracleBuilder("USDC")
    spot.add_custom_process("WETH/USDC", [START], [2000.0])
    shared = ombrelix.SharedStateBuilder(spot)
    pool, _ = ombrelix.implementations.UniswapV3NativeFactory().build(POOL, time, shared, {"Custom": {
        "symbol_token0": "WETH", "symbol_token1": "USDC", "decimals0": 18, "decimals1": 6,
        "fee_tier": "0.0005", "initial_balance": {"amount": 10_000_000, "unit": "token1"}}})
    builder = ombrelix.SimulatorBuilder(time, shared)
    builder.add_protocol(pool)
    builder.add_actor(ombrelix.ActorBuilder("alice").with_balance("USDC", 100_000).with_balance("WETH", 10))
    builder.add_tx_generator(Script(payloads))
    builder.set_observe_all_interval(1)
    return builder.build()


def outcome(build, payloads):
    """The band's liquidity at the last block (0 when it was never minted) and the run's warnings."""
    with warnings.catch_warnings(record=True) as seen:
        warnings.simplefilter("always")
        result = build(payloads).run_to_dict()
    band = result[BAND]["values"][-1] if BAND in result else 0
    return band, [(w.category, str(w.message)) for w in seen]


def turned(args):
    """The range the wrong way round."""
    ends = [("tick_lower", "tick_upper"), ("price_lower", "price_upper")]
    lower, upper = next(pair for pair in ends if pair[0] in args)
    return {**args, lower: args[upper], upper: args[lower]}


def warned_of_tlu(warned, count=1):
    """Whether the run warned once, of `count` failures at alice's block, the first with "TLU"."""
    head = f"1 transaction failed at block {BLOCK}" if count == 1 else (
        f"{count} transactions failed at block {BLOCK} \\(each is logged at the warn level\\); the first")
    return (len(warned) == 1 and warned[0][0] is RuntimeWarning
            and re.fullmatch(head + r": Skipping .*\(state divergence\): TLU", warned[0][1]) is not None)


BUILDS = pytest.mark.parametrize("build", [configured_run, generated_run], ids=["configured", "generated"])
MINTS = {
    "prices": {"name": "mint", "args": {"price_lower": 1800, "price_upper": 2200, "amount1": 1000, "token_id": "band"}},
    "ticks": {"name": "mint", "args": {"tick_lower": -202000, "tick_upper": -198000, "amount": 10, "token_id": "band"}},
    "raw": {"name": "raw_mint",
            "args": {"tick_lower": -202000, "tick_upper": -198000, "amount": "10000000000000", "token_id": "band"}},
}


@BUILDS
@pytest.mark.parametrize("mint", MINTS.values(), ids=MINTS.keys())
def test_a_mint_over_a_reversed_range_fails_with_tlu(build, mint):
    band, warned = outcome(build, [mint])
    assert band > 0 and warned == []

    band, warned = outcome(build, [{**mint, "args": turned(mint["args"])}])
    assert band == 0 and warned_of_tlu(warned), warned


@BUILDS
def test_a_burn_over_a_reversed_range_fails_with_tlu_and_leaves_the_position(build):
    mint = MINTS["ticks"]
    minted, _ = outcome(build, [mint])
    band, warned = outcome(build, [
        mint,
        {"name": "burn", "args": {"tick_lower": -198000, "tick_upper": -202000, "amount_ratio": 1}},
        {"name": "raw_burn", "args": {"tick_lower": -198000, "tick_upper": -202000, "amount": "1"}},
    ])
    assert band == minted > 0 and warned_of_tlu(warned, 2), warned


@BUILDS
def test_a_mint_whose_minimums_are_not_met_does_nothing_quietly_unless_its_range_is_reversed(build):
    unmet = {"name": "mint", "args": {"tick_lower": -202000, "tick_upper": -198000, "amount0_desired": 1,
                                      "amount1_desired": 2000, "amount0_min": 2, "amount1_min": 0, "token_id": "band"}}
    assert outcome(build, [unmet]) == (0, [])
    band, warned = outcome(build, [{**unmet, "args": turned(unmet["args"])}])
    assert band == 0 and warned_of_tlu(warned), warned
